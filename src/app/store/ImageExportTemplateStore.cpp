#include "store/ImageExportTemplateStore.h"

#include "store/RecordFolder.h"

#include "settings/LVariants.h"
#include "settings/Localization.h"
#include "settings/UserDefaults.h"
#include "support/AppPaths.h"
#include "support/FileErrorText.h"
#include "support/SecureFile.h"
#include "support/UuidText.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcImageStyles, "app.vastel.clipboard.imagestyles")

namespace {
const char *const saveFailedText = QT_TRANSLATE_NOOP("Vastel", "图片样式保存失败：%@");
const char *const deleteFailedText = QT_TRANSLATE_NOOP("Vastel", "无法删除图片样式文件：%@");

QList<ImageExportTemplateFile> localizedPresets()
{
    return ImageExportStyle::presets([](const QString &key) { return Localization::text(key); });
}
} // namespace

ImageExportTemplateStore::ImageExportTemplateStore(UserDefaults &defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
{
    QString error;
    m_directory = AppPaths::dataSubdirectory(folderName, &error);
    if (m_directory.isEmpty()) {
        qCWarning(lcImageStyles) << "image style folder unavailable:" << error;
        m_directory = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                          .filePath(QStringLiteral("Vastel/") + folderName);
    }

    QList<ImageExportTemplateFile> list = readTemplates();
    if (list.isEmpty()) {
        // The first start, or a folder without a usable style: the built-in ones.
        list = localizedPresets();
        m_templates = list;
        m_activeTemplateID = list.first().id;
        for (const ImageExportTemplateFile &file : std::as_const(list))
            write(file);
    } else {
        // A built-in style stored in another interface language, its values unchanged,
        // takes its name in this one.
        const QList<ImageExportTemplateFile> presets = ImageExportStyle::presets();
        for (ImageExportTemplateFile &file : list) {
            for (const ImageExportTemplateFile &preset : presets) {
                if (file.style == preset.style && LVariants(preset.name).contains(file.name)) {
                    file.name = Localization::text(preset.name);
                    break;
                }
            }
        }
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::stable_sort(list.begin(), list.end(), [&](const ImageExportTemplateFile &a, const ImageExportTemplateFile &b) {
            return collator.compare(a.name, b.name) < 0;
        });
        const std::optional<QString> stored = m_defaults.string(activeTemplateKey);
        const std::optional<QUuid> storedID = stored ? UuidText::parse(*stored) : std::nullopt;
        m_templates = list;
        m_activeTemplateID = storedID && indexOf(*storedID) >= 0 ? *storedID : list.first().id;
        // Built-in styles the user deleted or renamed come back at the end.
        for (const ImageExportTemplateFile &preset : localizedPresets()) {
            const bool present = std::any_of(m_templates.begin(), m_templates.end(),
                                             [&](const ImageExportTemplateFile &file) { return file.name == preset.name; });
            if (!present)
                m_templates.append(preset);
        }
        // Stores the new names, the clamped values and the restored styles. A failure
        // leaves the old files, which the next start repairs the same way.
        for (const ImageExportTemplateFile &file : std::as_const(m_templates))
            write(file);
    }
    m_defaults.setString(activeTemplateKey, UuidText::toString(m_activeTemplateID));
}

QList<ImageExportTemplateFile> ImageExportTemplateStore::readTemplates()
{
    return readRecordFolder<ImageExportTemplateFile>(m_directory, maximumFileBytes, lcImageStyles(), "image style", m_readPaths);
}

ImageExportTemplateFile ImageExportTemplateStore::activeTemplate() const
{
    const qsizetype index = indexOf(m_activeTemplateID);
    return m_templates.at(index >= 0 ? index : 0);
}

std::optional<ImageExportTemplateFile> ImageExportTemplateStore::templateWithID(const QUuid &id) const
{
    const qsizetype index = indexOf(id);
    return index >= 0 ? std::optional(m_templates[index]) : std::nullopt;
}

qsizetype ImageExportTemplateStore::indexOf(const QUuid &id) const
{
    for (qsizetype i = 0; i < m_templates.size(); ++i) {
        if (m_templates[i].id == id)
            return i;
    }
    return -1;
}

QString ImageExportTemplateStore::filePath(const QUuid &id) const
{
    return m_readPaths.value(id, QDir(m_directory).filePath(UuidText::toString(id) + QStringLiteral(".json")));
}

void ImageExportTemplateStore::setLastError(const QString &message)
{
    if (m_lastError == message)
        return;
    m_lastError = message;
    Q_EMIT lastErrorChanged();
}

bool ImageExportTemplateStore::write(const ImageExportTemplateFile &file)
{
    QString error;
    bool written = false;
    // A folder that exists is used as it is: one the user made read-only stays so, and
    // the write fails and says so.
    if (QFileInfo(m_directory).isDir() || AppPaths::ensurePrivateDirectory(m_directory, &error))
        written = SecureFile::writeAtomically(filePath(file.id), QJsonDocument(file.toJson()).toJson(QJsonDocument::Indented),
                                              &error);
    if (written) {
        setLastError(QString());
        return true;
    }
    qCWarning(lcImageStyles) << "Failed to save image export template:" << error;
    setLastError(Localization::format(saveFailedText, error));
    return false;
}

bool ImageExportTemplateStore::select(const QUuid &id)
{
    if (indexOf(id) < 0)
        return false;
    const bool changed = m_activeTemplateID != id;
    m_activeTemplateID = id;
    m_defaults.setString(activeTemplateKey, UuidText::toString(id));
    if (changed)
        Q_EMIT activeTemplateIDChanged();
    return true;
}

bool ImageExportTemplateStore::nameExists(const QString &name, const std::optional<QUuid> &excluding) const
{
    const QString trimmed = name.trimmed();
    return std::any_of(m_templates.begin(), m_templates.end(), [&](const ImageExportTemplateFile &file) {
        return (!excluding || file.id != *excluding) && file.name.compare(trimmed, Qt::CaseInsensitive) == 0;
    });
}

std::optional<QUuid> ImageExportTemplateStore::create(const QString &name, const ImageExportStyle &style)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || nameExists(trimmed))
        return std::nullopt;
    const ImageExportTemplateFile file(QUuid::createUuid(), trimmed, style.clamped());
    if (!write(file))
        return std::nullopt;
    m_templates.append(file);
    Q_EMIT templatesChanged();
    select(file.id);
    return file.id;
}

