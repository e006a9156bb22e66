/*
 * Makes the column, the warning note and the caption that settings pages are put together from.
 * Each call returns a new object that belongs to the page or parent passed in.
 */
#include "settings/SettingsParts.h"

#include "views/PreferenceNote.h"
#include "views/SystemColor.h"

#include <QLabel>
#include <QVBoxLayout>

QVBoxLayout *SettingsParts::pageColumn(QWidget *page)
{
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(itemSpacing);
    column->setAlignment(Qt::AlignTop);
    return column;
}

PreferenceNote *SettingsParts::warningNote(const QString &text, QWidget *parent)
{
    auto *note = new PreferenceNote(text, parent);
    SystemColor::tint(note, QPalette::WindowText, SystemColor::orange);
    return note;
}

QLabel *SettingsParts::caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Plain text keeps a caption with markup characters in it from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(captionPixelSize);
    label->setFont(font);
    PreferenceNote::useSecondaryColour(label);
    return label;
}
