// The shell's windows under a real X server and window manager: run by
// tests/e2e/shell_windows_test.sh under Xvfb with openbox. Under the offscreen platform
// every test skips. With VASTEL_SCREENSHOT_DIR set, screenshots are saved there.
#include "PlatformTestSupport.h"
#include "ScreenTestSupport.h"
#include "desktop/ToastController.h"
#include "desktop/ToastPanel.h"
#include "desktop/WindowPresenter.h"
#include "documents/ExportPage.h"
#include "platform/x11/X11FloatingPanel.h"
#include "platform/x11/X11Support.h"
#include "platform/x11/X11TaskbarPresence.h"
#include "preview/MarkdownPreview.h"
#include "settingswindow/AboutView.h"
#include "settingswindow/LicenseWindow.h"
#include "shortcuts/ShortcutControl.h"
#include "shortcuts/ShortcutSetting.h"
#include "views/PreferenceNote.h"
#include "views/PreferenceRow.h"
#include "views/ThemePicker.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QOpenGLContext>
#include <QPushButton>
#include <QVBoxLayout>
#include <QScreen>

#include <gtest/gtest.h>


#include <cstdlib>
#include <memory>

namespace {
// The window the window manager reports as active (_NET_ACTIVE_WINDOW), or 0.
xcb_window_t activeWindow()
{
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

quint32 cardinalProperty(QWidget *window, const char *name)
{
    xcb_connection_t *c = X11Support::connection();
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, xcb_window_t(window->winId()), X11Support::atom(c, name), XCB_ATOM_CARDINAL, 0, 1),
        nullptr);
    quint32 value = 0;
    if (reply && xcb_get_property_value_length(reply) == 4)
        value = *static_cast<const quint32 *>(xcb_get_property_value(reply));
    std::free(reply);
    return value;
}

bool isFrontmost(QWidget *window)
{
    return QApplication::activeWindow() == window && activeWindow() == xcb_window_t(window->winId());
}

void screenshot(const QString &name, const QRect &area)
{
    const QString dir = qEnvironmentVariable("VASTEL_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    runEventLoopFor(300); // let the window manager draw its frame
    QDir().mkpath(dir);
    QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

class ShellWindowsX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        VASTEL_REQUIRE_X11();
    }
};
} // namespace

TEST_F(ShellWindowsX11Test, WindowsComeToTheFrontAndCloseWithoutEndingTheProgram)
{
    X11TaskbarPresence taskbar;
    WindowPresenter presenter{taskbar};
    std::unique_ptr<QWidget> about(AboutView::makeWindow(QStringLiteral("0.1.0")));
    QWidget history;
    history.setWindowTitle(QStringLiteral("history"));
    history.resize(600, 400);
    presenter.watchClosing(&history);

    WindowPresenter::centre(about.get());
    presenter.present(about.get());
    ASSERT_TRUE(waitUntil([&] { return isFrontmost(about.get()); }));
    screenshot(QStringLiteral("about"), about->frameGeometry());

    presenter.present(&history);
    ASSERT_TRUE(waitUntil([&] { return isFrontmost(&history); }));
    EXPECT_TRUE(taskbar.isShown(&history));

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
    EXPECT_TRUE(waitUntil([&] { return !taskbar.isShown(about.get()); }));
    about->close();
}

TEST_F(ShellWindowsX11Test, LicenceWindowOpensFromAboutAndComesBackToTheFront)
{
    X11TaskbarPresence taskbar;
    WindowPresenter presenter{taskbar};
    std::unique_ptr<QWidget> about(AboutView::makeWindow(QStringLiteral("0.1.0")));
    presenter.present(about.get());
    ASSERT_TRUE(waitUntil([&] { return isFrontmost(about.get()); }));

    about->findChild<QPushButton *>(QStringLiteral("aboutLicenses"))->click();
    QWidget *licenses = LicenseWindow::window();
    ASSERT_TRUE(licenses);
    ASSERT_TRUE(waitUntil([&] { return isFrontmost(licenses); }));
    screenshot(QStringLiteral("licenses"), licenses->frameGeometry());

    presenter.present(about.get());
    ASSERT_TRUE(waitUntil([&] { return isFrontmost(about.get()); }));
    LicenseWindow::show();
    EXPECT_TRUE(waitUntil([&] { return isFrontmost(licenses); }));
    licenses->close();
    about->close();
}

