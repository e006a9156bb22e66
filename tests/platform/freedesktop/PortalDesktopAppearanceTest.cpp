// The desktop's colour scheme read from a settings portal on a private D-Bus session
// bus (a real dbus-daemon); the portal itself is played by this test.
#include "platform/freedesktop/PortalDesktopAppearance.h"
#include "PlatformTestSupport.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using Scheme = DesktopAppearance::Scheme;

// org.freedesktop.portal.Settings as GNOME's and KDE's portals serve it: version 2
// answers ReadOne with the value, version 1 only Read, with the value wrapped once more.
class FakePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    int version = 2;
    std::optional<uint> colorScheme; // none: the portal does not know the key

public Q_SLOTS:
    QDBusVariant ReadOne(const QString &group, const QString &key)
    {
        if (version < 2) {
            sendErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method"));
            return {};
        }
        return value(group, key);
    }
    QDBusVariant Read(const QString &group, const QString &key)
    {
        return QDBusVariant(QVariant::fromValue(value(group, key)));
    }

Q_SIGNALS:
    void SettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    QDBusVariant value(const QString &group, const QString &key)
    {
        if (group != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme") || !colorScheme) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("Requested setting not found"));
            return {};
        }
        return QDBusVariant(*colorScheme);
    }
};

// A session bus of the test's own.
class PrivateBus {
public:
    PrivateBus()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            return;
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (m_daemon.waitForStarted(5000) && m_daemon.waitForReadyRead(5000))
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        m_daemon.kill();
        m_daemon.waitForFinished(2000);
    }
    QString address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

class PortalDesktopAppearanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (bus.address().isEmpty())
            GTEST_SKIP() << "dbus-daemon is not available";
    }

    // The portal on a connection of its own, as a separate process would have it.
    void servePortal()
    {
        QDBusConnection service = connection(QStringLiteral("portal"));
        ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
        ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                           QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    }

    QDBusConnection connection(const QString &name)
    {
        names.append(name + QString::number(++connections));
        return QDBusConnection::connectToBus(bus.address(), names.last());
    }

    void TearDown() override
    {
        for (const QString &name : names)
            QDBusConnection::disconnectFromBus(name);
    }

    PrivateBus bus;
    FakePortal portal;
    QStringList names;
    int connections = 0;
};

} // namespace

TEST_F(PortalDesktopAppearanceTest, ReadsTheSchemeOfEitherPortalVersion)
{
    const struct {
        const char *name;
        bool portal;
        int version;
        std::optional<uint> stored;
        Scheme expected;
    } cases[] = {
        {"version 2, dark", true, 2, 1u, Scheme::dark},
        {"version 2, light", true, 2, 2u, Scheme::light},
        {"version 2, no preference", true, 2, 0u, Scheme::unknown},
        {"version 1, dark", true, 1, 1u, Scheme::dark},
        {"a portal without the setting", true, 2, std::nullopt, Scheme::unknown},
        {"no portal on the bus", false, 2, 1u, Scheme::unknown},
    };
    for (const auto &c : cases) {
        portal.version = c.version;
        portal.colorScheme = c.stored;
        if (c.portal)
            servePortal();
        PortalDesktopAppearance appearance(connection(QStringLiteral("client")));
        if (c.expected != Scheme::unknown)
            EXPECT_TRUE(waitUntil([&] { return appearance.scheme() == c.expected; }, 3000)) << c.name;
        else
            runEventLoopFor(200);
        EXPECT_EQ(appearance.scheme(), c.expected) << c.name;
        TearDown();
        names.clear();
    }
}

TEST_F(PortalDesktopAppearanceTest, FollowsTheDesktopWhenTheUserSwitches)
{
    portal.colorScheme = 2u;
    servePortal();
    PortalDesktopAppearance appearance(connection(QStringLiteral("client")));
    int changes = 0;
    QObject::connect(&appearance, &DesktopAppearance::schemeChanged, [&] { ++changes; });
    ASSERT_TRUE(waitUntil([&] { return appearance.scheme() == Scheme::light; }, 3000));

    Q_EMIT portal.SettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                                 QDBusVariant(1u));
    EXPECT_TRUE(waitUntil([&] { return appearance.scheme() == Scheme::dark; }, 3000));
    // Other settings change nothing.
    Q_EMIT portal.SettingChanged(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme"),
                                 QDBusVariant(QStringLiteral("default")));
    runEventLoopFor(200);
    EXPECT_EQ(appearance.scheme(), Scheme::dark);
    EXPECT_EQ(changes, 2);
}

// A portal that comes after the program (a session whose portal starts late, or one
// started again) is read when its name gets an owner, and followed from then on: the
// scheme was read once at start and stayed unknown.
TEST_F(PortalDesktopAppearanceTest, APortalThatComesLaterIsReadAndFollowed)
{
    PortalDesktopAppearance appearance(connection(QStringLiteral("client")));
    runEventLoopFor(200);
    EXPECT_EQ(appearance.scheme(), Scheme::unknown);

    portal.colorScheme = 1u;
    servePortal();
    EXPECT_TRUE(waitUntil([&] { return appearance.scheme() == Scheme::dark; }, 3000));
    Q_EMIT portal.SettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                                 QDBusVariant(2u));
    EXPECT_TRUE(waitUntil([&] { return appearance.scheme() == Scheme::light; }, 3000));

    // The portal goes and comes back with another scheme: read again.
    QDBusConnection::disconnectFromBus(names.last()); // the portal's
    names.removeLast();
    runEventLoopFor(200);
    portal.colorScheme = 1u;
    servePortal();
    EXPECT_TRUE(waitUntil([&] { return appearance.scheme() == Scheme::dark; }, 3000));
}

TEST(PortalDesktopAppearance, WithoutASessionBusTheSchemeIsUnknown)
{
    // Whatever session ran the tests, this one has no bus (neither an address nor the
    // runtime folder's socket); none is started for it.
    const char *const variables[] = {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"};
    QList<QByteArray> kept;
    for (const char *name : variables) {
        kept << qgetenv(name);
        qunsetenv(name);
    }
    {
        PortalDesktopAppearance appearance;
        runEventLoopFor(100);
        EXPECT_EQ(appearance.scheme(), Scheme::unknown);
    }
    for (int i = 0; i < 2; ++i) {
        if (!kept[i].isEmpty())
            qputenv(variables[i], kept[i]);
    }
}

#include "PortalDesktopAppearanceTest.moc"
