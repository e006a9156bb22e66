#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// An installed application as the desktop describes it.
struct ApplicationEntry {
    QString id;             // "org.gnome.TextEditor"
    QString name;           // the name in the user's language
    QString startupWMClass;
    QString program;        // file name of the program it starts
    QString icon;           // a theme icon name, or an absolute file path
    bool noDisplay = false; // not to be offered in lists of applications
};

// The applications installed on this computer, for the names and icons shown beside
// clips and in the settings that name applications. The desktop's implementation is
// freedesktop/DesktopEntries; tests use fake/FakeApplicationEntries or real entries in a
// folder of their own.
class ApplicationEntries {
public:
    virtual ~ApplicationEntries() = default;

    // The entry whose displayed name is exactly `name`, else the one whose id is. Only
    // the entries already known are searched: the name never becomes part of a path.
    // Main thread only.
    virtual std::optional<ApplicationEntry> find(const QString &name) = 0;
    // A reading of every application entry afresh (an application installed meanwhile
    // appears), to run on any thread: it holds what it needs and may outlive this.
    virtual std::function<QList<ApplicationEntry>()> reading() const = 0;
};
