/*
 * Runs X11Workspace against live windows: each test but the last writes desktop entries into a
 * folder of its own under the test home, hands that folder to the workspace, then opens xmessage
 * windows and waits for the frontmost application to follow. An entry is matched to a window
 * through its StartupWMClass, which equals the instance name the window is started with. The last
 * test needs neither window nor display and checks only refused links.
 */
#include "TestEnvironment.h"
#include "PlatformTestSupport.h"
#include "platform/x11/X11Workspace.h"

#include <QDir>
#include <QFile>

// The frontmost application and re-activation under a real window manager (openbox),
// with xmessage windows as the other programs.
namespace {

// The window lasts as long as the object, so a test's scopes decide which windows are open.
class XmessageWindow {
public:
    explicit XmessageWindow(const QString &instance)
    {
        // `-name` sets the instance part of WM_CLASS, leaving the class as Xmessage; the last
        // argument is the message shown.
        m_process.start(QStringLiteral("xmessage"), {QStringLiteral("-name"), instance, instance});
        m_process.waitForStarted(5000);
    }
    ~XmessageWindow()
    {
        // Waiting after the kill reaps the process before QProcess is destroyed.
        m_process.kill();
        m_process.waitForFinished(2000);
    }

private:
    QProcess m_process;
};

// Polls, since the window manager maps and focuses a new window some time after its process
// starts; false if `id` never comes to the front in time.
bool frontmostIs(X11Workspace &workspace, const QString &id)
{
    return waitUntil([&] {
        const auto front = workspace.frontmostApplication();
        return front && front->id == id;
    });
}

} // namespace

TEST(X11Workspace, FrontmostApplicationFromWindowAndDesktopEntry)
{
    VASTEL_REQUIRE_X11();
    const QString folder = TestEnvironment::home() + QStringLiteral("/workspace-apps");
    QDir().mkpath(folder);
    QFile entry(folder + QStringLiteral("/org.example.Notes.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Notes\nExec=notes\nStartupWMClass=notes\n");
    // Flushes the buffered entry to disk before the workspace is given the folder.
    entry.close();

    X11Workspace workspace({folder});
    {
        XmessageWindow notes(QStringLiteral("notes"));
        ASSERT_TRUE(frontmostIs(workspace, QStringLiteral("org.example.Notes")));
        const auto front = workspace.frontmostApplication();
        EXPECT_EQ(front->name, QStringLiteral("Notes"));
        EXPECT_NE(front->window, 0u);
    }
    // No desktop entry: the lower-cased window class, and the class as the name.
    XmessageWindow other(QStringLiteral("scratch"));
    ASSERT_TRUE(frontmostIs(workspace, QStringLiteral("xmessage")));
    EXPECT_EQ(workspace.frontmostApplication()->name, QStringLiteral("Xmessage"));
}

TEST(X11Workspace, RememberedWindowIsActivatedAgain)
{
    VASTEL_REQUIRE_X11();
    const QString folder = TestEnvironment::home() + QStringLiteral("/workspace-apps2");
    QDir().mkpath(folder);
    for (const char *name : {"first", "second"}) {
        QFile entry(folder + QStringLiteral("/org.example.%1.desktop").arg(QLatin1String(name)));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write(QByteArray("[Desktop Entry]\nName=") + name + "\nStartupWMClass=" + name + "\n");
    }
    X11Workspace workspace({folder});
    XmessageWindow first(QStringLiteral("first"));
    ASSERT_TRUE(frontmostIs(workspace, QStringLiteral("org.example.first")));
    // Copied while the first window is still in front; afterwards the second takes its place.
    const RunningApplication remembered = *workspace.frontmostApplication();

    XmessageWindow second(QStringLiteral("second"));
    ASSERT_TRUE(frontmostIs(workspace, QStringLiteral("org.example.second")));
    EXPECT_TRUE(workspace.activate(remembered));
    EXPECT_TRUE(frontmostIs(workspace, QStringLiteral("org.example.first")));

    // Still carries the id of a running program, so the window alone makes activation fail.
    RunningApplication gone = remembered;
    gone.window = 0x7ffffff0; // no such window
    EXPECT_FALSE(workspace.activate(gone));
}

TEST(X11Workspace, OpensOnlyWebMailAndFileLinks)
{
    X11Workspace workspace(QStringList{});
    EXPECT_FALSE(workspace.openURL(QUrl(QStringLiteral("javascript:alert(1)"))));
    EXPECT_FALSE(workspace.openURL(QUrl(QStringLiteral("smb://host/share"))));
}
