#pragma once

#include "platform/Workspace.h"
#include "platform/freedesktop/DesktopEntries.h"

#include <memory>

class XcbConnection;

// The desktop through the window manager's EWMH hints over X11: the active window's
// application (_NET_ACTIVE_WINDOW, WM_CLASS, _NET_WM_PID and the matching desktop
// entry), activation by the _NET_ACTIVE_WINDOW request, opening through the desktop's
// default handlers, and showing files in the file manager.
class X11Workspace : public Workspace {
public:
    explicit X11Workspace(QStringList applicationFolders = DesktopEntries::defaultFolders());
    ~X11Workspace() override;

    std::optional<RunningApplication> frontmostApplication() override;
    bool activate(const RunningApplication &application) override;
    bool openURL(const QUrl &url) override;
    // Through the freedesktop file manager interface; see FileManagerReveal.
    bool revealFile(const QString &path) override;

private:
    XcbConnection *connection();

    std::unique_ptr<XcbConnection> m_x;
    DesktopEntries m_entries;
};