bool ImageExportTemplateStore::save(const ImageExportTemplateFile &file)
{
    const qsizetype index = indexOf(file.id);
    const QString trimmed = file.name.trimmed();
    if (index < 0 || trimmed.isEmpty() || nameExists(trimmed, file.id))
        return false;
    const ImageExportTemplateFile stored(file.id, trimmed, file.style.clamped());
    if (!write(stored))
        return false;
    m_templates[index] = stored;
    Q_EMIT templatesChanged();
    return true;
}

std::optional<QUuid> ImageExportTemplateStore::duplicate(const QUuid &id, const QString &name)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return std::nullopt;
    return create(name, m_templates[index].style);
}

bool ImageExportTemplateStore::deleteTemplate(const QUuid &id)
{
    const qsizetype index = indexOf(id);
    if (index < 0 || m_templates.size() == 1)
        return false;
    const QString path = filePath(id);
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT) {
        const QString reason = FileErrorText::fromErrno(errno);
        qCWarning(lcImageStyles) << "cannot remove image style file:" << reason;
        setLastError(Localization::format(deleteFailedText, reason));
        return false;
    }
    m_readPaths.remove(id);
    m_templates.removeAt(index);
    Q_EMIT templatesChanged();
    if (m_activeTemplateID == id)
        select(m_templates.first().id);
    return true;
}
