/*
 * Asks about unsaved changes without blocking: ask() opens the box and returns, and the answer
 * arrives later through the caller's functions. closeOrAsk() decides whether a close needs the
 * question at all, and uses the caller's QPointer to keep a second one from opening.
 */
#include "desktop/UnsavedChangesQuestion.h"

#include "desktop/UnsavedEdits.h"
#include "settings/Localization.h"

#include <QMessageBox>
#include <QPushButton>

QMessageBox *UnsavedChangesQuestion::ask(QWidget *owner, const std::function<void()> &save,
                                        const std::function<void()> &discard)
{
    auto *alert = new QMessageBox(owner);
    alert->setObjectName(QStringLiteral("unsavedChangesAlert"));
    // Deletion clears the caller's QPointer, so after "取消" the next close can ask again.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->setIcon(QMessageBox::Warning);
    alert->setWindowTitle(Localization::text("未保存的更改"));
    alert->setText(Localization::text("保存所做的更改？"));
    alert->setInformativeText(Localization::text("不保存就关闭，所做的更改将会丢失。"));
    QPushButton *keep = alert->addButton(Localization::text("保存"), QMessageBox::AcceptRole);
    keep->setObjectName(QStringLiteral("saveChanges"));
    QPushButton *drop = alert->addButton(Localization::text("不保存"), QMessageBox::DestructiveRole);
    drop->setObjectName(QStringLiteral("discardChanges"));
    QPushButton *cancel = alert->addButton(Localization::text("取消"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("keepEditing"));
    alert->setDefaultButton(keep);
    alert->setEscapeButton(cancel);
    // The editor that owns the question may close in `save` or `discard`; it is deleted
    // later, and the question with it.
    QObject::connect(alert, &QMessageBox::buttonClicked, alert, [keep, drop, save, discard](QAbstractButton *button) {
        // Either function may be empty; its button then only closes the box.
        if (button == keep && save)
            save();
        else if (button == drop && discard)
            discard();
    });
    // Returns at once, so whatever `save` and `discard` refer to has to be alive until the answer.
    alert->open();
    return alert;
}

void UnsavedChangesQuestion::closeOrAsk(QWidget *owner, QPointer<QMessageBox> &question, bool changed,
                                        const std::function<void()> &save, const std::function<void()> &close)
{
    // Comes before the look at `changed`: at the program's end even an editor with changes closes
    // unasked.
    if (UnsavedEdits::isEnding()) {
        if (question)
            question->close();
        close();
        return;
    }
    // A repeated close while the question is up does nothing, even if the changes are gone by
    // then.
    if (question)
        return;
    if (!changed) {
        close();
        return;
    }
    question = ask(owner, save, close);
}
