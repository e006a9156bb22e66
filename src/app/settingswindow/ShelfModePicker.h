#pragma once

#include "settings/ShelfMode.h"
#include "views/ChoiceTileRow.h"

// Three large buttons, one per shelf mode (clothesline, grid, list), each with the
// mode's glyph over its title; the appearance settings bind it to the shelf-mode
// preference. A click selects its mode and reports it, the selected one included.
class ShelfModePicker final : public ChoiceTileRow {
    Q_OBJECT
public:
    explicit ShelfModePicker(ShelfMode selection, QWidget *parent = nullptr);

    ShelfMode selection() const;
    void setSelection(ShelfMode selection);
    QAbstractButton *button(ShelfMode mode) const;

Q_SIGNALS:
    void chosen(ShelfMode mode);
};
