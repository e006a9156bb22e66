#pragma once

// Texts a window shows cut off: a label, a button or a recording shortcut row narrower
// than its text. The English interface is longer than the Chinese keys, and a fixed width
// chosen for Chinese cut it ("Press a new key combinat").

#include "shortcuts/ShortcutRecorder.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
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
