#pragma once

#include "clips/ClipGroup.h"
#include "desktop/UnsavedEdits.h"
#include "groups/GroupEditTarget.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QButtonGroup;
class QDialog;
class QLabel;
class QLineEdit;
class QMessageBox;
class QPushButton;

// The small form in which the user names a group and picks its symbol and colour. It
// works on its own copy and never touches the store: the host's callbacks receive the
// finished group (onSave), the request to delete (onDelete, offered only when given)
// and the end of the form (onClose). The form calls onClose itself after a save or a
// delete, and every other way out (Cancel, Escape, closing the window) only closes, so
// nothing changes unless the user saves or deletes.
//
// The history window shows it as a sheet (openSheet()); the shelf may embed the widget
// in a popup of its own. While open with changes, the program's end asks about them
// (UnsavedEdits). Main thread only.
class GroupEditorView final : public QWidget {
    Q_OBJECT
public:
    using SaveAction = std::function<void(const ClipGroup &group)>;
    using Action = std::function<void()>;

    // `original` is the group to edit, none to create one. An empty `onDelete` offers
    // no delete button.
    GroupEditorView(const std::optional<ClipGroup> &original, SaveAction onSave, Action onDelete, Action onClose,
                    QWidget *parent = nullptr);

    // Shows the editor for `target` as a window-modal sheet over `host`, which it
    // deletes when it closes. Gives the sheet.
    static QDialog *openSheet(QWidget *host, const GroupEditTarget &target, SaveAction onSave, Action onDelete,
                              Action onClose);

    const std::optional<ClipGroup> &original() const { return m_original; }
    QString name() const;
    QString symbol() const { return m_symbol; }
    GroupColor color() const { return m_color; }
    void setName(const QString &name);
    void chooseSymbol(const QString &symbol);
    void chooseColor(GroupColor color);

    // A name with something besides white space and line breaks.
    bool canSave() const;
    // Hands the group with the trimmed name (the original's id, or a new one) to onSave,
    // then closes. Does nothing while the name is blank or once the form has closed.
    void save();
    // The delete button's action: onDelete, then onClose.
    void deleteGroup();
    // Closes without saving.
    void close();
    bool isFinished() const { return m_finished; }

    QLineEdit *nameField() const { return m_nameField; }
    QPushButton *doneButton() const { return m_done; }
    QPushButton *cancelButton() const { return m_cancel; }
    // Null when the host offers no delete.
    QPushButton *deleteButton() const { return m_delete; }
    QWidget *symbolCell(const QString &symbol) const;
    QWidget *colorSwatch(GroupColor color) const;
    QString titleText() const;

    // The question before `group` is deleted for good ("删除分组“%@”？": its clips stay,
    // out of any group), window-modal on `parent`; `answered` learns whether it was confirmed.
    static QMessageBox *askBeforeDeleting(QWidget *parent, const ClipGroup &group, std::function<void(bool)> answered);

    // The words for a group symbol and colour, shown in their tooltips: the symbol's
    // own name only for one the editor does not offer.
    static QString symbolTitle(const QString &symbol);
    static QString colorTitle(GroupColor color);

private:
    void finish();
    void refresh();

    std::optional<ClipGroup> m_original;
    SaveAction m_onSave;
    Action m_onDelete;
    Action m_onClose;
    QString m_symbol;
    GroupColor m_color;
    bool m_finished = false;
    UnsavedEdits::Registration m_unsaved;

    QLabel *m_title = nullptr;
    QLineEdit *m_nameField = nullptr;
    QPushButton *m_done = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_delete = nullptr;
    QPointer<QMessageBox> m_deleteQuestion;
    QList<QWidget *> m_symbolCells;
    QList<QWidget *> m_swatches;
};
