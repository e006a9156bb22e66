#include "exporttemplates/EditorFrame.h"

#include "appearance/SymbolIcon.h"
#include "appearance/VastelBrandStyle.h"
#include "settings/Localization.h"
#include "views/PreferenceNote.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

EditorFrame::Parts EditorFrame::build(QWidget *owner, const QString &title, const QString &saveTitle,
                                      SystemColor::Name errorColour)
{
    Parts parts;
    auto *outer = new QVBoxLayout(owner);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 16, 16, 16);
    auto *heading = new QLabel(title, owner);
    heading->setObjectName(QStringLiteral("editorTitle"));
    heading->setTextFormat(Qt::PlainText);
    QFont big = heading->font();
    big.setPixelSize(20);
    big.setWeight(QFont::DemiBold);
    heading->setFont(big);
    header->addWidget(heading);
    header->addStretch(1);
    parts.close = new QToolButton(owner);
    parts.close->setObjectName(QStringLiteral("closeEditorButton"));
    parts.close->setAutoRaise(true);
    parts.close->setIcon(SymbolIcon::icon(QStringLiteral("xmark")));
    parts.close->setIconSize(QSize(14, 14));
    parts.close->setToolTip(Localization::text("关闭"));
    parts.close->setAccessibleName(Localization::text("关闭"));
    header->addWidget(parts.close);
    outer->addLayout(header);
    outer->addWidget(divider(owner));

    parts.scroll = new QScrollArea(owner);
    parts.scroll->setObjectName(QStringLiteral("editorScroll"));
    parts.scroll->setFrameShape(QFrame::NoFrame);
    parts.scroll->setWidgetResizable(true);
    parts.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    parts.scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The form follows the control that has the keyboard; the area is no Tab stop.
    parts.scroll->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(parts.scroll, 1);
    parts.error = new QLabel(owner);
    parts.error->setObjectName(QStringLiteral("editorError"));
    parts.error->setTextFormat(Qt::PlainText);
    parts.error->setWordWrap(true);
    parts.error->setContentsMargins(20, 8, 20, 8);
    QFont callout = parts.error->font();
    callout.setPixelSize(PreferenceNote::calloutPixelSize);
    parts.error->setFont(callout);
    SystemColor::tint(parts.error, QPalette::WindowText, errorColour);
    parts.error->hide();
    outer->addWidget(parts.error);
    outer->addWidget(divider(owner));

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(18, 14, 18, 14);
    footer->setSpacing(8);
    parts.save = new QPushButton(saveTitle, owner);
    parts.save->setObjectName(QStringLiteral("saveButton"));
    footer->addWidget(parts.save);
    footer->addStretch(1);
    parts.cancel = new QPushButton(Localization::text("取消"), owner);
    parts.cancel->setObjectName(QStringLiteral("cancelButton"));
    footer->addWidget(parts.cancel);
    parts.saveAndUse = new QPushButton(Localization::text("保存并使用"), owner);
    parts.saveAndUse->setObjectName(QStringLiteral("saveAndUseButton"));
    VastelBrandStyle::makeProminent(parts.saveAndUse);
    footer->addWidget(parts.saveAndUse);
    for (QPushButton *button : {parts.save, parts.cancel, parts.saveAndUse}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    outer->addLayout(footer);
    return parts;
}

void EditorFrame::showError(QLabel *line, const QString &message)
{
    line->setText(message);
    line->setVisible(!message.isEmpty());
}

QFrame *EditorFrame::divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

QMessageBox *EditorFrame::askToSave(QWidget *owner, const std::function<void()> &save,
                                    const std::function<void()> &discard)
{
    auto *alert = new QMessageBox(owner);
    alert->setObjectName(QStringLiteral("unsavedChangesAlert"));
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
        if (button == keep && save)
            save();
        else if (button == drop && discard)
            discard();
    });
    alert->open();
    return alert;
}
