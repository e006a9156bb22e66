/*
 * Fills a tile row with one tile per ShelfMode and translates between the row's integer index and
 * the mode. The order of allCases is the only link between the two, so the tiles must be added in
 * that order.
 */
#include "settingswindow/ShelfModePicker.h"

#include "settings/Localization.h"
#include "shelf/ShelfModeGlyph.h"

ShelfModePicker::ShelfModePicker(ShelfMode selection, QWidget *parent)
    : ChoiceTileRow(parent)
{
    for (ShelfMode mode : allCases<ShelfMode>()) {
        const QString name = title(mode);
        ChoiceTile *tile = addTile(name, 28, [mode](QPainter &painter, const QRectF &box, const QColor &colour) {
            ShelfModeGlyph::draw(painter, mode, box, colour, 1.6);
        });
        tile->setAccessibleName(Localization::format("%@模式", name));
        tile->setToolTip(Localization::format("使用%@模式显示Vastel", name));
    }
    connect(this, &ChoiceTileRow::chosenIndex, this,
            [this](int index) { Q_EMIT chosen(allCases<ShelfMode>().value(index)); });
    setSelection(selection);
}

ShelfMode ShelfModePicker::selection() const
{
    // An index outside the list, such as -1, gives a default-constructed ShelfMode instead of
    // failing.
    return allCases<ShelfMode>().value(selectedIndex());
}

QAbstractButton *ShelfModePicker::button(ShelfMode mode) const
{
    return tile(int(allCases<ShelfMode>().indexOf(mode)));
}

void ShelfModePicker::setSelection(ShelfMode selection)
{
    setSelectedIndex(int(allCases<ShelfMode>().indexOf(selection)));
}
