#pragma once

#include <QPointer>

#include <functional>

class QMessageBox;
class QWidget;

// The question an editor with changes asks before it closes ("unsavedChangesAlert",
// window modal over `owner`'s window): "保存所做的更改？" with "保存" (runs `save`), "不保存"
// (runs `discard`) and "取消" (the default for Escape: back to the editor as it was). The
// Word template editor, the image style editor and the prompt editor ask it, so that
// no close, Escape or "取消" loses edits without a word. Returns the open question; it
// deletes itself when answered.
class UnsavedChangesQuestion {
public:
    static QMessageBox *ask(QWidget *owner, const std::function<void()> &save, const std::function<void()> &discard);
    // What an editor's close (its close button, "取消", Escape) does: `close` at once while
    // nothing `changed`, or once the program is ending (its end asked already, or cannot
    // ask, and a question would hold it up; an open `question` goes); otherwise the
    // question, asked once, kept in `question`.
    static void closeOrAsk(QWidget *owner, QPointer<QMessageBox> &question, bool changed,
                           const std::function<void()> &save, const std::function<void()> &close);
};
