#pragma once

#include <QWidget>

// A rounded panel behind a group of controls of the template editor: a section card in
// the window colour with a faint outline, or a lightly tinted box (a text style, one
// margin). It draws only its background; the owner gives it a layout.
class TintedPanel final : public QWidget {
    Q_OBJECT
public:
    enum class Fill {
        window, // the window colour, outlined: a section card
        tint,   // the text colour at `strength`, no outline
    };

    TintedPanel(Fill fill, qreal radius, qreal strength = 0, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Fill m_fill;
    qreal m_radius;
    qreal m_strength;
};
