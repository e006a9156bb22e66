#pragma once

#include "platform/DesktopAppearance.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QTimer>

#include <optional>

// The desktop's colour-scheme preference from the freedesktop settings portal
// (org.freedesktop.portal.Settings, "org.freedesktop.appearance" "color-scheme": 1 dark,
// 2 light, 0 none), read without blocking at start and again whenever the portal's name
// gets an owner (a portal started after the program, or started again), and followed
// through SettingChanged (a subscription that fails is logged and tried again a few
// times, then the scheme last read stays).
// Without a session bus, or when no portal answers, the scheme stays unknown. Built
// with Qt 6.5 or later, Qt's own reading of the desktop (QStyleHints::colorScheme) comes
// first when it knows one.
class PortalDesktopAppearance final : public DesktopAppearance {
    Q_OBJECT
public:
    // On the session bus, if the session has one (a bus is never started for this).
    explicit PortalDesktopAppearance(QObject *parent = nullptr);
    // On the given bus (tests run a portal of their own).
    explicit PortalDesktopAppearance(const QDBusConnection &bus, QObject *parent = nullptr);

    Scheme scheme() const override;

private Q_SLOTS:
    void onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    PortalDesktopAppearance(std::optional<QDBusConnection> bus, QObject *parent);
    void follow();
    // Subscribes to SettingChanged; on failure says so and tries again later.
    bool subscribe();
    // `method` is "ReadOne" (version 2 of the portal) or "Read", which wraps the value
    // once more.
    void read(const QString &method);
    void setScheme(Scheme scheme);

    std::optional<QDBusConnection> m_bus;
    Scheme m_scheme = Scheme::unknown;
    quint64 m_changes = 0; // changes heard: a read answered after a change is stale
    bool m_subscribed = false;
    QDBusServiceWatcher *m_portalWatcher = nullptr;
    QTimer m_retry;
    int m_attempts = 0;
};