TEST_F(ShellWindowsX11Test, ToastsTakeNoFocusAndShowOnEveryDesktop)
{
    X11TaskbarPresence taskbar;
    WindowPresenter presenter{taskbar};
    QWidget editor;
    editor.resize(500, 300);
    presenter.present(&editor);
    ASSERT_TRUE(waitUntil([&] { return isFrontmost(&editor); }));

    X11FloatingPanel floating;
    ToastController toasts{floating};
    toasts.show(QStringLiteral("已转换，回到 Word 按 Ctrl+V 粘贴"), false);
    ToastPanel *panel = toasts.panel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(waitUntil([&] { return panel->isVisible(); }));
    runEventLoopFor(300);
    EXPECT_TRUE(isFrontmost(&editor));
    EXPECT_EQ(cardinalProperty(panel, "_NET_WM_DESKTOP"), 0xffffffffu);
    screenshot(QStringLiteral("toast"), panel->frameGeometry().adjusted(-40, -40, 40, 40));

    toasts.show(QStringLiteral("这个快捷键已被其他应用占用，请换一个组合。这是一条比较长的错误提示，用来检查换行和截断是否正常。")
                    .repeated(3),
                true);
    screenshot(QStringLiteral("toast-error"), toasts.panel()->frameGeometry().adjusted(-40, -40, 40, 40));
    EXPECT_TRUE(isFrontmost(&editor));
    editor.close();
}

namespace {
const char *const previewPage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>"
    "body{font-family:sans-serif;font-size:15px;line-height:1.6;color:#1f2a30;margin:0;background:transparent}"
    "h1{font-size:24px;color:#17424a}table{border-collapse:collapse;margin:12px 0}"
    "th,td{border:1px solid #9fb3b8;padding:4px 10px}th{background:#e8f0f2}"
    "@media(prefers-color-scheme:dark){body{color:#e7edf0}h1,h2,h3,h4,h5,h6{color:#d4e7e8}"
    "pre,code,th{background:#263237}pre,th,td{border-color:#48585e}}"
    "</style></head><body><h1>季度报告 Quarterly</h1><p>剪贴板里的 Markdown 表格：中文、日本語、한국어。</p>"
    "<table><thead><tr><th>项目</th><th>数量</th><th>备注</th></tr></thead><tbody>"
    "<tr><td>苹果</td><td>12</td><td>新鲜</td></tr><tr><td>香蕉</td><td>7</td><td>进口 imported</td></tr>"
    "</tbody></table><script>document.body.style.background='red'</script></body></html>";

} // namespace

TEST_F(ShellWindowsX11Test, PreviewDrawsTheTableAndCjkTextOnTheWindowsOwnBackground)
{
    // This program, like vastel, does not link the web engine: a preview made but not
    // yet given a page maps none of it, and the first page loads it.
    const auto mapped = [](const char *library) {
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
    };
    {
        MarkdownPreview unused;
        unused.resize(200, 100);
        runEventLoopFor(100);
    }
    EXPECT_FALSE(MarkdownPreview::engineLoaded());
    EXPECT_FALSE(mapped("libQt6WebEngineCore"));
    // Nor any OpenGL driver: the context the engine shares with the widgets is made
    // when the engine is loaded, so that the engine finds it and says nothing.
    EXPECT_FALSE(mapped("_dri.so"));
    EXPECT_EQ(QOpenGLContext::globalShareContext(), nullptr);
    static QStringList messages;
    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
        messages.append(text);
    });
    for (bool dark : {false, true}) {
        QWidget window;
        QPalette palette = window.palette();
        const QColor background = dark ? QColor(40, 44, 52) : QColor(214, 236, 220);
        palette.setColor(QPalette::Window, background);
        palette.setColor(QPalette::WindowText, dark ? Qt::white : Qt::black);
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        auto *preview = new MarkdownPreview(&window);
        preview->setGeometry(0, 0, 560, 360);
        window.resize(560, 360);
        bool loaded = false;
        QObject::connect(preview, &MarkdownPreview::loadFinished, &window, [&] { loaded = true; });
        preview->setHtml(QString::fromUtf8(previewPage));
        EXPECT_EQ(preview->isDark(), dark);
        window.show();
        ASSERT_TRUE(waitUntil([&] { return loaded; }, 20000));
        EXPECT_TRUE(MarkdownPreview::engineLoaded());
        EXPECT_TRUE(mapped("libQt6WebEngineCore"));
        if (!dark) {
            qInstallMessageHandler(previous);
            EXPECT_NE(QOpenGLContext::globalShareContext(), nullptr);
            EXPECT_TRUE(messages.filter(QStringLiteral("AA_ShareOpenGLContexts")).isEmpty())
                << messages.join(u'\n').toStdString();
        }
        // The heading's colour on the screen: the page is drawn.
        const QColor heading = dark ? QColor(0xd4, 0xe7, 0xe8) : QColor(0x17, 0x42, 0x4a);
        EXPECT_TRUE(waitUntil([&] { return pixelsOf(onScreen(&window), heading, 8) > 50; }, 20000))
            << "the page's heading never appeared on the screen";
        const QRect frame(window.mapToGlobal(QPoint(0, 0)), window.size());
        screenshot(dark ? QStringLiteral("preview-dark") : QStringLiteral("preview-light"), frame);

        // The window's own colour shows where the page paints nothing (the script that
        // would paint it red never ran).
        const QImage shot = onScreen(&window);
        EXPECT_EQ(QColor(shot.pixel(frame.width() - 10, frame.height() - 10)).rgb(), background.rgb());
        EXPECT_EQ(pixelsOf(shot, Qt::red), 0);

        // The window takes another colour of the same scheme: the page follows.
        const QColor next = dark ? QColor(52, 40, 44) : QColor(236, 226, 214);
        palette.setColor(QPalette::Window, next);
        window.setPalette(palette);
        EXPECT_TRUE(waitUntil(
            [&] { return QColor(onScreen(&window).pixel(frame.width() - 10, frame.height() - 10)) == next; }, 10000))
            << "the page kept the window's former colour";
        window.close();
    }
}

