#pragma once

#include "store/TemplateFolder.h"
#include "styles/ExportTemplateFile.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

class UserDefaults;

// The user's Word export templates: one JSON file per template in
// $XDG_DATA_HOME/Vastel/ExportTemplates, exactly one of them the default, one the
// active template whose style documents use. Main thread only.
//
// Memory and disk never part ways: every change is written first and takes effect
// only when the write succeeded; a failed write answers false or nothing, leaves the
// templates as they were and publishes lastError. Every template is kept clamped
// (sizes, spacings, colours, three headings), so what a writer reads is in range.
class ExportTemplateStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<ExportTemplateFile> templates READ templates NOTIFY templatesChanged)
    Q_PROPERTY(QUuid activeTemplateID READ activeTemplateID NOTIFY activeTemplateIDChanged)
    Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)

public:
    static inline const QString activeTemplateKey = QStringLiteral("activeExportTemplateID");
    // Template files larger than this are left alone (a background picture makes a
    // file big, but not this big).
    static constexpr qint64 maximumFileBytes = 64 * 1024 * 1024;

    // Reads the folder; on first start (nothing readable there) creates one default
    // template named `defaultName` with `defaultStyle`. Templates named with any of
    // `defaultNameVariants` (the built-in name in every language) are renamed to
    // `defaultName`.
    ExportTemplateStore(const ExportTemplateStyle &defaultStyle, const QString &defaultName,
        const QStringList &defaultNameVariants, UserDefaults &defaults, QObject *parent = nullptr);

    const QList<ExportTemplateFile> &templates() const { return m_folder.templates(); }
    QUuid activeTemplateID() const { return m_folder.activeID(); }
    QString directory() const { return m_folder.directory(); }
    // The last failed write, as a message for the user; empty after a good write.
    QString lastError() const { return m_folder.lastError(); }

    // The active template, or the first when the id names none.
    ExportTemplateFile activeTemplate() const;
    // The first template marked default, or the first template.
    ExportTemplateFile defaultTemplate() const;

    // Makes the template active; an unknown id changes nothing.
    void select(const QUuid &id);
    // Edits the active template's style and stores it. False when the write failed
    // (the template keeps its old style) or no template is active.
    bool updateActive(const std::function<void(ExportTemplateStyle &)> &edit);
    // A new template with the trimmed name, the given style or a copy of the active
    // one; it becomes active. Nothing for a blank or taken name or a failed write.
    std::optional<QUuid> create(const QString &name, const std::optional<ExportTemplateStyle> &style = std::nullopt,
        bool makeDefault = false);
    // Whether a template other than `excluding` has the trimmed name, ignoring case.
    bool nameExists(const QString &name, const std::optional<QUuid> &excluding = std::nullopt) const;
    // Makes the template the one default and rewrites every file. False for an
    // unknown id or a failed write (then nothing changes).
    bool setDefault(const QUuid &id);
    // Replaces the stored template with the same id. False for an unknown id, a
    // name another template has, or a failed write. Saving never changes which
    // template is the default; setDefault does.
    bool save(const ExportTemplateFile &file);
    // Removes a template and its file. The default template (and so the last one)
    // cannot be removed. False when nothing was removed, also when the file could
    // not be deleted (it would come back at the next start).
    bool deleteTemplate(const QUuid &id);
    // A copy under a new name, not default, without source document; it becomes active.
    std::optional<QUuid> duplicate(const QUuid &id, const QString &name);

Q_SIGNALS:
    void templatesChanged();
    void activeTemplateIDChanged();
    void lastErrorChanged();

private:
    // Writes the templates of `next` whose ids are listed, then takes `next` as the
    // list. When a write fails, files already written get their old content back.
    bool commit(const QList<ExportTemplateFile> &next, const QList<QUuid> &changed);

    TemplateFolder<ExportTemplateFile> m_folder;
    bool m_loading = false;
};
