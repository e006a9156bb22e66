/*
 * Builds the shared shell of an editor and hands its working parts back as plain pointers; the
 * widgets belong to the owner and live as long as it does. The order of calls matters: build()
 * first, then the owner puts its form into the scroll area, then orderTabs() links the form into
 * the Tab order. showError() can be used at any time after build().
 */
#include "exporttemplates/EditorFrame.h"

#include "appearance/SymbolIcon.h"
#include "appearance/VastelBrandStyle.h"
#include "desktop/FocusFollowingScroll.h"
#include "settings/Localization.h"
#include "views/PreferenceNote.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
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
    // Sideways only where a large desktop font makes the form wider than the sheet: its
    // labels' start was cut off there, out of reach.
    parts.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    parts.scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The form follows the control that has the keyboard; the area is no Tab stop.
    parts.scroll->setFocusPolicy(Qt::NoFocus);
    FocusFollowingScroll::install(parts.scroll);
    // The only stretch in the column: the scroll area takes the spare height, while the header,
    // error line and footer keep theirs.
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
    // In a dialog a QPushButton is an auto-default button from the start, so Return in a field
    // could press one of these.
    for (QPushButton *button : {parts.save, parts.cancel, parts.saveAndUse}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    outer->addLayout(footer);
    return parts;
}

void EditorFrame::orderTabs(const Parts &parts)
{
    // Null until the owner has set its form, and then there is nothing to order.
    QWidget *form = parts.scroll ? parts.scroll->widget() : nullptr;
    if (!form)
        return;
    // The form's stops in their order, first to last.
    QList<QWidget *> stops;
    // The focus chain is a ring, so the walk ends on coming back to the form or on reaching a
    // widget outside it. The stops are gathered first because setTabOrder() rewrites the chain
    // being walked.
    for (QWidget *each = form->nextInFocusChain(); each != form && form->isAncestorOf(each);
         each = each->nextInFocusChain()) {
        // Widgets that take focus only by click, or not at all, are left out.
        if (each->focusPolicy() & Qt::TabFocus)
            stops.append(each);
    }
    QWidget *previous = parts.close;
    // Links neighbours pair by pair. With form fields A and B: close to A, A to B, B to save, save
    // to cancel, cancel to saveAndUse. A form without stops links close straight to save.
    for (QWidget *next : stops + QList<QWidget *>{parts.save, parts.cancel, parts.saveAndUse}) {
        if (previous && next)
            QWidget::setTabOrder(previous, next);
        previous = next;
    }
}

void EditorFrame::showError(QLabel *line, const QString &message)
{
    // An empty message both clears the old text and gives the line's height back to the form.
    line->setText(message);
    line->setVisible(!message.isEmpty());
}

QFrame *EditorFrame::divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    // A plain frame line is drawn in the foreground role's colour, so this follows the palette
    // instead of using the text colour.
    line->setForegroundRole(QPalette::Mid);
    return line;
}
