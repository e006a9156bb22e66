#pragma once

#include <QWidget>

// The shelf's window: a frameless tool window that stays above ordinary windows, on
// every desktop, and takes the keyboard while it is up. With a compositing manager it
// is a frosted, see-through sheet with rounded lower corners; without one it is opaque
// and its corners are cut out.
class ShelfPanel final : public QWidget {
    Q_OBJECT
public:
    // `translucent`: whether the desktop draws translucent windows see-through.
    explicit ShelfPanel(bool translucent, QWidget *parent = nullptr);

    // Whether the panel is drawn see-through (a compositing manager runs).
    bool isTranslucent() const { return m_translucent; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool m_translucent = false;
};
