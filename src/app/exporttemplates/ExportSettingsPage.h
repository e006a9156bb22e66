#pragma once

#include "exporttemplates/ExportTemplateEditorSession.h"
#include "exporttemplates/ImageStyleEditor.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QWidget>

#include <functional>

class AppPreferences;
class ImageExportTemplateFile;
class ImageExportTemplateStore;
class QAction;
class QComboBox;
#include <QMessageBox>
class QToolButton;

// The export page: the table look shared by Word, Excel and "复制为表格"; the Word
// templates (choose, create, edit, copy, make default, delete); the Excel prose sheet's
// borders; and the image styles of page images (choose, create, edit, copy, delete).
// It owns no data: its controls read and write the preferences and the two stores, and
// it opens the Word template editor through `openEditor` (the settings window shows it
// on its card) and the image style editor as a sheet of its own. The default template,
// and so the last one, cannot be deleted, nor can the last image style. Made afresh each
// time it is shown. Main thread only.
class ExportSettingsPage final : public QWidget {
    Q_OBJECT
public:
    using OpenEditor = std::function<void(const ExportTemplateEditorSession &session)>;

    // The table border colours offered: (name key, hex).
    static const QList<QPair<const char *, QString>> &borderColours();
    // `base`, or `base` followed by " 2", " 3", ... : the first that `taken` says is free.
    static QString freeName(const QString &base, const std::function<bool(const QString &)> &taken);

    // Both stores must outlive the page.
    ExportSettingsPage(AppPreferences &preferences, ImageExportTemplateStore &imageStyles, OpenEditor openEditor,
                       QWidget *parent = nullptr);

    // The Word template line.
    void beginNewTemplate();
    void editTemplate();
    void duplicateActiveTemplate();
    void setActiveTemplateDefault();
    void confirmDeleteTemplate();
    // The image style line.
    void beginNewImageStyle();
    void editImageStyle();
    void duplicateActiveImageStyle();
    void confirmDeleteImageStyle();

    QComboBox *templatePicker() const { return m_templatePicker; }
    QComboBox *stylePicker() const { return m_stylePicker; }
    QAction *deleteTemplateAction() const { return m_deleteTemplate; }
    QAction *deleteStyleAction() const { return m_deleteStyle; }
    QToolButton *templateMenuButton() const { return m_templateMenu; }
    QToolButton *styleMenuButton() const { return m_styleMenu; }
    // The open confirmations and the open image style editor, or null.
    QMessageBox *deleteTemplateAlert() const { return m_deleteTemplateAlert; }
    QMessageBox *deleteStyleAlert() const { return m_deleteStyleAlert; }
    ImageStyleEditor *imageStyleEditor() const { return m_imageEditor; }

private:
    QWidget *groupHeader(const QString &title, const QString &detail, const QString &symbol);
    QWidget *tableRows();
    QWidget *templateRow();
    QWidget *imageStyleRow();
    QToolButton *menuButton(const char *name);
    void showTemplates();
    void showImageStyles();
    void updateMenus();
    void openImageEditor(const ImageExportTemplateFile &profile, bool isNew);
    QMessageBox *confirmation(const char *name, const char *title, const char *message, const char *action,
                              std::function<void()> confirmed);

    AppPreferences &m_preferences;
    ImageExportTemplateStore &m_imageStyles;
    OpenEditor m_openEditor;
    QComboBox *m_templatePicker = nullptr;
    QComboBox *m_stylePicker = nullptr;
    QToolButton *m_templateMenu = nullptr;
    QToolButton *m_styleMenu = nullptr;
    QAction *m_deleteTemplate = nullptr;
    QAction *m_deleteStyle = nullptr;
    QPointer<QMessageBox> m_deleteTemplateAlert;
    QPointer<QMessageBox> m_deleteStyleAlert;
    QPointer<ImageStyleEditor> m_imageEditor;
};
