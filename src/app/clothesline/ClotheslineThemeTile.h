#pragma once

#include "settings/ClotheslineTheme.h"

#include <QAbstractButton>

class ClotheslineThemePreview;

// One tile of the theme picker: the theme's miniature, 62 high with rounded corners,
// over its name, with a check mark and the accent colour while it is the chosen theme.
// The whole rounded tile takes the click.
class ClotheslineThemeTile final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int previewHeight = 62;
    static constexpr int padding = 7;

    explicit ClotheslineThemeTile(ClotheslineTheme theme, QWidget *parent = nullptr);

    ClotheslineTheme theme() const { return m_theme; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &position) const override;

private:
    QFont titleFont() const;

    ClotheslineTheme m_theme;
};
