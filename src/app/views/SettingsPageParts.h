#pragma once

#include "appearance/SystemColor.h"

#include <QString>

class PreferenceNote;
class PreferenceRow;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QWidget;

// Small pieces the settings pages share besides PreferenceRow and PreferenceNote.
class SettingsPageParts {
public:
    // Space between a page's items.
    static constexpr int itemSpacing = 24;
    // The caption size of tick labels and summaries, in pixels.
    static constexpr int captionPixelSize = 11;

    // The page's column: no margins (the window pads the page), items 24 apart, held at
    // `alignment` (Qt::AlignTop keeps the room a page does not fill below its items
    // instead of between them).
    static QVBoxLayout *pageColumn(QWidget *page, Qt::Alignment alignment = {});
    // A title in the headline font with its symbol, both in `colour`.
    static QWidget *headline(const QString &text, const QString &symbol, SystemColor::Name colour, QWidget *parent);
    // A symbol `edge` pixels square drawn in `colour` of the current appearance.
    static QLabel *tintedSymbol(const QString &symbol, int edge, SystemColor::Name colour, QWidget *parent);
    // A note drawn in the warning colour (a readable orange), for errors shown in place.
    static PreferenceNote *warningNote(const QString &text, QWidget *parent);
    // A caption-sized text in the secondary colour.
    static QLabel *caption(const QString &text, QWidget *parent);
    // A message in orange (a refused hot key, an application that cannot be added),
    // wrapped, hidden while empty; `pixelSize` is the callout's 12 or the caption's 11.
    static QLabel *warningLine(int pixelSize, QWidget *parent);
    // Shows `text` on a warning line, hiding it when the text is empty.
    static void showWarning(QLabel *line, const QString &text);
    // The outcome of an action shown under its control (a saved key, a test, a
    // connection): callout size, wrapped, selectable, hidden while empty.
    static QLabel *outcomeLine(QWidget *parent);
    // Shows `text` on an outcome line: orange for an error, else the secondary colour.
    static void showOutcome(QLabel *line, const QString &text, bool isError);
    // A line of controls added to the row's column and spanning its width (no margins,
    // `spacing` apart); its widget is the layout's parentWidget().
    static QHBoxLayout *spanningLine(PreferenceRow *row, int spacing);
    // Lets a control fill the width of a PreferenceRow's column instead of keeping
    // its preferred width (the row gives its whole width only to items that trade
    // height for width).
    static void fillRowWidth(QWidget *widget);
};
