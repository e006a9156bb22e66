#pragma once

#include <QString>

class QFrame;
class QPushButton;
class QScrollArea;
class QToolButton;
class QWidget;

// The frame the Word template editor and the image style editor share: the title with a
// close button, a scrolling form between two dividers, and a row of the save button,
// "取消" and the prominent "保存并使用". No button answers Return, which belongs to the
// form's fields. The owner connects the buttons and fills the scroll area. The parts are
// named for end-to-end tests: "editorTitle", "closeEditorButton", "editorScroll",
// "saveButton", "cancelButton", "saveAndUseButton".
class EditorFrame {
public:
    struct Parts {
        QToolButton *close = nullptr;
        QScrollArea *scroll = nullptr;
        QPushButton *save = nullptr;
        QPushButton *cancel = nullptr;
        QPushButton *saveAndUse = nullptr;
    };

    // Lays the frame out on `owner` (which must have no layout yet).
    static Parts build(QWidget *owner, const QString &title, const QString &saveTitle);
    // A thin horizontal line across its parent's width.
    static QFrame *divider(QWidget *parent);
};
