#include "views/PreferenceNote.h"

PreferenceNote::PreferenceNote(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeading | Qt::AlignTop);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    QFont callout = font();
    callout.setPixelSize(calloutPixelSize);
    setFont(callout);
    useSecondaryColour(this);
}

void PreferenceNote::useSecondaryColour(QLabel *label)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    label->setPalette(palette);
}
