/*
 * Builds one checkable tile per listed theme and keeps the checks in step with a single stored
 * selection. A click passes through `setSelection` and then out as `chosen`; in a bound picker
 * that writes the preference, whose change signal comes back into `setSelection`. Outside changes
 * to the preference enter by the same way back.
 */
#include "clothesline/ClotheslineThemePicker.h"

#include "settings/EnumTitles.h"
#include "clothesline/ClotheslineThemeTile.h"
#include "store/AppPreferences.h"

#include <QGridLayout>

ClotheslineThemePicker::ClotheslineThemePicker(ClotheslineTheme selection, QWidget *parent)
    : QWidget(parent)
    , m_selection(selection)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    int index = 0;
    for (const auto &themeCase : EnumCases<ClotheslineTheme>::cases) {
        const ClotheslineTheme theme = themeCase.value;
        auto *tile = new ClotheslineThemeTile(theme, this);
        tile->setChecked(theme == selection);
        // The tile is checkable, so a click on the chosen one has already unchecked it when this
        // runs; `setSelection` checks it again.
        connect(tile, &QAbstractButton::clicked, this, [this, theme] {
            setSelection(theme);
            Q_EMIT chosen(theme);
        });
        // Fills row by row: with three columns, index 4 lands in row 1, column 1.
        grid->addWidget(tile, index / columns, index % columns);
        m_tiles.append(tile);
        ++index;
    }
    for (int column = 0; column < columns; ++column)
        grid->setColumnStretch(column, 1);
}

ClotheslineThemePicker *ClotheslineThemePicker::bound(AppPreferences &preferences, QWidget *parent)
{
    auto *picker = new ClotheslineThemePicker(preferences.clotheslineTheme(), parent);
    connect(picker, &ClotheslineThemePicker::chosen, &preferences,
            [&preferences](ClotheslineTheme theme) { preferences.setClotheslineTheme(theme); });
    // `setSelection` emits nothing, so the two connections cannot chase each other.
    connect(&preferences, &AppPreferences::clotheslineThemeChanged, picker,
            [picker](ClotheslineTheme theme) { picker->setSelection(theme); });
    return picker;
}

void ClotheslineThemePicker::setSelection(ClotheslineTheme selection)
{
    m_selection = selection;
    // The cast holds because the constructor appends nothing but ClotheslineThemeTile objects.
    for (QAbstractButton *tile : std::as_const(m_tiles))
        tile->setChecked(static_cast<ClotheslineThemeTile *>(tile)->theme() == selection);
}

QAbstractButton *ClotheslineThemePicker::tile(ClotheslineTheme theme) const
{
    for (QAbstractButton *tile : m_tiles) {
        if (static_cast<ClotheslineThemeTile *>(tile)->theme() == theme)
            return tile;
    }
    return nullptr;
}
