#pragma once

#include <QAbstractButton>

class QPainter;

// An on/off switch in the small size of a settings list row: a pill-shaped track,
// filled in the accent colour while on, with a round knob at the side of its state.
// A checkable button: click or Space flips it, toggled() reports the new state, and
// its text (not drawn) is its accessible name. With the keyboard it draws a ring in the
// accent colour around the track, on or off, in the margin the widget keeps for it.
class ToggleSwitch final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int trackWidth = 32;
    static constexpr int trackHeight = 18;
    // Room around the track for the focus ring.
    static constexpr int focusMargin = 3;

    explicit ToggleSwitch(const QString &label, QWidget *parent = nullptr);

    QSize sizeHint() const override { return {trackWidth + 2 * focusMargin, trackHeight + 2 * focusMargin}; }

    // Draws a switch in `track` (a list's delegate draws its rows' switches so); the
    // focus ring lies up to `focusMargin` outside it.
    static void paint(QPainter &painter, const QRectF &track, const QPalette &colours, bool checked, bool enabled,
                      bool focused);

protected:
    void paintEvent(QPaintEvent *event) override;
};
