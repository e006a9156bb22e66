// The shell's windows under a real X server and window manager: run by
// tests/e2e/shell_windows_test.sh under Xvfb with openbox. Under the offscreen platform
// every test skips. With VASTEL_SCREENSHOT_DIR set, screenshots are saved there.
#include "AboutView.h"
#include "LicenseWindow.h"
#include "TaskbarPresence.h"
#include "ToastController.h"
#include "ToastPanel.h"
#include "WindowPresenter.h"
#include "X11Support.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

#include "WaitUntil.h"

#include <cstdlib>
#include <memory>

namespace {
// The window the window manager reports as active (_NET_ACTIVE_WINDOW), or 0.
xcb_window_t activeWindow()
{
    // Asks the root window for one 32-bit value. A failed request gives a null reply and a missing
    // property one of length 0; both leave the result at 0.
    xcb_connection_t *c = X11Support::connection();
    const xcb_atom_t property = X11Support::atom(c, "_NET_ACTIVE_WINDOW");
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, X11Support::rootWindow(c), property, XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t window = 0;
    if (reply && xcb_get_property_value_length(reply) == 4)
        window = *static_cast<const xcb_window_t *>(xcb_get_property_value(reply));
    std::free(reply);
    return window;
}

// Returns 0 when the property is missing or not a single 32-bit value, so a result of 0 does not
// prove that the property is set.
quint32 cardinalProperty(QWidget *window, const char *name)
{
    xcb_connection_t *c = X11Support::connection();
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, xcb_window_t(window->winId()), X11Support::atom(c, name), XCB_ATOM_CARDINAL, 0, 1),
        nullptr);
    quint32 value = 0;
    if (reply && xcb_get_property_value_length(reply) == 4)
        value = *static_cast<const quint32 *>(xcb_get_property_value(reply));
    // xcb replies are allocated with malloc and belong to the caller; freeing a null reply does
    // nothing.
    std::free(reply);
    return value;
}

bool isFrontmost(QWidget *window)
{
    // Qt and the window manager each keep their own idea of the active window and may disagree for
    // a moment after a change, so both have to name this one.
    return QApplication::activeWindow() == window && activeWindow() == xcb_window_t(window->winId());
}

void screenshot(const QString &name, const QRect &area)
{
    const QString dir = qEnvironmentVariable("VASTEL_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    runEventLoopFor(300); // let the window manager draw its frame
    QDir().mkpath(dir);
    // Window 0 stands for the whole screen, so the picture includes the frame and whatever else is
    // drawn in that area.
    QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

class ShellWindowsX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp() keeps the test body from running, so the X11 calls in it are never
        // made on another platform.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display and the xcb platform";
    }
};
} // namespace

TEST_F(ShellWindowsX11Test, WindowsComeToTheFrontAndCloseWithoutEndingTheProgram)
{
    WindowPresenter presenter;
    std::unique_ptr<QWidget> about(AboutView::makeWindow(QStringLiteral("0.1.0")));
    QWidget history;
    history.setWindowTitle(QStringLiteral("history"));
    history.resize(600, 400);
    // Only the history window is registered by hand here; its closing is what the accessory check
    // at the end waits for.
    presenter.watchClosing(&history);

    WindowPresenter::centre(about.get());
    presenter.present(about.get());
    // The window manager activates windows in its own time, so the state is polled and not read
    // once. The ASSERT ends the test here, as the later steps need this window in front.
    ASSERT_TRUE(waitUntil([&] { return isFrontmost(about.get()); }));
    screenshot(QStringLiteral("about"), about->frameGeometry());

    presenter.present(&history);
    ASSERT_TRUE(waitUntil([&] { return isFrontmost(&history); }));
    EXPECT_TRUE(TaskbarPresence::isShown(&history));

    // Opening About again brings it in front of the other window.
    presenter.present(about.get());
    EXPECT_TRUE(waitUntil([&] { return isFrontmost(about.get()); }));

    // Closed and opened again: the same window, in front again.
    about->close();
    EXPECT_TRUE(waitUntil([&] { return !about->isVisible(); }));
    presenter.present(about.get());
    EXPECT_TRUE(waitUntil([&] { return isFrontmost(about.get()); }));

    // The history window closes: the program becomes an accessory and the About window
    // that is still open leaves the taskbar.
    history.close();
    EXPECT_TRUE(waitUntil([&] { return presenter.activationPolicy() == WindowPresenter::ActivationPolicy::accessory; }));
    EXPECT_TRUE(waitUntil([&] { return !TaskbarPresence::isShown(about.get()); }));
    about->close();
}

TEST_F(ShellWindowsX11Test, LicenceWindowOpensFromAboutAndComesBackToTheFront)
{
    WindowPresenter presenter;
    std::unique_ptr<QWidget> about(AboutView::makeWindow(QStringLiteral("0.1.0")));
    presenter.present(about.get());
    ASSERT_TRUE(waitUntil([&] { return isFrontmost(about.get()); }));

    // The button is found by its object name, so renaming it in the About window breaks this line.
    about->findChild<QPushButton *>(QStringLiteral("aboutLicenses"))->click();
    QWidget *licenses = LicenseWindow::window();
    ASSERT_TRUE(licenses);
    ASSERT_TRUE(waitUntil([&] { return isFrontmost(licenses); }));
    screenshot(QStringLiteral("licenses"), licenses->frameGeometry());

    presenter.present(about.get());
    ASSERT_TRUE(waitUntil([&] { return isFrontmost(about.get()); }));
    LicenseWindow::show();
    // Checks the pointer fetched earlier, so show() has to bring back the same window and not
    // build a second one.
    EXPECT_TRUE(waitUntil([&] { return isFrontmost(licenses); }));
    licenses->close();
    about->close();
}

TEST_F(ShellWindowsX11Test, ToastsTakeNoFocusAndShowOnEveryDesktop)
{
    WindowPresenter presenter;
    QWidget editor;
    editor.resize(500, 300);
    presenter.present(&editor);
    ASSERT_TRUE(waitUntil([&] { return isFrontmost(&editor); }));

    ToastController toasts;
    toasts.show(QStringLiteral("已转换，回到 Word 按 Ctrl+V 粘贴"), false);
    ToastPanel *panel = toasts.panel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(waitUntil([&] { return panel->isVisible(); }));
    // Losing focus would come late, if at all, so there is no event to wait for. The pause gives
    // the window manager time to move the focus before the check that the editor still has it.
    runEventLoopFor(300);
    EXPECT_TRUE(isFrontmost(&editor));
    // In the window manager standard, 0xffffffff as the desktop number means all desktops.
    EXPECT_EQ(cardinalProperty(panel, "_NET_WM_DESKTOP"), 0xffffffffu);
    screenshot(QStringLiteral("toast"), panel->frameGeometry().adjusted(-40, -40, 40, 40));

    // Three copies make the text long enough to wrap. Only the screenshot shows how it is laid
    // out; the check after it covers the focus alone.
    toasts.show(QStringLiteral("这个快捷键已被其他应用占用，请换一个组合。这是一条比较长的错误提示，用来检查换行和截断是否正常。")
                    .repeated(3),
                true);
    screenshot(QStringLiteral("toast-error"), toasts.panel()->frameGeometry().adjusted(-40, -40, 40, 40));
    EXPECT_TRUE(isFrontmost(&editor));
    editor.close();
}
