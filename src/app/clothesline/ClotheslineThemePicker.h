#pragma once

#include "settings/ClotheslineTheme.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

class AppPreferences;
class ClotheslineThemePreview;

// The clothesline themes as a grid of tiles, three to a row, each a miniature of the
// shelf in that theme over its name. It keeps no choice of its own: the owner sets the
// selection from the preference and stores what `chosen` reports, so a click changes the
// open shelf at once. Main thread only.
class ClotheslineThemePicker final : public QWidget {
    Q_OBJECT
public:
    static constexpr int columns = 3;

    explicit ClotheslineThemePicker(ClotheslineTheme selection, QWidget *parent = nullptr);
    // A picker bound to the clothesline-theme preference both ways (the appearance
    // settings show one).
    static ClotheslineThemePicker *bound(AppPreferences &preferences, QWidget *parent);

    ClotheslineTheme selection() const { return m_selection; }
    void setSelection(ClotheslineTheme selection);
    QAbstractButton *tile(ClotheslineTheme theme) const;

Q_SIGNALS:
    // A tile was clicked, the selected one included.
    void chosen(ClotheslineTheme theme);

private:
    ClotheslineTheme m_selection;
    QList<QAbstractButton *> m_tiles;
};
