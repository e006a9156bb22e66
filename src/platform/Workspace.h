#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// An application with a window on the desktop, as the capture and the shelf see it.
struct RunningApplication {
    // The application id: its desktop-file id where one matches ("org.gnome.TextEditor"),
    // else the lower-cased window class; compared exactly with ignored applications.
    QString id;
    // The name to show ("Text Editor"); the window class when no desktop entry matches.
    QString name;
    // The window that was active, to bring back later; 0 when there is none.
    quint32 window = 0;
    qint64 pid = 0;
};

// The desktop around the program: which application is in front, bringing a window
// back, opening links and files with their default applications, and showing a file in
// the file manager.
class Workspace {
public:
    virtual ~Workspace() = default;

    // The application of the active window; nothing when no window is active.
    virtual std::optional<RunningApplication> frontmostApplication() = 0;
    // Makes a window remembered earlier the active one again. False when it is gone.
    virtual bool activate(const RunningApplication &application) = 0;
    // Opens a web link or a file URL with the user's default application.
    virtual bool openURL(const QUrl &url) = 0;
    // Shows an existing file selected in the desktop's file manager (its folder opened
    // when no file manager takes the request). False, and nothing opened, when there is
    // no such file. Returns at once; the file manager answers in its own time.
    virtual bool revealFile(const QString &path) = 0;
};
