#include "platform/freedesktop/SessionBus.h"

#include <QFileInfo>

QString SessionBus::address()
{
    const QString named = qEnvironmentVariable(variable);
    if (!named.isEmpty())
        return named == QLatin1String(disabled) ? QString() : named;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return {};
    const QString socket = runtime + QStringLiteral("/bus");
    if (!QFileInfo::exists(socket))
        return {};
    // Bytes of a D-Bus address value other than these few are written %xx.
    return QStringLiteral("unix:path=") + QString::fromLatin1(socket.toUtf8().toPercentEncoding("/\\*", "~"));
}

void SessionBus::pinAddress()
{
    const QString found = address();
    qputenv(variable, found.isEmpty() ? QByteArray(disabled) : found.toUtf8());
}

std::optional<QDBusConnection> SessionBus::connection()
{
    const QString found = address();
    if (found.isEmpty())
        return std::nullopt;
    if (found == qEnvironmentVariable(variable))
        return QDBusConnection::sessionBus();
    // Only the runtime socket: connect to it by name, so that libdbus does not look
    // for the bus itself (it would start one when the socket is not its own).
    return QDBusConnection::connectToBus(found, QStringLiteral("vastel-session"));
}
