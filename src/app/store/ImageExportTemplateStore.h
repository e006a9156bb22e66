#pragma once

#include "store/TemplateFolder.h"
#include "styles/ImageExportTemplateFile.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

class UserDefaults;

// The user's image styles for page-image exports: one JSON file per style in
// $XDG_DATA_HOME/Vastel/ImageExportTemplates (folder 0700, files 0600, written
// atomically), one of them active: the style that "导出当前内容为图片…" uses, kept
// under the preference "activeImageExportTemplateID". Main thread only.
//
// The first start writes the ten built-in styles. Every later start reads the folder,
// names an unchanged built-in style in the interface language, sorts the styles by
// name and brings back the built-in styles the user deleted or renamed.
//
// Memory and disk never part ways: a change takes effect only when its file was
// written; a failed write answers false or nothing, leaves the styles as they were and
// publishes lastError. Styles read from disk are clamped as new ones are, and a style
// file holding an id already read is skipped. The last style cannot be deleted, so
// there is always an active style.
class ImageExportTemplateStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<ImageExportTemplateFile> templates READ templates NOTIFY templatesChanged)
    Q_PROPERTY(QUuid activeTemplateID READ activeTemplateID NOTIFY activeTemplateIDChanged)
    Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)

public:
    static inline const QString activeTemplateKey = QStringLiteral("activeImageExportTemplateID");
    static inline const QString folderName = QStringLiteral("ImageExportTemplates");
    // Style files larger than this are not read (a style is well under a kilobyte).
    static constexpr qint64 maximumFileBytes = 1024 * 1024;

    // Reads the folder and writes what start-up repairs (see above). The defaults store
    // must outlive the store.
    explicit ImageExportTemplateStore(UserDefaults &defaults, QObject *parent = nullptr);

    // In the order pickers and menus show them.
    const QList<ImageExportTemplateFile> &templates() const { return m_folder.templates(); }
    QUuid activeTemplateID() const { return m_folder.activeID(); }
    QString directory() const { return m_folder.directory(); }
    // The last failed write or removal, as a message for the user; empty after a good one.
    QString lastError() const { return m_folder.lastError(); }

    // The active style (the first when the id names none).
    ImageExportTemplateFile activeTemplate() const;
    // The style with this id.
    std::optional<ImageExportTemplateFile> templateWithID(const QUuid &id) const;

    // Makes the style the active one, the default of "导出当前内容为图片…", and stores its
    // id. False for an id no style has.
    bool select(const QUuid &id);
    // Whether a style other than `excluding` has the name: both trimmed, letter case
    // ignored.
    bool nameExists(const QString &name, const std::optional<QUuid> &excluding = std::nullopt) const;
    // A new style under the trimmed name, added at the end and made active. Nothing for
    // a blank or taken name or a failed write.
    std::optional<QUuid> create(const QString &name, const ImageExportStyle &style);
    // Replaces the style with the same id (its place in the list stays; its name is
    // stored trimmed). False for an unknown id, a taken or blank name or a failed write.
    bool save(const ImageExportTemplateFile &file);
    // create() with the style of the style with that id.
    std::optional<QUuid> duplicate(const QUuid &id, const QString &name);
    // Removes a style and its file; when it was active, the first style becomes active.
    // False for an unknown id, for the last style, and when the file could not be
    // removed (it would come back at the next start).
    bool deleteTemplate(const QUuid &id);

Q_SIGNALS:
    void templatesChanged();
    void activeTemplateIDChanged();
    void lastErrorChanged();

private:
    TemplateFolder<ImageExportTemplateFile> m_folder;
};
