/*
 * Asks the file manager over the session bus to select a file, and opens the containing folder if
 * there is no bus or the call fails. With a bus, reveal() returns as soon as the call is sent, so
 * a later fallback is not reported to the caller.
 */
#include "platform/freedesktop/FileManagerReveal.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcReveal, "app.vastel.clipboard.workspace")

FileManagerReveal::FileManagerReveal(std::function<bool(const QUrl &)> openFolder, QDBusConnection bus)
    : m_openFolder(std::move(openFolder))
    , m_bus(std::move(bus))
{
}

bool FileManagerReveal::reveal(const QString &filePath)
{
    const QFileInfo info(filePath);
    if (filePath.isEmpty() || !info.exists())
        return false;
    const QUrl file = QUrl::fromLocalFile(info.absoluteFilePath());
    const QUrl folder = QUrl::fromLocalFile(info.absolutePath());
    // The reply handler keeps its own copy, so it does not need this object to be alive.
    const std::function<bool(const QUrl &)> openFolder = m_openFolder;
    if (!m_bus.isConnected()) {
        qCInfo(lcReveal) << "no session bus: opening the folder";
        return openFolder && openFolder(folder);
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("ShowItems"));
    // Encoding keeps the URL plain: "a b.txt" is sent as "a%20b.txt". The empty string is the
    // startup id.
    call << QStringList{QString::fromUtf8(file.toEncoded())} << QString();
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, replyTimeout));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, openFolder, folder] {
        watcher->deleteLater();
        const QDBusPendingReply<> reply = *watcher;
        if (!reply.isError())
            return;
        qCInfo(lcReveal) << "the file manager did not take the request:" << reply.error().name();
        if (openFolder)
            openFolder(folder);
    });
    return true;
}
