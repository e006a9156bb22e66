#include "platform/freedesktop/PortalDesktopAppearance.h"

#include "platform/freedesktop/SessionBus.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QStyleHints>

#include <iterator>

Q_LOGGING_CATEGORY(lcAppearance, "app.vastel.clipboard.appearance")

namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
// When following the portal's changes is tried again after it failed, in milliseconds.
constexpr int retryDelays[] = {1000, 5000, 30000};

QVariant unwrapped(QVariant value)
{
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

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
    : PortalDesktopAppearance(SessionBus::connection(), parent)
{
}

PortalDesktopAppearance::PortalDesktopAppearance(const QDBusConnection &bus, QObject *parent)
    : PortalDesktopAppearance(std::optional<QDBusConnection>(bus), parent)
{
}

PortalDesktopAppearance::PortalDesktopAppearance(std::optional<QDBusConnection> bus, QObject *parent)
    : DesktopAppearance(parent)
    , m_bus(std::move(bus))
{
    m_retry.setSingleShot(true);
    // A switch made while not followed is read once following works.
    connect(&m_retry, &QTimer::timeout, this, [this] {
        if (subscribe())
            read(QStringLiteral("ReadOne"));
    });
    follow();
}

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
    // The portal may come after the program (a session whose portal starts late, or a
    // portal started again): it is read whenever its name gets an owner.
    m_portalWatcher = new QDBusServiceWatcher(service, *m_bus, QDBusServiceWatcher::WatchForRegistration, this);
    connect(m_portalWatcher, &QDBusServiceWatcher::serviceRegistered, this, [this] {
        qCInfo(lcAppearance) << "the settings portal appeared: reading the desktop's colour scheme";
        m_attempts = 0;
        if (subscribe())
            read(QStringLiteral("ReadOne"));
    });
    subscribe();
    read(QStringLiteral("ReadOne"));
}

bool PortalDesktopAppearance::subscribe()
{
    // QtDBus finds the slot's parameter types by their names, and a type has its name in
    // Qt's registry only once something has registered it: until then the connection
    // fails, and the program heard no switch unless some other D-Bus traffic (a reply
    // holding a variant, QDBUS_DEBUG's printing) had happened to register QDBusVariant
    // first.
    qRegisterMetaType<QDBusVariant>();
    // A subscription made holds for the portal's name whoever owns it, a portal started
    // later or again included; QtDBus refuses to make it twice.
    if (m_subscribed)
        return true;
    if (m_bus->connect(service, path, settingsInterface, QStringLiteral("SettingChanged"), QStringLiteral("ssv"), this,
                       SLOT(onSettingChanged(QString, QString, QDBusVariant)))) {
        m_subscribed = true;
        m_retry.stop();
        return true;
    }
    const QString reason = m_bus->lastError().isValid() ? m_bus->lastError().message() : QStringLiteral("refused");
    if (m_attempts >= int(std::size(retryDelays))) {
        qCWarning(lcAppearance).noquote() << "cannot follow the desktop's colour scheme (" + reason
                + "): it is read only at start";
        return false;
    }
    const int delay = retryDelays[m_attempts++];
    qCWarning(lcAppearance).noquote() << "cannot follow the desktop's colour scheme (" + reason + "); trying again in"
                                      << delay / 1000 << "s";
    m_retry.start(delay);
    return false;
}

void PortalDesktopAppearance::read(const QString &method)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, settingsInterface, method);
    call << appearanceGroup << colorSchemeKey;
    auto *watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(call), this);
    const quint64 changesBefore = m_changes;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, method, changesBefore] {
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
        // A change announced while the answer was on its way is newer than the answer.
        if (m_changes != changesBefore || reply.arguments().isEmpty())
            return;
        setScheme(schemeOf(reply.arguments().constFirst()));
    });
}

void PortalDesktopAppearance::onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    if (group != appearanceGroup || key != colorSchemeKey)
        return;
    ++m_changes;
    setScheme(schemeOf(value.variant()));
}

void PortalDesktopAppearance::setScheme(Scheme scheme)
{
    if (scheme == m_scheme)
        return;
    m_scheme = scheme;
    qCInfo(lcAppearance) << "desktop colour scheme:" << (scheme == Scheme::dark ? "dark" : scheme == Scheme::light ? "light" : "none");
    Q_EMIT schemeChanged();
}
