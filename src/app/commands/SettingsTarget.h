#pragma once

#include "commands/SettingsPage.h"

// The settings window, as the commands open it.
class SettingsTarget {
public:
    virtual ~SettingsTarget() = default;
    // Presents the window on the page it shows.
    virtual void showSettings() = 0;
    // Presents the window, then turns to `page` unless its editor is open.
    virtual void showSettingsPage(SettingsPage page) = 0;
};
