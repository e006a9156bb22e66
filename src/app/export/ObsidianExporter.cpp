/*
 * Writes a clip as a Markdown file below the vault folder. save() checks the clip, finds the vault
 * (asking through chooseVault() if the preferences have none), makes the folder and only then
 * writes, so each step can rely on the one before it. Every failure posts a notice and returns an
 * empty path; a cancelled folder dialog returns the same empty path without a notice.
 */
#include "export/ObsidianExporter.h"

#include "clips/ClipItem.h"
#include "office/ObsidianNote.h"
#include "platform/FileChooser.h"
#include "settings/Localization.h"
#include "store/AppPreferences.h"
#include "store/ClipboardStore.h"
#include "support/PathText.h"
#include "support/UniqueFile.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcExport)

ObsidianExporter::ObsidianExporter(ClipboardStore &store, FileChooser &chooser)
    : m_store(store)
    , m_preferences(store.preferences())
    , m_chooser(&chooser)
{
}

void ObsidianExporter::post(const QString &message, bool isError)
{
    m_store.post(message, isError);
}

std::optional<QString> ObsidianExporter::chooseVault()
{
    FileChooser::FolderRequest request;
    request.title = Localization::text(QT_TRANSLATE_NOOP("Vastel", "选择 Obsidian Vault"));
    request.acceptLabel = Localization::text(QT_TRANSLATE_NOOP("Vastel", "选择"));
    request.message = Localization::text(
        QT_TRANSLATE_NOOP("Vastel", "选择 Obsidian 的 Vault 文件夹，之后剪贴板内容会保存为其中的 Markdown 笔记。"));
    request.current = m_preferences.obsidianVaultPath();
    const std::optional<QString> folder = m_chooser->chooseFolder(request);
    // An empty path counts as a cancel, so the vault stored earlier is kept.
    if (!folder || folder->isEmpty())
        return std::nullopt;
    m_preferences.setObsidianVaultPath(*folder);
    return folder;
}

QString ObsidianExporter::save(const ClipItem &item)
{
    const QString text = item.text.value_or(QString());
    // Checked before the vault is looked up, so a clip that can't be saved opens no folder dialog.
    // The trimming is for this test only; the note is made from the untrimmed text.
    if (item.kind != ClipItem::Kind::text || text.trimmed().isEmpty()) {
        post(Localization::text(QT_TRANSLATE_NOOP("Vastel", "只有文本内容才能保存到 Obsidian")), true);
        return QString();
    }
    QString vault = m_preferences.obsidianVaultPath();
    if (vault.isEmpty()) {
        const std::optional<QString> chosen = chooseVault();
        if (!chosen)
            return QString();
        // The choice is already in the preferences here, so it stays even if a later step fails.
        vault = *chosen;
    }
    const char *const failed = QT_TRANSLATE_NOOP("Vastel", "保存到 Obsidian 失败：%@");
    QString error;
    const std::optional<QString> folder = ObsidianNote::folderPath(vault, m_preferences.obsidianFolder(), &error);
    if (!folder) {
        post(Localization::format(failed, error), true);
        return QString();
    }
    // mkpath() also succeeds when the folder exists, so a second note goes through the same way.
    if (!QDir().mkpath(*folder) || !QFileInfo(*folder).isDir()) {
        post(Localization::format(failed, Localization::format("无法创建文件夹 %@", PathText::shown(*folder))), true);
        return QString();
    }
    const QString path = UniqueFile::write(*folder, ObsidianNote::baseName(item), QStringLiteral("md"),
                                           ObsidianNote::markdown(item, text).toUtf8(), &error);
    if (path.isEmpty()) {
        qCWarning(lcExport, "the note could not be written: %s", qPrintable(error));
        post(Localization::format(failed, error), true);
        return QString();
    }
    post(Localization::format(QT_TRANSLATE_NOOP("Vastel", "已保存到 Obsidian：%@"), QFileInfo(path).fileName()), false);
    return path;
}
