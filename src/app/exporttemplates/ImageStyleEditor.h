#pragma once

#include "desktop/UnsavedEdits.h"
#include "exporttemplates/ImageStyleEditorSession.h"

#include <QDialog>
#include <QList>
#include <QPointer>

#include <optional>

class ImageExportTemplateStore;
class NumberField;
class QLabel;
class QLineEdit;
class QMessageBox;

// The sheet in which an image style for page images is created or edited: its name, the
// cover title's and the body's fonts, sizes and colours, the line height, theme and
// colours, the page's size and margin, and the page number, lines and breaks. It edits a
// working copy; nothing reaches the store until "保存风格" or "保存并使用". Closing, "取消"
// and Escape close it at once while nothing changed, and with changes first ask whether to
// save them; Escape in an open pop-up or menu closes only that. Numbers are brought into their ranges when Return
// is pressed, when their field is left and when the style is saved. Window modal over
// the settings window. While open with changes, the program's end asks about them
// (UnsavedEdits); once the program is ending it closes without asking. Main thread only.
class ImageStyleEditor final : public QDialog {
    Q_OBJECT
public:
    // The store must outlive the sheet.
    ImageStyleEditor(const ImageStyleEditorSession &session, ImageExportTemplateStore &store,
                     QWidget *parent = nullptr);

    // The font families the font menus offer, in order (not filtered by what is
    // installed: a style travels between computers).
    static const QStringList &fontOptions();

    // Stores the working copy: a new style is created (and stays the active one only with
    // `activate`), an edited one replaced (and made active with `activate`). Closes the
    // sheet when stored; otherwise shows why and stays open.
    bool save(bool activate);

    const ImageExportTemplateFile &profile() const { return m_profile; }
    // The name or the working copy differ from what the sheet started with.
    bool hasChanges() const;
    // The open question about unsaved changes, or null.
    QMessageBox *closeQuestion() const { return m_closeQuestion; }
    // Closing, "取消" and Escape: closes, or asks first when there are changes (not once
    // the program is ending).
    void reject() override;
    const ImageStyleEditorSession &session() const { return m_session; }
    QString errorMessage() const { return m_errorText; }

private:
    QWidget *buildForm();
    QWidget *fontMenu(QString ImageExportStyle::*field, const char *name, QWidget *parent);
    QWidget *numberField(const QString &label, int ImageExportStyle::*field, int minimum, int maximum,
                         const char *name, QWidget *parent);
    QWidget *colorWell(const QString &label, QString ImageExportStyle::*field, const char *name, QWidget *parent);
    void showError(const QString &message);

    ImageStyleEditorSession m_session;
    ImageExportTemplateStore &m_store;
    ImageExportTemplateFile m_profile;
    std::optional<QUuid> m_previousActiveID;
    QLineEdit *m_name = nullptr;
    QLabel *m_error = nullptr;
    QList<NumberField *> m_numbers;
    QString m_errorText;
    QPointer<QMessageBox> m_closeQuestion;
    UnsavedEdits::Registration m_unsaved;
};
