#pragma once

#include "settings/AppTheme.h"
#include "views/ChoiceTileRow.h"

// Three large buttons for the application's appearance, in the order system, light,
// dark. A click selects its theme and reports it (the owner stores it), also when the
// theme was selected already.
class ThemePicker final : public ChoiceTileRow {
    Q_OBJECT
public:
    static constexpr int buttonHeight = ChoiceTile::tileHeight;

    explicit ThemePicker(AppTheme selection, QWidget *parent = nullptr);

    AppTheme selection() const;
    void setSelection(AppTheme selection);
    QAbstractButton *button(AppTheme theme) const;

Q_SIGNALS:
    // A button was clicked, the already selected one included.
    void chosen(AppTheme theme);
};
