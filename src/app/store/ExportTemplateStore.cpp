#include "store/ExportTemplateStore.h"

#include "store/RecordFolder.h"

#include "support/AppPaths.h"
#include "settings/Localization.h"
#include "support/SecureFile.h"
#include "settings/UserDefaults.h"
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
    , m_defaults(defaults)
{
    m_loading = true;
    QString error;
    m_directory = AppPaths::dataSubdirectory(QStringLiteral("ExportTemplates"), &error);
    if (m_directory.isEmpty()) {
        qCWarning(lcTemplates) << "export template folder unavailable:" << error;
        m_directory = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                          .filePath(QStringLiteral("Vastel/ExportTemplates"));
    }

    QList<ExportTemplateFile> read = readTemplates();
    if (!read.isEmpty()) {
        for (ExportTemplateFile &file : read) {
            if (defaultNameVariants.contains(file.name))
                file.name = defaultName;
        }
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::stable_sort(read.begin(), read.end(), [&](const ExportTemplateFile &a, const ExportTemplateFile &b) {
            return collator.compare(a.name, b.name) < 0;
        });
        bool seenDefault = false;
        for (ExportTemplateFile &file : read) {
            if (file.isDefault && seenDefault)
                file.isDefault = false;
            seenDefault = seenDefault || file.isDefault;
        }
        if (!seenDefault)
            read.first().isDefault = true;
        m_templates = read;

        const std::optional<QString> stored = m_defaults.string(activeTemplateKey);
        const std::optional<QUuid> storedID = stored ? UuidText::parse(*stored) : std::nullopt;
        m_activeTemplateID = storedID && indexOf(*storedID) >= 0 ? *storedID : defaultTemplate().id;
        // Stores the renaming and the default repair. A failure leaves the old files,
        // which the next start repairs the same way.
        for (const ExportTemplateFile &file : std::as_const(m_templates))
            write(file);
    } else {
        const ExportTemplateFile first =
            prepared(ExportTemplateFile(QUuid::createUuid(), defaultName, true, defaultStyle));
        m_templates = {first};
        m_activeTemplateID = first.id;
        // Even when it cannot be written the program needs a template; lastError
        // says why it will not survive the session.
        write(first);
    }
    m_loading = false;
    m_defaults.setString(activeTemplateKey, UuidText::toString(m_activeTemplateID));
}

QList<ExportTemplateFile> ExportTemplateStore::readTemplates()
{
    QList<ExportTemplateFile> read = readRecordFolder<ExportTemplateFile>(m_directory, maximumFileBytes, lcTemplates(), "export template", m_readPaths);
    // A hand-edited file keeps to the same ranges as a template made here.
    for (ExportTemplateFile &file : read)
        file = prepared(file);
    return read;
}

ExportTemplateFile ExportTemplateStore::activeTemplate() const
{
    const qsizetype index = indexOf(m_activeTemplateID);
    return m_templates.at(index >= 0 ? index : 0);
}

ExportTemplateFile ExportTemplateStore::defaultTemplate() const
{
    for (const ExportTemplateFile &file : m_templates) {
        if (file.isDefault)
            return file;
    }
    return m_templates.first();
}

qsizetype ExportTemplateStore::indexOf(const QUuid &id) const
{
    for (qsizetype i = 0; i < m_templates.size(); ++i) {
        if (m_templates[i].id == id)
            return i;
    }
    return -1;
}

QString ExportTemplateStore::filePath(const QUuid &id) const
{
    return m_readPaths.value(id, QDir(m_directory).filePath(UuidText::toString(id) + QStringLiteral(".json")));
}

void ExportTemplateStore::setLastError(const QString &message)
{
    if (m_lastError == message)
        return;
    m_lastError = message;
    Q_EMIT lastErrorChanged();
}

bool ExportTemplateStore::write(const ExportTemplateFile &file)
{
    QString error;
    const std::optional<QJsonObject> json = file.toJson();
    bool written = false;
    if (!json)
        error = Localization::text(invalidNumberText);
    // A folder that exists is used as it is: a folder the user made read-only stays so,
    // and the write fails and says so.
    else if (QFileInfo(m_directory).isDir() || AppPaths::ensurePrivateDirectory(m_directory, &error))
        written = SecureFile::writeAtomically(filePath(file.id), QJsonDocument(*json).toJson(QJsonDocument::Indented),
            &error);
    if (written) {
        setLastError(QString());
        return true;
    }
    qCWarning(lcTemplates) << "Failed to save export template:" << error;
    setLastError(Localization::format(saveFailedText, error));
    return false;
}

