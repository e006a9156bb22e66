#pragma once

#include "desktop/UnsavedEdits.h"
#include "styles/ExportTemplateFile.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class FileChooser;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QMessageBox;
class QScrollArea;
class QVBoxLayout;
class SegmentedPicker;
struct TemplateTextStyleBinding;

// The form in which a Word export template is edited, shown on the settings window's
// card: its name and whether it is the default, the page margins and background, the
// title, heading and body styles, the table style, the header, footer and page number,
// and an import of the whole style from a Word (.docx) file. It works on a working copy:
// nothing is stored until a save hands the copy to `onSave`, which decides how it is
// stored. The close button, "取消" and Escape close it at once while nothing changed;
// with changes they first ask whether to save them. Escape in an open pop-up closes
// only the pop-up.
//
// Word files and background pictures are read on the thread pool (a generation counter
// drops the result of a read that was started again or whose editor has gone); the form
// stays usable meanwhile. While open with changes, the program's end asks about them
// (UnsavedEdits). Main thread only.
class ExportTemplateEditor final : public QWidget {
    Q_OBJECT
public:
    // Stores `file`: true when it was stored. On false `error` may say why (a name in use,
    // a write that failed); the editor then stays open with the message.
    using SaveFunction = std::function<bool(const ExportTemplateFile &file, bool makeDefault, bool activate,
                                            QString *error)>;

    // The margins' stepper range, in centimetres.
    static constexpr double maximumMargin = 8;

    ExportTemplateEditor(const ExportTemplateFile &profile, bool makeDefault, bool isNew, FileChooser &chooser,
                         QWidget *parent = nullptr);
    ~ExportTemplateEditor() override;

    // Called when the person closes or cancels, and after a save was stored.
    std::function<void()> onClose;
    SaveFunction onSave;

    const ExportTemplateFile &draft() const { return m_draft; }
    bool makeDefault() const { return m_makeDefault; }
    // The working copy or the default switch differ from what the editor started with.
    bool hasChanges() const;
    // The close button, "取消" and Escape: closes, or asks first when there are changes.
    void requestClose();
    // The open question about unsaved changes, or null.
    QMessageBox *closeQuestion() const { return m_closeQuestion; }
    // The last error shown under the form, or empty.
    QString errorMessage() const;
    bool isReading() const { return m_reading > 0; }

    // "保存模板" (false) and "保存并使用" (true): checks the name and the colour fields,
    // then hands the working copy to onSave; closes after a stored save.
    bool save(bool activate);
    // "从 Word 文件导入样式": asks for a .docx file and imports it.
    void chooseWordFile();
    // Replaces the whole style by the one read from the Word file at `path`, once read;
    // the name and the default switch stay. A file that cannot be read changes nothing
    // and says why.
    void importWordFile(const QString &path);
    // "选择图片…": asks for a picture and takes it as the page background.
    void choosePicture();
    void takePicture(const QString &path);

Q_SIGNALS:
    // A Word file or picture has been read and taken or refused.
    void readFinished();

protected:
    // Escape comes here only when no pop-up or field of the form took it.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildForm();
    QWidget *section(const QString &title, const QString &symbol, QWidget *content);
    QWidget *marginsSection();
    QWidget *backgroundSection();
    void showBackgroundDetail();
    QWidget *headingsSection();
    QWidget *tableSection();
    QWidget *headerFooterSection();
    TemplateTextStyleBinding bindTitle();
    TemplateTextStyleBinding bindHeading(int index);
    void showError(const QString &message);
    void setReading(bool reading);

    // Closes without asking (a question still open goes too).
    void closeNow();

    const ExportTemplateFile m_original;
    const bool m_originalMakeDefault;
    ExportTemplateFile m_draft;
    bool m_makeDefault;
    QPointer<QMessageBox> m_closeQuestion;
    bool m_isNew;
    FileChooser &m_chooser;
    QScrollArea *m_scroll = nullptr;
    std::function<void()> m_orderTabs; // the form between the close button and the buttons
    QPointer<QWidget> m_form;
    QLabel *m_error = nullptr;
    QLabel *m_progress = nullptr;
    QAbstractButton *m_importButton = nullptr;
    QWidget *m_backgroundDetail = nullptr;
    QVBoxLayout *m_backgroundDetailLayout = nullptr;
    SegmentedPicker *m_backgroundKind = nullptr;
    QLineEdit *m_name = nullptr;
    // Counts the reads started, so that only the latest one's result is taken.
    quint64 m_wordGeneration = 0;
    quint64 m_pictureGeneration = 0;
    int m_reading = 0;
    QString m_errorText;
    bool m_closed = false;
    UnsavedEdits::Registration m_unsaved;
};
