#pragma once

#include <QDBusConnection>
#include <QString>
#include <QUrl>

#include <functional>

// Shows a file selected in the desktop's file manager through the freedesktop
// org.freedesktop.FileManager1.ShowItems call on the session bus (Nautilus, Dolphin,
// Nemo, Caja, Thunar, ... answer it, and the bus starts them when needed). When nobody
// answers, or there is no session bus, the file's folder is opened instead. Only a file
// that exists is shown; its path goes as a file URL, never through a shell.
//
// Main thread; the call is asynchronous, so a slow or hung file manager never blocks
// the window that asked.
class FileManagerReveal {
public:
    static inline const QString service = QStringLiteral("org.freedesktop.FileManager1");
    static inline const QString path = QStringLiteral("/org/freedesktop/FileManager1");
    // How long the file manager has to answer before the folder is opened instead.
    static constexpr int replyTimeout = 5000;

    // `openFolder` opens a folder URL (the desktop's default handler in the program).
    explicit FileManagerReveal(std::function<bool(const QUrl &)> openFolder,
                               QDBusConnection bus = QDBusConnection::sessionBus());

    // False when the file does not exist; otherwise the request is under way.
    bool reveal(const QString &filePath);

private:
    std::function<bool(const QUrl &)> m_openFolder;
    QDBusConnection m_bus;
};
