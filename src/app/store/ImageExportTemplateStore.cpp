/*
 * Keeps the list of image styles in memory in step with one file per style, relying on m_folder
 * for lookup, disk access, the active id and error texts. Start-up loads, repairs and orders the
 * list; after that, an edit is checked, written to disk, put into the list and then announced with
 * templatesChanged. A new style is selected last, since select() accepts only ids already in the
 * list.
 */
#include "store/ImageExportTemplateStore.h"

#include "settings/LVariants.h"
#include "settings/Localization.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcImageStyles, "app.vastel.clipboard.imagestyles")

namespace {
const char *const saveFailedText = QT_TRANSLATE_NOOP("Vastel", "图片样式保存失败：%@");
const char *const deleteFailedText = QT_TRANSLATE_NOOP("Vastel", "无法删除图片样式文件：%@");

// Names come out in the interface language here; presets() without a translator gives them as
// lookup keys, from which the constructor finds their variants in other languages.
QList<ImageExportTemplateFile> localizedPresets()
{
    return ImageExportStyle::presets([](const QString &key) { return Localization::text(key); });
}
} // namespace

ImageExportTemplateStore::ImageExportTemplateStore(UserDefaults &defaults, QObject *parent)
    : QObject(parent)
    , m_folder(folderName, maximumFileBytes, {lcImageStyles(), "image style", saveFailedText, deleteFailedText, nullptr},
               defaults, activeTemplateKey, [this] { Q_EMIT lastErrorChanged(); },
               [this] { Q_EMIT activeTemplateIDChanged(); })
{
    // Besides the list, this records each file's JSON, which writeChanged() compares against
    // below.
    QList<ImageExportTemplateFile> list = m_folder.read();
    QList<ImageExportTemplateFile> &templates = m_folder.templates();
    if (list.isEmpty()) {
        // The first start, or a folder without a usable style: the built-in ones.
        list = localizedPresets();
        templates = list;
        m_folder.setActive(list.first().id);
        for (const ImageExportTemplateFile &file : std::as_const(list))
            m_folder.write(file);
    } else {
        // A built-in style stored in another interface language, its values unchanged,
        // takes its name in this one.
        const QList<ImageExportTemplateFile> presets = ImageExportStyle::presets();
        for (ImageExportTemplateFile &file : list) {
            for (const ImageExportTemplateFile &preset : presets) {
                // Both tests must hold: a built-in style with edited values keeps its name, and so
                // does an unchanged one under a name of the user's own.
                if (file.style == preset.style && LVariants(preset.name).contains(file.name)) {
                    file.name = Localization::text(preset.name);
                    break;
                }
            }
        }
        TemplateFolder<ImageExportTemplateFile>::sortByName(list);
        templates = list;
        // The stored id is looked up in the folder's list, so the list must be assigned first.
        m_folder.restoreActive(list.first().id);
        // Built-in styles the user deleted or renamed come back at the end.
        for (const ImageExportTemplateFile &preset : localizedPresets()) {
            // Compared by name alone, so a built-in style edited under its current name counts as
            // present and is not added again.
            const bool present = std::any_of(templates.begin(), templates.end(),
                                             [&](const ImageExportTemplateFile &file) { return file.name == preset.name; });
            if (!present)
                templates.append(preset);
        }
        // Stores the new names, the clamped values and the restored styles. A failure
        // leaves the old files, which the next start repairs the same way.
        m_folder.writeChanged();
    }
    m_folder.storeActive();
}

ImageExportTemplateFile ImageExportTemplateStore::activeTemplate() const
{
    return m_folder.activeTemplate();
}

std::optional<ImageExportTemplateFile> ImageExportTemplateStore::templateWithID(const QUuid &id) const
{
    const qsizetype index = m_folder.indexOf(id);
    return index >= 0 ? std::optional(m_folder.templates()[index]) : std::nullopt;
}

bool ImageExportTemplateStore::select(const QUuid &id)
{
    return m_folder.select(id);
}

bool ImageExportTemplateStore::nameExists(const QString &name, const std::optional<QUuid> &excluding) const
{
    return m_folder.nameExists(name, excluding);
}

std::optional<QUuid> ImageExportTemplateStore::create(const QString &name, const ImageExportStyle &style)
{
    // nameExists() trims its argument but not the names in the list, so names are stored trimmed:
    // with "Card" stored, " card " is refused.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || nameExists(trimmed))
        return std::nullopt;
    const ImageExportTemplateFile file(QUuid::createUuid(), trimmed, style.clamped());
    if (!m_folder.write(file))
        return std::nullopt;
    m_folder.templates().append(file);
    Q_EMIT templatesChanged();
    select(file.id);
    return file.id;
}

bool ImageExportTemplateStore::save(const ImageExportTemplateFile &file)
{
    const qsizetype index = m_folder.indexOf(file.id);
    const QString trimmed = file.name.trimmed();
    // Leaving out the style's own id lets it change just its letter case, as from "card" to
    // "Card".
    if (index < 0 || trimmed.isEmpty() || nameExists(trimmed, file.id))
        return false;
    const ImageExportTemplateFile stored(file.id, trimmed, file.style.clamped());
    if (!m_folder.write(stored))
        return false;
    m_folder.templates()[index] = stored;
    Q_EMIT templatesChanged();
    return true;
}

std::optional<QUuid> ImageExportTemplateStore::duplicate(const QUuid &id, const QString &name)
{
    const qsizetype index = m_folder.indexOf(id);
    if (index < 0)
        return std::nullopt;
    // This passes a reference into the list that create() appends to, so create() must take its
    // clamped copy before appending.
    return create(name, m_folder.templates()[index].style);
}

bool ImageExportTemplateStore::deleteTemplate(const QUuid &id)
{
    if (m_folder.templates().size() == 1 || !m_folder.remove(id))
        return false;
    Q_EMIT templatesChanged();
    // remove() leaves the active id as it was. With A, B, C and A active, deleting A makes B
    // first, and B is selected.
    if (m_folder.activeID() == id)
        select(m_folder.templates().first().id);
    return true;
}
