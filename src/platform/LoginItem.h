#pragma once

#include <QString>

#include <optional>

// Whether the program starts when the user logs in. On the Linux desktop this is an
// entry in the user's XDG autostart folder (freedesktop/XdgAutostartEntry); tests use
// fake/FakeLoginItem. Main thread only.
class LoginItem {
public:
    virtual ~LoginItem() = default;

    // Whether the desktop will start the program at the next login.
    virtual bool isEnabled() const = 0;
    // Registers or removes the login start. On failure the state is unchanged and the
    // reason, in the program's words, is given.
    virtual std::optional<QString> setEnabled(bool enabled) = 0;
};
