#pragma once

#include "platform/FloatingPanel.h"

// Floating panels without a window manager: placing a panel does nothing, and the test
// says whether translucency is drawn (not, by default, as on the offscreen platform).
class FakeFloatingPanel final : public FloatingPanel {
public:
    void showOnAllDesktops(QWidget *) override {}
    bool translucencyAvailable() const override { return translucent; }
    void keepOver(QWidget *, const QWidget *) override {}

    bool translucent = false;
};
