#pragma once

#include <QString>

// The settings window, as the commands open it.
class SettingsTarget {
public:
    // The page of the AI service and the prompt templates, named as its toolbar item.
    static inline const QString aiPage = QStringLiteral("ai");

    virtual ~SettingsTarget() = default;
    virtual void showSettings() = 0;
    // Opens the window on the page of that name; a window without pages just opens.
    virtual void showSettingsPage(const QString &page)
    {
        Q_UNUSED(page);
        showSettings();
    }
};
