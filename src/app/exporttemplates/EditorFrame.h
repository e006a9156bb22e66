#pragma once

#include <QString>

#include "appearance/SystemColor.h"

class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QWidget;

// The frame the Word template editor and the image style editor share: the title with a
// close button, a scrolling form between two dividers, and a row of the save button,
// "取消" and the prominent "保存并使用". No button answers Return, which belongs to the
// form's fields. Between the form and the buttons an error line in `errorColour` stays
// in sight however far the form is scrolled (hidden while empty). The owner connects the
// buttons and fills the scroll area. The parts are named for end-to-end tests:
// "editorTitle", "closeEditorButton", "editorScroll", "editorError", "saveButton",
// "cancelButton", "saveAndUseButton".
class EditorFrame {
public:
    struct Parts {
        QToolButton *close = nullptr;
        QScrollArea *scroll = nullptr;
        QLabel *error = nullptr;
        QPushButton *save = nullptr;
        QPushButton *cancel = nullptr;
        QPushButton *saveAndUse = nullptr;
    };

    // Lays the frame out on `owner` (which must have no layout yet).
    static Parts build(QWidget *owner, const QString &title, const QString &saveTitle, SystemColor::Name errorColour);
    // Puts the form (the scroll area's widget, made after the frame) between the close
    // button and the row of buttons in the Tab order, as they stand on the screen: a
    // form made after its buttons came after them, and the first Tab of an editor went
    // to its save button.
    static void orderTabs(const Parts &parts);
    // Shows `message` on the error line, hiding it when empty.
    static void showError(QLabel *line, const QString &message);
    // A thin horizontal line across its parent's width.
    static QFrame *divider(QWidget *parent);
};
