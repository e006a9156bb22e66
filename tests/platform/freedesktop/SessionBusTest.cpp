/*
 * Checks how the session bus address is chosen from the bus variable and XDG_RUNTIME_DIR, and how
 * that choice is then pinned in the environment. Each row of a table sets both variables through
 * ScopedVariable, compares the address, pins it and compares again. Pinning writes to the process
 * environment, so the scoped objects must live for the whole round and put the old values back
 * before the next.
 */
#include "platform/freedesktop/SessionBus.h"
#include "PlatformTestSupport.h"

#include <QLocalServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Sets an environment variable for the test's length (none: unset), then puts back what
// was there.
class ScopedVariable {
public:
    // The name is kept as a pointer and must outlive the object. The old value is taken in the
    // initializer list, before set() overwrites it.
    ScopedVariable(const char *name, const std::optional<QByteArray> &value)
        : m_name(name)
        , m_was(qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt)
    {
        set(value);
    }
    ~ScopedVariable() { set(m_was); }

private:
    void set(const std::optional<QByteArray> &value)
    {
        // An empty value is still a value: the variable is then set but empty, a case the table
        // keeps apart from unset.
        if (value)
            qputenv(m_name, *value);
        else
            qunsetenv(m_name);
    }
    const char *m_name;
    std::optional<QByteArray> m_was;
};

} // namespace

TEST(SessionBus, ASessionHasABusOnlyWhereItsAddressOrTheRuntimeSocketSaysSo)
{
    // When the expected address is built, "%" is replaced before the space; the other way round,
    // the %20 of a space would turn into %2520.
    QTemporaryDir withSocket(QDir::tempPath() + QStringLiteral("/run dir%XXXXXX"));
    QTemporaryDir empty;
    ASSERT_TRUE(withSocket.isValid() && empty.isValid());
    // systemd's user session listens there.
    QLocalServer bus;
    ASSERT_TRUE(bus.listen(withSocket.filePath(QStringLiteral("bus"))));
    // A space and a "%" in the folder's name are written %xx in the address.
    const QString escapedSocket = withSocket.filePath(QStringLiteral("bus"))
                                      .replace(QLatin1Char('%'), QStringLiteral("%25"))
                                      .replace(QLatin1Char(' '), QStringLiteral("%20"));
    const QByteArray named = "unix:path=/run/user/1000/bus,guid=0123";

    const struct {
        const char *what;
        std::optional<QByteArray> address;
        std::optional<QByteArray> runtime;
        QString expected; // empty: no bus
    } cases[] = {
        {"an address", named, empty.path().toUtf8(), QString::fromUtf8(named)},
        {"an address beside a socket", named, withSocket.path().toUtf8(), QString::fromUtf8(named)},
        {"the runtime socket", std::nullopt, withSocket.path().toUtf8(), QStringLiteral("unix:path=") + escapedSocket},
        {"an empty address and the socket", QByteArray(), withSocket.path().toUtf8(),
         QStringLiteral("unix:path=") + escapedSocket},
        {"nothing at the runtime folder", std::nullopt, empty.path().toUtf8(), QString()},
        {"no runtime folder", std::nullopt, std::nullopt, QString()},
        {"a bus marked unreachable", QByteArray(SessionBus::disabled), withSocket.path().toUtf8(), QString()},
    };
    for (const auto &c : cases) {
        const ScopedVariable address(SessionBus::variable, c.address);
        const ScopedVariable runtime("XDG_RUNTIME_DIR", c.runtime);
        EXPECT_EQ(SessionBus::address(), c.expected) << c.what;
        // Pinned for everything that connects later: the address, or one no library
        // starts a bus for.
        SessionBus::pinAddress();
        EXPECT_EQ(qEnvironmentVariable(SessionBus::variable),
                  c.expected.isEmpty() ? QString::fromLatin1(SessionBus::disabled) : c.expected)
            << c.what;
        // Asked again from the pinned value: the disabled mark must read back as no bus, not as an
        // address.
        EXPECT_EQ(SessionBus::address(), c.expected) << c.what << " (pinned)";
        if (c.expected.isEmpty()) {
            EXPECT_FALSE(SessionBus::connection().has_value()) << c.what;
        }
    }
}
