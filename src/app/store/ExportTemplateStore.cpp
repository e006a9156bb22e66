/*
 * Holds the export templates in memory and in a folder of files, with one marked as default and
 * one active. The constructor loads and repairs what the folder holds, or creates a first
 * template, so the list is not empty afterwards. Later edits build a changed copy of the list and
 * hand it to commit(), which writes files first and replaces the list in memory only when the
 * writes succeed. Deletion goes straight to the folder object and spares the default, which
 * therefore remains as the fallback for the active template.
 */
#include "store/ExportTemplateStore.h"

#include "settings/Localization.h"

#include <QFile>
#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcTemplates, "app.vastel.clipboard.templates")

namespace {
const char *const saveFailedText = "导出模板保存失败：%@";
const char *const deleteFailedText = "无法删除导出模板文件：%@";
const char *const invalidNumberText = "模板含有无法保存的数值";

// What a template looks like once stored: in range, colours normalised, three headings.
ExportTemplateFile prepared(ExportTemplateFile file)
{
    file.style = file.style.clamped();
    return file;
}
} // namespace

ExportTemplateStore::ExportTemplateStore(const ExportTemplateStyle &defaultStyle, const QString &defaultName,
    const QStringList &defaultNameVariants, UserDefaults &defaults, QObject *parent)
    : QObject(parent)
    , m_folder(QStringLiteral("ExportTemplates"), maximumFileBytes,
          {lcTemplates(), "export template", saveFailedText, deleteFailedText, invalidNumberText}, defaults,
          activeTemplateKey, [this] { Q_EMIT lastErrorChanged(); }, [this] { Q_EMIT activeTemplateIDChanged(); })
{
    m_loading = true;
    QList<ExportTemplateFile> read = m_folder.read();
    // A hand-edited file keeps to the same ranges as a template made here.
    for (ExportTemplateFile &file : read)
        file = prepared(file);
    if (!read.isEmpty()) {
        // Renaming comes before sorting, so the order follows the final names, and sorting comes
        // before the default repair, which depends on the order.
        for (ExportTemplateFile &file : read) {
            if (defaultNameVariants.contains(file.name))
                file.name = defaultName;
        }
        TemplateFolder<ExportTemplateFile>::sortByName(read);
        // Only the first default in sorted order keeps its flag: no, yes, yes becomes no, yes, no.
        // With no flag at all, the first template by name gets it.
        bool seenDefault = false;
        for (ExportTemplateFile &file : read) {
            if (file.isDefault && seenDefault)
                file.isDefault = false;
            seenDefault = seenDefault || file.isDefault;
        }
        if (!seenDefault)
            read.first().isDefault = true;
        // The list must be in place before the next call, because defaultTemplate() searches
        // m_folder.templates().
        m_folder.templates() = read;
        m_folder.restoreActive(defaultTemplate().id);
        // Stores the renaming and the default repair. A failure leaves the old files,
        // which the next start repairs the same way.
        m_folder.writeChanged();
    } else {
        const ExportTemplateFile first =
            prepared(ExportTemplateFile(QUuid::createUuid(), defaultName, true, defaultStyle));
        m_folder.templates() = {first};
        m_folder.setActive(first.id);
        // Even when it cannot be written the program needs a template; lastError
        // says why it will not survive the session.
        m_folder.write(first);
    }
    m_loading = false;
    m_folder.storeActive();
}

ExportTemplateFile ExportTemplateStore::activeTemplate() const
{
    return m_folder.activeTemplate();
}

// Needs a non-empty list, since first() on an empty QList is invalid.
ExportTemplateFile ExportTemplateStore::defaultTemplate() const
{
    const QList<ExportTemplateFile> &templates = m_folder.templates();
    for (const ExportTemplateFile &file : templates) {
        if (file.isDefault)
            return file;
    }
    return templates.first();
}

