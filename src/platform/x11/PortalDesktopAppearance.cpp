/*
 * Learns whether the desktop prefers dark or light colours, from the settings portal on the
 * session bus and, from Qt 6.5 on, from Qt's style hints. Both constructors end in follow(), which
 * subscribes to changes and then sends an asynchronous read of the current value. The reply and
 * later change signals go through schemeOf() into setScheme(), which stores a differing value and
 * emits schemeChanged().
 */
#include "platform/x11/PortalDesktopAppearance.h"

#include "platform/x11/SessionBus.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QStyleHints>

Q_LOGGING_CATEGORY(lcAppearance, "app.vastel.clipboard.appearance")

namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

// ReadOne answers with one variant around the value and the older Read with two, while the
// signal's value arrives with its outer layer off, so layers are removed until a plain value is
// left.
QVariant unwrapped(QVariant value)
{
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

// A 1 inside two variants gives dark; a value that is no number, or a number other than 1 and 2,
// gives unknown.
DesktopAppearance::Scheme schemeOf(const QVariant &value)
{
    bool ok = false;
    const uint number = unwrapped(value).toUInt(&ok);
    if (!ok)
        return DesktopAppearance::Scheme::unknown;
    switch (number) {
    case 1: return DesktopAppearance::Scheme::dark;
    case 2: return DesktopAppearance::Scheme::light;
    default: return DesktopAppearance::Scheme::unknown;
    }
}

} // namespace

PortalDesktopAppearance::PortalDesktopAppearance(QObject *parent)
    : DesktopAppearance(parent)
    , m_bus(SessionBus::connection())
{
    follow();
}

PortalDesktopAppearance::PortalDesktopAppearance(const QDBusConnection &bus, QObject *parent)
    : DesktopAppearance(parent)
    , m_bus(bus)
{
    follow();
}

// Qt's hint is asked at the time of the call and outranks the portal: with the hint at Light and
// dark in m_scheme, the answer is light.
DesktopAppearance::Scheme PortalDesktopAppearance::scheme() const
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    if (qGuiApp) {
        switch (QGuiApplication::styleHints()->colorScheme()) {
        case Qt::ColorScheme::Dark: return Scheme::dark;
        case Qt::ColorScheme::Light: return Scheme::light;
        default: break;
        }
    }
#endif
    return m_scheme;
}

void PortalDesktopAppearance::follow()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    if (qGuiApp)
        connect(QGuiApplication::styleHints(), &QStyleHints::colorSchemeChanged, this, &DesktopAppearance::schemeChanged);
#endif
    if (!m_bus || !m_bus->isConnected()) {
        qCInfo(lcAppearance) << "no session bus: the desktop's colour scheme is not known";
        return;
    }
    // Subscribed before reading, so that a change between the two is not missed. The slot is
    // looked up by this signature at run time, so a new name or parameter list for
    // onSettingChanged() has to be repeated here.
    m_bus->connect(service, path, settingsInterface, QStringLiteral("SettingChanged"), this,
                   SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    read(QStringLiteral("ReadOne"));
}

void PortalDesktopAppearance::read(const QString &method)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, settingsInterface, method);
    call << appearanceGroup << colorSchemeKey;
    auto *watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, method] {
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        if (reply.type() == QDBusMessage::ErrorMessage) {
            // Portals before version 2 only know Read.
            if (method == QLatin1String("ReadOne") && reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod"))
                read(QStringLiteral("Read"));
            else
                qCInfo(lcAppearance).noquote() << "desktop colour scheme not available:" << reply.errorName();
            return;
        }
        // Once a signal has brought a value, the answer to the initial read must not overwrite it.
        if (m_changedMeanwhile || reply.arguments().isEmpty())
            return;
        setScheme(schemeOf(reply.arguments().constFirst()));
    });
}

void PortalDesktopAppearance::onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    if (group != appearanceGroup || key != colorSchemeKey)
        return;
    m_changedMeanwhile = true;
    setScheme(schemeOf(value.variant()));
}

void PortalDesktopAppearance::setScheme(Scheme scheme)
{
    if (scheme == m_scheme)
        return;
    // Stored before the signal goes out, so that a slot reading m_scheme through scheme() gets the
    // new value.
    m_scheme = scheme;
    qCInfo(lcAppearance) << "desktop colour scheme:" << (scheme == Scheme::dark ? "dark" : scheme == Scheme::light ? "light" : "none");
    Q_EMIT schemeChanged();
}