TEST_F(ShellWindowsX11Test, PagesWithABackgroundOfTheirOwnShowWithoutAResize)
{
    // Pages that cover the whole view with their own colour once loaded: the engine
    // then stopped showing them until the view was resized.
    const QString svg = QStringLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"600\" height=\"300\">"
        "<rect width=\"600\" height=\"300\" fill=\"#2a7ab8\"/><circle cx=\"300\" cy=\"150\" r=\"90\" fill=\"#e0602a\"/></svg>");
    const struct {
        const char *name;
        QString page;
        QList<QColor> colours; // each covers a good part of the view
        bool coloursTheRoot;   // the first colour is the page's root's own
    } cases[] = {
        {"SVG preview",
         ExportPage::svgPreviewPage(svg),
         {QColor(0xf1, 0xf3, 0xf5), QColor(0x2a, 0x7a, 0xb8), QColor(0xe0, 0x60, 0x2a)},
         true},
        {"a template's page colour",
         QStringLiteral("<html><head><style>body{margin:2cm;background:#fdf0d5;color:#20262e}</style></head>"
                        "<body><p>页面颜色 Page colour</p></body></html>"),
         {QColor(0xfd, 0xf0, 0xd5)},
         false},
    };
    for (bool dark : {false, true}) {
        for (const auto &c : cases) {
            QWidget window;
            QPalette palette = window.palette();
            palette.setColor(QPalette::Window, dark ? QColor(40, 44, 52) : QColor(236, 236, 236));
            window.setPalette(palette);
            auto *layout = new QVBoxLayout(&window);
            layout->setContentsMargins(0, 0, 0, 0);
            // Given its page before it is shown or laid out, as the preview windows do.
            auto *preview = new MarkdownPreview(&window);
            preview->setHtml(c.page);
            layout->addWidget(preview);
            window.resize(700, 480);
            window.show();
            const auto shows = [&](const QImage &picture) {
                for (const QColor &colour : c.colours) {
                    if (pixelsOf(picture, colour) < picture.width() * picture.height() / 20)
                        return false;
                }
                return true;
            };
            QImage shot;
            EXPECT_TRUE(waitUntil([&] { return shows(shot = onScreen(&window)); }, 20000))
                << c.name << (dark ? " (dark)" : " (light)") << ": the page never appeared on the screen";
            // The page's colour reaches the corners, as the page would have it (in the
            // dark scheme the root holds the surroundings' colour unless the page colours
            // it, and a body's colour stays within the body).
            if (!dark || c.coloursTheRoot) {
                EXPECT_EQ(QColor(shot.pixel(2, 2)).name(), c.colours.first().name()) << c.name;
            }
            screenshot(QStringLiteral("preview-own-background-%1-%2")
                           .arg(&c - cases)
                           .arg(dark ? QStringLiteral("dark") : QStringLiteral("light")),
                       QRect(window.mapToGlobal(QPoint(0, 0)), window.size()));
            window.close();
        }
    }
}

TEST_F(ShellWindowsX11Test, SettingsPiecesLayOutTogether)
{
    QWidget page;
    auto *layout = new QVBoxLayout(&page);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(24);
    auto *appearance = new PreferenceRow(QStringLiteral("外观"));
    appearance->addContent(new ThemePicker(AppTheme::dark));
    layout->addWidget(appearance);
    auto *convert = new PreferenceRow(QStringLiteral("Word 转换"));
    auto *setting = new ShortcutSetting(QStringLiteral("转换剪贴板"), {13, 0x1c0000, QStringLiteral("W")},
                                        [](const KeyboardShortcut &) { return true; });
    convert->addContent(setting);
    convert->addContent(new PreferenceNote(
        QStringLiteral("在任何应用中复制 Markdown 后按下快捷键，剪贴板会变成带格式的文本，回到 Word 直接粘贴。")));
    layout->addWidget(convert);
    auto *recording = new PreferenceRow(QStringLiteral("晾衣架"));
    auto *shelf = new ShortcutSetting(QStringLiteral("显示晾衣架"), {49, 0xc0000, QStringLiteral(" ")},
                                      [](const KeyboardShortcut &) { return true; });
    recording->addContent(shelf);
    layout->addWidget(recording);
    layout->addStretch(1);
    page.resize(560, 330);
    page.show();
    shelf->control()->button()->click();
    EXPECT_TRUE(waitUntil([&] { return shelf->control()->recorder()->hasFocus(); }));
    screenshot(QStringLiteral("settings-pieces"), page.frameGeometry());
}
