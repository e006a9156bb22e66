#pragma once

// Texts a window shows cut off: a label, a button or a recording shortcut row narrower
// than its text. The English interface is longer than the Chinese keys, and a fixed width
// chosen for Chinese cut it ("Press a new key combinat").

#include "shortcuts/ShortcutRecorder.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStringList>
#include <QToolButton>
#include <QWidget>

#include <algorithm>

inline QStringList cutTexts(const QWidget *root)
{
    QStringList cut;
    const auto widest = [](const QFontMetrics &metrics, const QString &text) {
        int width = 0;
        for (const QString &line : text.split(u'\n'))
            width = std::max(width, metrics.horizontalAdvance(line));
        return width;
    };
    for (const QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(root) || widget->width() <= 0)
            continue;
        if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            if (label->wordWrap() || label->text().isEmpty() || label->textFormat() == Qt::RichText
                || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
                continue;
            const int needed = widest(label->fontMetrics(), label->text()) + 2 * label->margin() + label->indent();
            if (needed > label->contentsRect().width() + 1)
                cut << QStringLiteral("label \"%1\" needs %2, has %3").arg(label->text()).arg(needed).arg(label->contentsRect().width());
        } else if (const auto *combo = qobject_cast<const QComboBox *>(widget)) {
            // A pop-up draws its choice without an ellipsis.
            if (combo->isEditable() || combo->currentText().isEmpty())
                continue;
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = false;
            option.currentText = combo->currentText();
            option.currentIcon = combo->itemIcon(combo->currentIndex());
            option.iconSize = combo->iconSize();
            const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
            const int icon = option.currentIcon.isNull() ? 0 : option.iconSize.width() + 4;
            // The ink, as the pop-up measures its entries: a full-width bracket at the end
            // has its room outside the glyph, and losing that room cuts nothing.
            const int needed = combo->fontMetrics().boundingRect(combo->currentText()).width() + icon + 2;
            if (needed > field.width() + 1)
                cut << QStringLiteral("pop-up \"%1\" needs %2, has %3").arg(combo->currentText()).arg(needed).arg(field.width());
        } else if (const auto *recorder = qobject_cast<const ShortcutRecorder *>(widget)) {
            if (recorder->sizeHint().width() > recorder->width())
                cut << QStringLiteral("recorder \"%1\" needs %2, has %3").arg(ShortcutRecorder::prompt()).arg(recorder->sizeHint().width()).arg(recorder->width());
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
            // Qt's own buttons; drawn ones (tiles, switches) fit their titles themselves.
            const bool qtButton = qobject_cast<const QPushButton *>(button) || qobject_cast<const QCheckBox *>(button)
                || qobject_cast<const QRadioButton *>(button) || qobject_cast<const QToolButton *>(button);
            if (!qtButton || button->text().isEmpty())
                continue;
            if (button->sizeHint().width() > button->width() + 1)
                cut << QStringLiteral("button \"%1\" needs %2, has %3").arg(button->text()).arg(button->sizeHint().width()).arg(button->width());
        }
    }
    return cut;
}

// Texts and buttons a user cannot see whole whatever they scroll: a word-wrapped label
// shorter than its lines at its width, or a control lying (partly) outside a parent
// that does not scroll (a small screen or a large font squeezed a pane below what its
// rows need, and the second row of its buttons was cut off).
inline QStringList unreachableTexts(const QWidget *root)
{
    QStringList cut;
    const auto named = [](const QWidget *widget) {
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            return label->text();
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            return button->text().isEmpty() ? button->objectName() : button->text();
        return widget->objectName();
    };
    for (const QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(root) || (!qobject_cast<const QLabel *>(widget) && !qobject_cast<const QAbstractButton *>(widget)))
            continue;
        if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            if (label->text().isEmpty() && label->pixmap().isNull())
                continue;
            if (label->wordWrap() && label->heightForWidth(label->width()) > label->height() + 1)
                cut << QStringLiteral("label \"%1\" needs %2 high, has %3").arg(label->text()).arg(label->heightForWidth(label->width())).arg(label->height());
        }
        QRect area = widget->rect();
        const QWidget *child = widget;
        for (const QWidget *parent = widget->parentWidget(); child != root && parent; child = parent, parent = parent->parentWidget()) {
            // What a scroll area holds is reached by scrolling.
            const auto *scrolling = qobject_cast<const QAbstractScrollArea *>(parent->parentWidget());
            if (scrolling && scrolling->viewport() == parent) {
                // Not sideways where the area has no bar for it.
                area.translate(child->pos());
                if (scrolling->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                    && (area.left() < 0 || area.right() >= parent->width() + scrolling->horizontalScrollBar()->value()))
                    cut << QStringLiteral("\"%1\" at %2 %3 wide lies beside %4 (%5 wide), which does not scroll sideways")
                               .arg(named(widget)).arg(area.x()).arg(area.width()).arg(scrolling->objectName()).arg(parent->width());
                break;
            }
            area.translate(child->pos());
            if (!parent->rect().contains(area)) {
                cut << QStringLiteral("\"%1\" at %2,%3 %4x%5 lies outside %6 (%7x%8)").arg(named(widget)).arg(area.x()).arg(area.y())
                        .arg(area.width()).arg(area.height()).arg(parent->objectName()).arg(parent->width()).arg(parent->height());
                break;
            }
        }
    }
    return cut;
}
