#pragma once

#include "aiactions/AIResultModel.h"
#include "desktop/UnsavedEdits.h"

#include <QPointer>
#include <QWidget>

class ClipboardStore;
class ClipboardWriter;
class LongLineTextEdit;
class QLabel;
class QPushButton;
class QStackedWidget;

// The AI result window: which clip is being processed, then a progress indicator, the
// error in orange, or the reply in an editor, and the buttons to cancel or retry the run,
// save the (edited) reply as a new clip ("保存为新记录", then "已保存" until it changes)
// and copy it (Ctrl+Shift+C; the copy is marked as the program's own, so the history
// does not record it). The run itself is the model's; the window only shows and asks.
//
// Main thread only.
class AIResultView final : public QWidget {
    Q_OBJECT
public:
    enum class Body { progress, error, editor };

    // The model and the clipboard writer (with its store) must outlive the window.
    AIResultView(AIResultModel &model, ClipboardWriter &clipboard, QWidget *parent = nullptr);

    AIResultModel &model() const { return *m_model; }
    Body body() const;
    bool saved() const { return m_saved; }

    // The controls, for the window's own use and for tests.
    QLabel *header() const { return m_header; }
    QLabel *progressLabel() const { return m_progressLabel; }
    QLabel *errorLabel() const { return m_errorLabel; }
    LongLineTextEdit *editor() const { return m_editor; }
    QPushButton *runButton() const { return m_runButton; }
    QPushButton *saveButton() const { return m_saveButton; }
    QPushButton *copyButton() const { return m_copyButton; }

    void save();
    void copy();

Q_SIGNALS:
    // The window was closed by the user or by the program.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showState();
    void showResult(bool edited);
    void showHeader();
    // The model's result into the editor.
    void fillEditor();
    QString editedText() const;
    void applyColours();

    QPointer<AIResultModel> m_model;
    ClipboardWriter &m_clipboard;
    ClipboardStore &m_store;
    bool m_saved = false;
    // The user changed the reply since it was shown.
    bool m_edited = false;
    UnsavedEdits::Registration m_unsaved;
    // The editor is being filled from the model: its change is not the user's edit.
    bool m_filling = false;
    // Whether the state shown last was a run under way.
    bool m_wasBusy = false;
    QLabel *m_header = nullptr;
    QStackedWidget *m_body = nullptr;
    QLabel *m_progressLabel = nullptr;
    QLabel *m_errorLabel = nullptr;
    LongLineTextEdit *m_editor = nullptr;
    QPushButton *m_runButton = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_copyButton = nullptr;
};
