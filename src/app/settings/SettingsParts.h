#pragma once

#include <QString>

class PreferenceNote;
class QLabel;
class QVBoxLayout;
class QWidget;

// Small pieces the settings pages share beside PreferenceRow and PreferenceNote.
class SettingsParts {
public:
    // Items of a page are stacked this far apart.
    static constexpr int itemSpacing = 24;
    // The caption size of tick labels and summaries, in pixels.
    static constexpr int captionPixelSize = 11;

    // The page's column: items stacked 24 apart from the top, no margins of its own
    // (the settings view pads the page).
    static QVBoxLayout *pageColumn(QWidget *page);
    // A note drawn in the warning colour (orange), for errors shown in place.
    static PreferenceNote *warningNote(const QString &text, QWidget *parent);
    // A caption-sized text in the secondary colour.
    static QLabel *caption(const QString &text, QWidget *parent);
};
