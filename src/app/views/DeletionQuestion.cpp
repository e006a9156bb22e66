/*
 * Builds a window-modal warning with a cancelling and a deleting button, opens it without blocking
 * and reports the answer through a callback. The returned box deletes itself on closing, so a
 * caller must not keep the pointer beyond that.
 */
#include "views/DeletionQuestion.h"

#include "appearance/SystemColor.h"
#include "settings/Localization.h"
#include "support/TextCut.h"

#include <QMessageBox>
#include <QPushButton>

QMessageBox *DeletionQuestion::ask(QWidget *parent, const Texts &texts, std::function<void(bool confirmed)> answered)
{
    auto *alert = new QMessageBox(parent);
    alert->setObjectName(texts.name);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    // Closing the question must not end the program when it happens to be the last window open.
    alert->setAttribute(Qt::WA_QuitOnClose, false);
    alert->setWindowModality(Qt::WindowModal);
    if (texts.aboveOthers)
        alert->setWindowFlag(Qt::WindowStaysOnTopHint);
    alert->setIcon(QMessageBox::Warning);
    alert->setWindowTitle(texts.title.isEmpty() ? texts.text : texts.title);
    alert->setText(texts.text);
    alert->setInformativeText(texts.informative);
    QPushButton *cancel = alert->addButton(Localization::text("取消"), QMessageBox::RejectRole);
    QPushButton *confirm = alert->addButton(texts.confirm, QMessageBox::DestructiveRole);
    if (!texts.confirmName.isEmpty())
        confirm->setObjectName(texts.confirmName);
    SystemColor::tint(confirm, QPalette::ButtonText, &SystemColor::destructive);
    alert->setDefaultButton(cancel);
    alert->setEscapeButton(cancel);
    // The clicked button is compared because the result code of a box with custom buttons does not
    // tell which one it was. Escape counts as cancel, so it reports false.
    QObject::connect(alert, &QMessageBox::finished, alert,
                     [alert, confirm, answered = std::move(answered)] { answered(alert->clickedButton() == confirm); });
    alert->open();
    return alert;
}

QString DeletionQuestion::named(const QString &name)
{
    constexpr qsizetype namedCharacters = 40;
    const QString start = TextCut::prefix(name, namedCharacters);
    // A prefix shorter than the name means something was cut, and just then the ellipsis is added.
    return start.size() < name.size() ? TextCut::ellipsized(start) : start;
}
