#pragma once

#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

// The question asked before something is deleted for good: a warning with what goes and
// that it cannot be brought back, "取消" (the default and Escape) and the deleting button
// in the destructive red. Opened window-modal on `parent` without blocking; it deletes
// itself once answered, and `answered` learns whether the user confirmed (a close of the
// question by the program's end counts as not).
class DeletionQuestion {
public:
    struct Texts {
        // The question's object name, and the window title (the question itself when empty).
        QString name;
        QString title;
        // The question ("删除当前模板？") and what follows from the answer.
        QString text;
        QString informative;
        // The deleting button's title and object name.
        QString confirm;
        QString confirmName;
        // Kept above windows that float (a sticky note's).
        bool aboveOthers = false;
    };

    static QMessageBox *ask(QWidget *parent, const Texts &texts, std::function<void(bool confirmed)> answered);
    // A name as the question quotes it: a long one by its first 40 characters and "…".
    static QString named(const QString &name);
};