// `next` is the whole proposed list and `changed` the ids whose files differ; an id not in `next`
// is skipped. If A and B are written and C fails, A and B are rolled back and memory keeps the old
// list.
bool ExportTemplateStore::commit(const QList<ExportTemplateFile> &next, const QList<QUuid> &changed)
{
    QList<QUuid> written;
    for (const QUuid &id : changed) {
        const auto it = std::find_if(next.begin(), next.end(), [&](const ExportTemplateFile &f) { return f.id == id; });
        if (it == next.end())
            continue;
        if (m_folder.write(*it)) {
            written.append(id);
            continue;
        }
        // Put back what this change already wrote, so that disk matches memory again.
        const QString failure = m_folder.lastError();
        for (const QUuid &done : std::as_const(written)) {
            // m_folder.templates() is still the old list here. An id missing from it was created
            // by this change, so its file is removed instead of rewritten.
            const qsizetype index = m_folder.indexOf(done);
            if (index >= 0)
                m_folder.write(m_folder.templates()[index]);
            else
                QFile::remove(m_folder.filePath(done));
        }
        // The rollback writes through the same folder object, so the message saved before it is
        // set again and the original failure is the one reported.
        m_folder.setLastError(failure);
        return false;
    }
    m_folder.templates() = next;
    if (!m_loading)
        Q_EMIT templatesChanged();
    return true;
}

void ExportTemplateStore::select(const QUuid &id)
{
    m_folder.select(id);
}

// `edit` works on a copy, and its result is clamped before it is written, so a failed write leaves
// the active style as it was.
bool ExportTemplateStore::updateActive(const std::function<void(ExportTemplateStyle &)> &edit)
{
    const qsizetype index = m_folder.indexOf(m_folder.activeID());
    if (index < 0)
        return false;
    QList<ExportTemplateFile> next = m_folder.templates();
    edit(next[index].style);
    next[index] = prepared(next[index]);
    return commit(next, {m_folder.activeID()});
}

// The name is trimmed before the check, so " A " collides with an existing "A". Without a style
// the active template's is copied. The new template becomes active only once its file is stored.
std::optional<QUuid> ExportTemplateStore::create(const QString &name, const std::optional<ExportTemplateStyle> &style,
    bool makeDefault)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || nameExists(trimmed))
        return std::nullopt;
    const ExportTemplateFile file =
        prepared(ExportTemplateFile(QUuid::createUuid(), trimmed, makeDefault, style ? *style : activeTemplate().style));
    QList<ExportTemplateFile> next = m_folder.templates();
    next.append(file);
    QList<QUuid> changed {file.id};
    if (makeDefault) {
        // Every file is rewritten, as setDefault does.
        changed.clear();
        for (ExportTemplateFile &other : next) {
            other.isDefault = other.id == file.id;
            changed.append(other.id);
        }
    }
    if (!commit(next, changed))
        return std::nullopt;
    select(file.id);
    return file.id;
}

bool ExportTemplateStore::nameExists(const QString &name, const std::optional<QUuid> &excluding) const
{
    return m_folder.nameExists(name, excluding);
}

bool ExportTemplateStore::setDefault(const QUuid &id)
{
    // An unknown id must stop here: the loop below would otherwise clear the flag on every
    // template.
    if (m_folder.indexOf(id) < 0)
        return false;
    QList<ExportTemplateFile> next = m_folder.templates();
    QList<QUuid> all;
    for (ExportTemplateFile &file : next) {
        file.isDefault = file.id == id;
        all.append(file.id);
    }
    return commit(next, all);
}

// The file's own id is left out of the name check, so saving under an unchanged name works. The
// caller's isDefault is ignored in favour of the stored flag, which keeps a save from adding or
// dropping a default.
bool ExportTemplateStore::save(const ExportTemplateFile &file)
{
    const qsizetype index = m_folder.indexOf(file.id);
    if (index < 0 || nameExists(file.name, file.id))
        return false;
    ExportTemplateFile copy = prepared(file);
    copy.isDefault = m_folder.templates()[index].isDefault;
    QList<ExportTemplateFile> next = m_folder.templates();
    next[index] = copy;
    return commit(next, {copy.id});
}

bool ExportTemplateStore::deleteTemplate(const QUuid &id)
{
    const qsizetype index = m_folder.indexOf(id);
    // The order matters: the index is checked before it is used, and remove() runs only once the
    // template is known not to be the default.
    if (index < 0 || m_folder.templates()[index].isDefault || !m_folder.remove(id))
        return false;
    Q_EMIT templatesChanged();
    if (m_folder.activeID() == id)
        select(defaultTemplate().id);
    return true;
}

// Goes through create(), so the same name rules apply and the copy becomes active, but not
// default.
std::optional<QUuid> ExportTemplateStore::duplicate(const QUuid &id, const QString &name)
{
    const qsizetype index = m_folder.indexOf(id);
    if (index < 0)
        return std::nullopt;
    return create(name, m_folder.templates()[index].style, false);
}
