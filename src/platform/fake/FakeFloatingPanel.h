#pragma once

#include "platform/FloatingPanel.h"

#include <QHash>
#include <QList>

// Floating panels without a window manager: the test reads which panels were put on
// every desktop and which window is kept over which panel, and says whether translucency
// is drawn (not, by default, as on the offscreen platform).
class FakeFloatingPanel final : public FloatingPanel {
public:
    void showOnAllDesktops(QWidget *widget) override { m_everywhere.append(widget); }
    bool translucencyAvailable() const override { return translucent; }
    void keepOver(QWidget *window, const QWidget *panel) override
    {
        if (panel)
            m_keptOver.insert(window, panel);
        else
            m_keptOver.remove(window);
    }

    bool isOnAllDesktops(const QWidget *widget) const { return m_everywhere.contains(widget); }
    // The panel `window` is kept over; null when none.
    const QWidget *keptOver(QWidget *window) const { return m_keptOver.value(window); }

    bool translucent = false;

private:
    QList<const QWidget *> m_everywhere;
    QHash<QWidget *, const QWidget *> m_keptOver;
};
