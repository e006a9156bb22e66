#pragma once

#include <Qt>

// Window flags for a window that keeps one size (a form, the About box): a title and a
// close button, and no minimise or maximise button, which window managers otherwise
// add to every window and dialog.
class FixedSizeWindow {
public:
    static Qt::WindowFlags flags(Qt::WindowType type);
};
