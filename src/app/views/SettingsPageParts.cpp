/*
 * Builds the small labels, lines and columns that settings pages are put together from, and sets
 * their texts later. Message lines start hidden and empty; showWarning() and showOutcome() fill
 * them and tie their visibility to the text. Colours go through SystemColor with a function or a
 * colour name instead of a fixed value. Pieces meant to span a PreferenceRow carry the
 * height-for-width flag, which PreferenceRow::addContent() reads once, at the moment a widget is
 * added.
 */
#include "views/SettingsPageParts.h"

#include "appearance/SymbolIcon.h"
#include "desktop/FocusFollowingScroll.h"
#include "views/PreferenceNote.h"
#include "views/PreferenceRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

QVBoxLayout *SettingsPageParts::pageColumn(QWidget *page, Qt::Alignment alignment)
{
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(itemSpacing);
    if (alignment)
        column->setAlignment(alignment);
    return column;
}

PreferenceNote *SettingsPageParts::warningNote(const QString &text, QWidget *parent)
{
    auto *note = new PreferenceNote(text, parent);
    // PreferenceNote's constructor has already asked for the secondary colour on this role, so the
    // warning tint has to come after it.
    SystemColor::tint(note, QPalette::WindowText, [](const QPalette &palette) { return SystemColor::warningText(palette); });
    return note;
}

QLabel *SettingsPageParts::caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(captionPixelSize);
    label->setFont(font);
    PreferenceNote::useSecondaryColour(label);
    return label;
}

QWidget *SettingsPageParts::headline(const QString &text, const QString &symbol, SystemColor::Name colour,
                                     QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    line->addWidget(tintedSymbol(symbol, 15, colour, holder));
    auto *title = new QLabel(text, holder);
    title->setTextFormat(Qt::PlainText);
    QFont headlineFont = title->font();
    headlineFont.setPixelSize(13);
    headlineFont.setWeight(QFont::DemiBold);
    title->setFont(headlineFont);
    SystemColor::tint(title, QPalette::WindowText, colour);
    line->addWidget(title);
    line->addStretch(1);
    return holder;
}

QLabel *SettingsPageParts::tintedSymbol(const QString &symbol, int edge, SystemColor::Name colour, QWidget *parent)
{
    auto *icon = new QLabel(parent);
    // The fixed size holds the symbol's place even when the theme has no such icon and the pixmap
    // is null.
    icon->setFixedSize(edge, edge);
    // A pixmap has its colour baked in, so the drawing is passed as a callback that reads the
    // label's palette and pixel ratio each time it runs.
    SystemColor::follow(icon, [icon, symbol, edge, colour] {
        icon->setPixmap(SymbolIcon::tinted(symbol, edge, SystemColor::color(colour, icon->palette()), icon->devicePixelRatioF()));
    });
    return icon;
}

QLabel *SettingsPageParts::warningLine(int pixelSize, QWidget *parent)
{
    auto *line = new QLabel(parent);
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    // Trades height for width from the start, so that a row gives it its whole width
    // although its text comes later.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    line->setSizePolicy(policy);
    QFont small = line->font();
    small.setPixelSize(pixelSize);
    line->setFont(small);
    SystemColor::tint(line, QPalette::WindowText, [](const QPalette &palette) { return SystemColor::warningText(palette); });
    // Hidden, it takes no room or spacing in its layout until showWarning() gives it a text.
    line->hide();
    return line;
}

void SettingsPageParts::showWarning(QLabel *line, const QString &text)
{
    line->setText(text);
    line->setVisible(!text.isEmpty());
}

QLabel *SettingsPageParts::outcomeLine(QWidget *parent)
{
    // A note: it takes the row's whole width from the start, though its text comes later.
    auto *line = new PreferenceNote(QString(), parent);
    line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->hide();
    return line;
}

void SettingsPageParts::showOutcome(QLabel *line, const QString &text, bool isError)
{
    // The colour is set on each call, since one line may show an error first and a success after
    // it.
    if (isError)
        SystemColor::tint(line, QPalette::WindowText, [](const QPalette &palette) { return SystemColor::warningText(palette); });
    else
        PreferenceNote::useSecondaryColour(line);
    line->setProperty("isError", isError);
    line->setText(text);
    line->setVisible(!text.isEmpty());
    // Last, because a line that is still hidden or has its old text has no final place to scroll
    // to.
    if (!text.isEmpty())
        FocusFollowingScroll::bringIntoSight(line);
}

void SettingsPageParts::fillRowWidth(QWidget *widget)
{
    QSizePolicy policy = widget->sizePolicy();
    // Only the flag changes; the widget keeps its other size policies. Call this before
    // PreferenceRow::addContent(), as a later change does not alter the alignment chosen there.
    policy.setHeightForWidth(true);
    widget->setSizePolicy(policy);
}

QHBoxLayout *SettingsPageParts::spanningLine(PreferenceRow *row, int spacing)
{
    auto *line = new QWidget(row);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    // The line is still empty here, so its layout cannot yet report height for width; without the
    // flag the row would hold it to its preferred width. The caller adds the controls afterwards.
    fillRowWidth(line);
    row->addContent(line);
    return layout;
}
