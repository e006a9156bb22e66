#include "views/PreferenceNote.h"

#include "appearance/SystemColor.h"

PreferenceNote::PreferenceNote(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeading | Qt::AlignTop);
    // Trades height for width from the start: QLabel says so only once it holds text,
    // and a row would keep a note made empty (its text set later) at its first width.
    // Its height is what it needs at the width it is given; a minimum of its preferred
    // height (measured at a narrower trial width) left pages taller than their items.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    QFont callout = font();
    callout.setPixelSize(calloutPixelSize);
    setFont(callout);
    useSecondaryColour(this);
}

void PreferenceNote::useSecondaryColour(QLabel *label)
{
    SystemColor::tint(label, QPalette::WindowText, &SystemColor::secondaryText);
}