bool ExportTemplateStore::commit(const QList<ExportTemplateFile> &next, const QList<QUuid> &changed)
{
    QList<QUuid> written;
    for (const QUuid &id : changed) {
        const auto it = std::find_if(next.begin(), next.end(), [&](const ExportTemplateFile &f) { return f.id == id; });
        if (it == next.end())
            continue;
        if (write(*it)) {
            written.append(id);
            continue;
        }
        // Put back what this change already wrote, so that disk matches memory again.
        const QString failure = m_lastError;
        for (const QUuid &done : std::as_const(written)) {
            const qsizetype index = indexOf(done);
            if (index >= 0)
                write(m_templates[index]);
            else
                QFile::remove(filePath(done));
        }
        setLastError(failure);
        return false;
    }
    m_templates = next;
    if (!m_loading)
        Q_EMIT templatesChanged();
    return true;
}

void ExportTemplateStore::select(const QUuid &id)
{
    if (indexOf(id) < 0)
        return;
    const bool changed = m_activeTemplateID != id;
    m_activeTemplateID = id;
    m_defaults.setString(activeTemplateKey, UuidText::toString(id));
    if (changed)
        Q_EMIT activeTemplateIDChanged();
}

bool ExportTemplateStore::updateActive(const std::function<void(ExportTemplateStyle &)> &edit)
{
    const qsizetype index = indexOf(m_activeTemplateID);
    if (index < 0)
        return false;
    QList<ExportTemplateFile> next = m_templates;
    edit(next[index].style);
    next[index] = prepared(next[index]);
    return commit(next, {m_activeTemplateID});
}

std::optional<QUuid> ExportTemplateStore::create(const QString &name, const std::optional<ExportTemplateStyle> &style,
    bool makeDefault)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || nameExists(trimmed))
        return std::nullopt;
    const ExportTemplateFile file =
        prepared(ExportTemplateFile(QUuid::createUuid(), trimmed, makeDefault, style ? *style : activeTemplate().style));
    QList<ExportTemplateFile> next = m_templates;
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
    const QString trimmed = name.trimmed();
    return std::any_of(m_templates.begin(), m_templates.end(), [&](const ExportTemplateFile &file) {
        return (!excluding || file.id != *excluding) && file.name.compare(trimmed, Qt::CaseInsensitive) == 0;
    });
}

bool ExportTemplateStore::setDefault(const QUuid &id)
{
    if (indexOf(id) < 0)
        return false;
    QList<ExportTemplateFile> next = m_templates;
    QList<QUuid> all;
    for (ExportTemplateFile &file : next) {
        file.isDefault = file.id == id;
        all.append(file.id);
    }
    return commit(next, all);
}

bool ExportTemplateStore::save(const ExportTemplateFile &file)
{
    const qsizetype index = indexOf(file.id);
    if (index < 0 || nameExists(file.name, file.id))
        return false;
    ExportTemplateFile copy = prepared(file);
    copy.isDefault = m_templates[index].isDefault;
    QList<ExportTemplateFile> next = m_templates;
    next[index] = copy;
    return commit(next, {copy.id});
}

bool ExportTemplateStore::deleteTemplate(const QUuid &id)
{
    const qsizetype index = indexOf(id);
    if (index < 0 || m_templates[index].isDefault)
        return false;
    const QString path = filePath(id);
    QFile file(path);
    if (QFileInfo::exists(path) && !file.remove()) {
        qCWarning(lcTemplates) << "cannot remove export template file:" << file.errorString();
        setLastError(Localization::format(deleteFailedText, file.errorString()));
        return false;
    }
    m_readPaths.remove(id);
    m_templates.removeAt(index);
    Q_EMIT templatesChanged();
    if (m_activeTemplateID == id)
        select(defaultTemplate().id);
    return true;
}

std::optional<QUuid> ExportTemplateStore::duplicate(const QUuid &id, const QString &name)
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return std::nullopt;
    return create(name, m_templates[index].style, false);
}
