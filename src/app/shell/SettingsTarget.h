#pragma once

// The settings window, as the commands open it.
class SettingsTarget {
public:
    virtual ~SettingsTarget() = default;
    virtual void showSettings() = 0;
};
