// The previews as the program draws them on X11: in the preview host, a second process
// (the real `vastel --preview-host`, named by VASTEL_BIN), embedded in this process's
// windows. Run under Xvfb with openbox by tests/e2e/preview_host_x11_test.sh; under the
// offscreen platform every test skips. With VASTEL_SCREENSHOT_DIR set, screenshots are
// saved there.
#include "PlatformTestSupport.h"
#include "RemoteLoadTrap.h"
#include "ScreenTestSupport.h"
#include "appearance/SystemColor.h"
#include "commands/CommandRouter.h"
#include "documents/MarkdownDocument.h"
#include "platform/x11/X11WindowEmbedding.h"
#include "preview/MarkdownPreview.h"
#include "preview/PreviewHostClient.h"
#include "preview/RemotePreviewSurface.h"
#include "settings/UserDefaults.h"
#include "store/AppPreferences.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QOpenGLContext>
#include <QPageLayout>
#include <QPageSize>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace {

const QString markdown = QStringLiteral("# 季度报告 Quarterly\n\n剪贴板里的 Markdown 表格：中文、日本語、한국어。\n\n"
                                        "| 项目 | 数量 | 备注 |\n|---|---|---|\n| 苹果 | 12 | 新鲜 |\n| 香蕉 | 7 | 进口 imported |\n");
// What the page paints: its text and its table's header, light and dark.
const QColor lightText(0x20, 0x26, 0x2e);
const QColor lightHeader(0xee, 0xf3, 0xf3);
const QColor darkText(0xe7, 0xed, 0xf0);
const QColor darkHeader(0x26, 0x32, 0x37);

// The page as the program renders the clip for its previews, in the default style.
QString page()
{
    UserDefaults defaults;
    return MarkdownDocument(markdown).html(AppPreferences(defaults).documentStyle(), true);
}

QByteArray mapsOf(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}

bool processExists(qint64 pid)
{
    return QFile::exists(QStringLiteral("/proc/%1").arg(pid));
}

void screenshot(const QString &name, QWidget *window)
{
    const QString dir = qEnvironmentVariable("VASTEL_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    onScreen(window).save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// The pointer and keyboard of a person, through the X server (xdotool).
void xdotool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    ASSERT_TRUE(tool.waitForFinished(10000)) << arguments.join(u' ').toStdString();
    ASSERT_EQ(tool.exitCode(), 0) << arguments.join(u' ').toStdString();
}

void clickAt(const QPoint &global)
{
    xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
             QStringLiteral("click"), QStringLiteral("1")});
}

// A window of one colour with a preview filling it.
struct PreviewWindow {
    explicit PreviewWindow(const QColor &background = QColor(214, 236, 220), bool dark = false)
    {
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, background);
        palette.setColor(QPalette::WindowText, dark ? Qt::white : Qt::black);
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        preview = new MarkdownPreview(&window);
        layout->addWidget(preview);
        // Room for the whole page: no scroll bar.
        window.resize(700, 560);
        QObject::connect(preview, &MarkdownPreview::loadFinished, &window, [this](bool ok) {
            ++loads;
            lastOk = ok;
        });
    }
    // Gives the preview `html` and waits for it to load.
    bool load(const QString &html)
    {
        const int before = loads;
        preview->setHtml(html);
        return waitUntil([&] { return loads > before; }, 30000) && lastOk;
    }
    // Whether `colour` covers at least `least` pixels of the window on the screen.
    bool shows(const QColor &colour, int least = 400)
    {
        return waitUntil([&] { return pixelsOf(onScreen(&window), colour, 6) >= least; }, 20000);
    }

    QWidget window;
    MarkdownPreview *preview = nullptr;
    int loads = 0;
    bool lastOk = false;
};

class PreviewHostX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        VASTEL_REQUIRE_X11();
        const QString program = qEnvironmentVariable("VASTEL_BIN");
        ASSERT_FALSE(program.isEmpty()) << "VASTEL_BIN names the program the host is started from";
        host = std::make_unique<PreviewHostClient>(embedding);
        host->setProgram(program);
        host->setIdleTimeout(300);
        MarkdownPreview::setEngine(host.get());
    }
    void TearDown() override
    {
        MarkdownPreview::setEngine(nullptr);
        host.reset();
    }

    X11WindowEmbedding embedding;
    std::unique_ptr<PreviewHostClient> host;
};

} // namespace

TEST_F(PreviewHostX11Test, DrawsTheTableAndCjkTextInTheHelperOnTheWindowsOwnBackground)
{
    const struct {
        const char *name;
        bool dark;
        QColor background, text, header;
    } cases[] = {
        {"light", false, QColor(214, 236, 220), lightText, lightHeader},
        {"dark", true, QColor(40, 44, 52), darkText, darkHeader},
    };
    for (const auto &c : cases) {
        PreviewWindow shown(c.background, c.dark);
        shown.window.show();
        ASSERT_TRUE(shown.load(page())) << c.name;
        EXPECT_EQ(shown.preview->isDark(), c.dark);
        EXPECT_TRUE(shown.shows(c.header)) << c.name << ": the table's header never appeared on the screen";
        EXPECT_TRUE(shown.shows(c.text, 50)) << c.name << ": the text never appeared";
        const QImage shot = onScreen(&shown.window);
        // The window's own colour where the page paints nothing.
        EXPECT_EQ(QColor(shot.pixel(shot.width() - 10, shot.height() - 10)).rgb(), c.background.rgb()) << c.name;
        screenshot(QStringLiteral("preview-host-%1").arg(QLatin1String(c.name)), &shown.window);

        // The engine runs in the helper: this process maps none of it, nor any OpenGL.
        const qint64 helper = host->processId();
        ASSERT_GT(helper, 0);
        EXPECT_TRUE(mapsOf(helper).contains("libQt6WebEngineCore"));
        const QByteArray own = mapsOf(QCoreApplication::applicationPid());
        EXPECT_FALSE(own.contains("libQt6WebEngineCore"));
        EXPECT_FALSE(own.contains("_dri.so") || own.contains("libLLVM"));
        EXPECT_EQ(QOpenGLContext::globalShareContext(), nullptr);
        EXPECT_FALSE(MarkdownPreview::engineLoaded());
    }
}

TEST_F(PreviewHostX11Test, KeysOverThePageStayWithTheProgramUntilThePageIsClicked)
{
    PreviewWindow shown;
    QList<int> keys;
    struct Recorder : QObject {
        QList<int> *keys;
        QWidget *window;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::KeyPress && watched->isWidgetType()
                && static_cast<QWidget *>(watched)->window() == window)
                keys->append(static_cast<QKeyEvent *>(event)->key());
            return false;
        }
    } recorder;
    recorder.keys = &keys;
    recorder.window = &shown.window;
    qApp->installEventFilter(&recorder);
    shown.window.show();
    shown.window.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &shown.window; }));
    ASSERT_TRUE(shown.load(page()));
    ASSERT_TRUE(shown.shows(lightHeader));

    // The pointer over the page: Escape still reaches the program's window.
    const QPoint middle = shown.preview->mapToGlobal(shown.preview->rect().center());
    xdotool({QStringLiteral("mousemove"), QString::number(middle.x()), QString::number(middle.y())});
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    EXPECT_TRUE(waitUntil([&] { return keys.contains(Qt::Key_Escape); })) << "the helper took the key";
    EXPECT_EQ(QApplication::activeWindow(), &shown.window);

    // A click into the page gives it the keyboard; Ctrl+A and Ctrl+C typed then select
    // and copy the page's text.
    QApplication::clipboard()->clear();
    clickAt(middle);
    auto *surface = shown.preview->findChild<RemotePreviewSurface *>();
    ASSERT_NE(surface, nullptr);
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == surface; })) << "the click gave the page no keyboard";
    EXPECT_EQ(QApplication::activeWindow(), &shown.window) << "the helper's window took the keyboard";
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")});
    EXPECT_TRUE(waitUntil([&] { return QApplication::clipboard()->text().contains(QStringLiteral("新鲜")); }, 10000))
        << QApplication::clipboard()->text().toStdString();

    // The Edit menu's Select All and Copy act on the page as well.
    QApplication::clipboard()->setText(QStringLiteral("something else"));
    ASSERT_TRUE(CommandRouter::canEdit(surface, AppCommand::copy));
    ASSERT_TRUE(CommandRouter::canEdit(surface, AppCommand::selectAll));
    QMetaObject::invokeMethod(surface, "selectAll");
    QMetaObject::invokeMethod(surface, "copy");
    EXPECT_TRUE(waitUntil([&] { return QApplication::clipboard()->text().contains(QStringLiteral("季度报告")); }, 10000));
    qApp->removeEventFilter(&recorder);
}

TEST_F(PreviewHostX11Test, ClickedLinksGoToTheDesktopAndNothingRemoteLoads)
{
    const RemoteLoadTrap trap;
    ASSERT_TRUE(trap.listening());
    const QString origin = trap.origin();
    PreviewWindow shown;
    QList<QUrl> opened;
    shown.preview->openExternally = [&](const QUrl &url) { opened << url; };
    shown.window.show();
    // Two links of 100 pixels each below the page's 24 pixels of padding.
    ASSERT_TRUE(shown.load(QStringLiteral("<html><head><style>body{margin:0}a{display:block;height:100px}</style>"
                                          "<link rel=\"stylesheet\" href=\"%1/style.css\"></head><body>"
                                          "<a href=\"https://example.org/a?b=1\">web</a><a href=\"file:///etc/passwd\">file</a>"
                                          "<img src=\"%1/image.png\"><iframe src=\"%1/frame\"></iframe>"
                                          "<script>document.body.style.background='red'</script></body></html>")
                                .arg(origin)));
    runEventLoopFor(500); // the page is on the screen
    clickAt(shown.preview->mapToGlobal(QPoint(60, 74)));
    EXPECT_TRUE(waitUntil([&] { return !opened.isEmpty(); }, 5000));
    clickAt(shown.preview->mapToGlobal(QPoint(60, 174)));
    runEventLoopFor(1000);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/a?b=1"))});
    EXPECT_EQ(trap.connections(), 0);
    EXPECT_EQ(pixelsOf(onScreen(&shown.window), Qt::red), 0) << "a script ran";
}

TEST_F(PreviewHostX11Test, PrintsPdfAndShowsPagesTooLargeForADataUrl)
{
    // A preview that is never shown prints, as the PDF export's does.
    MarkdownPreview printer;
    printer.setAttribute(Qt::WA_DontShowOnScreen);
    QByteArray pdf;
    bool printed = false;
    printer.printToPdf(page(), QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20)),
                       [&](const QByteArray &bytes) {
                           pdf = bytes;
                           printed = true;
                       });
    ASSERT_TRUE(waitUntil([&] { return printed; }, 30000));
    ASSERT_TRUE(pdf.startsWith("%PDF-")) << pdf.left(20).toStdString();
    // The text as a PDF reader finds it (poppler's pdftotext), Chinese included.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("page.pdf"));
    writeTestFile(path, pdf);
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    ASSERT_TRUE(reader.waitForFinished(30000));
    const QString text = QString::fromUtf8(reader.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("季度报告")) && text.contains(QStringLiteral("进口 imported"))) << text.toStdString();

    // An embedded picture makes the page larger than a data URL may be: it travels as a
    // private file, and shows.
    PreviewWindow shown;
    shown.window.show();
    const QString big = QStringLiteral("<html><head><style>body{}</style></head><body><img src=\"data:image/png;base64,")
        + QString(2200000, QLatin1Char('A'))
        + QStringLiteral("\"><div style=\"background:#2a7ab8;height:80px\">结尾</div></body></html>");
    ASSERT_TRUE(shown.load(big));
    EXPECT_TRUE(shown.shows(QColor(0x2a, 0x7a, 0xb8), 2000));
}

TEST_F(PreviewHostX11Test, TheHelperEndsAWhileAfterTheLastPreviewAndStartsAgainForTheNext)
{
    qint64 first = 0;
    {
        PreviewWindow shown;
        shown.window.show();
        ASSERT_TRUE(shown.load(page()));
        first = host->processId();
        ASSERT_GT(first, 0);
        // A second preview shares the helper.
        PreviewWindow other;
        other.window.show();
        ASSERT_TRUE(other.load(page()));
        EXPECT_EQ(host->processId(), first);
    }
    EXPECT_TRUE(waitUntil([&] { return host->processId() == 0 && !processExists(first); }, 15000))
        << "the helper outlived its previews";

    PreviewWindow again;
    again.window.show();
    ASSERT_TRUE(again.load(page()));
    EXPECT_TRUE(again.shows(lightHeader));
    EXPECT_GT(host->processId(), 0);
    EXPECT_NE(host->processId(), first);
}

TEST_F(PreviewHostX11Test, ClosingTheWindowLetsThePageGoAndShowingItBringsItBack)
{
    PreviewWindow shown;
    shown.window.show();
    ASSERT_TRUE(shown.load(page()));
    ASSERT_TRUE(shown.shows(lightHeader));
    const qint64 helper = host->processId();
    const int loads = shown.preview->loadCount();

    shown.window.close();
    EXPECT_TRUE(waitUntil([&] { return host->processId() == 0 && !processExists(helper); }, 15000))
        << "a closed window kept the helper";
    // A page given while the window is closed waits for it.
    shown.preview->setHtml(page().replace(QStringLiteral("苹果"), QStringLiteral("葡萄")));
    runEventLoopFor(500);
    EXPECT_EQ(host->processId(), 0);

    shown.window.show();
    EXPECT_TRUE(waitUntil([&] { return shown.loads > 1; }, 30000));
    EXPECT_TRUE(shown.shows(lightHeader)) << "the page did not come back";
    EXPECT_TRUE(shown.preview->lastHTML().contains(QStringLiteral("葡萄")));
    EXPECT_EQ(shown.preview->loadCount(), loads + 1);
}

TEST_F(PreviewHostX11Test, AHelperThatDiesEndsTheWaitingPrintAndTheNextPageStartsAnother)
{
    PreviewWindow shown;
    shown.window.show();
    ASSERT_TRUE(shown.load(page()));
    bool printed = false;
    QByteArray pdf("not yet");
    shown.preview->printToPdf(page().repeated(20), QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()),
                              [&](const QByteArray &bytes) {
                                  pdf = bytes;
                                  printed = true;
                              });
    const qint64 helper = host->processId();
    ASSERT_GT(helper, 0);
    ::kill(pid_t(helper), SIGKILL);
    ASSERT_TRUE(waitUntil([&] { return printed; }, 10000));
    EXPECT_TRUE(pdf.isEmpty());

    ASSERT_TRUE(shown.load(page().replace(QStringLiteral("苹果"), QStringLiteral("葡萄"))));
    EXPECT_TRUE(shown.shows(lightHeader));
    EXPECT_NE(host->processId(), helper);
}

TEST_F(PreviewHostX11Test, AHelperThatDiesUnderAShownPageIsReplacedAndThePageDrawnAgain)
{
    PreviewWindow shown;
    shown.window.show();
    ASSERT_TRUE(shown.load(page()));
    ASSERT_TRUE(shown.shows(lightHeader));
    // A second preview in a window that is hidden meanwhile: drawn again once shown.
    PreviewWindow hidden(QColor(230, 224, 240));
    hidden.window.show();
    ASSERT_TRUE(hidden.load(page()));
    hidden.window.hide();
    const int loads = shown.preview->loadCount();

    for (int death = 1; death <= 2; ++death) {
        const qint64 helper = host->processId();
        ASSERT_GT(helper, 0);
        ::kill(pid_t(helper), SIGKILL);
        // Nothing is given to the preview: the page on screen comes back by itself, in a
        // new helper, not as one flat colour.
        EXPECT_TRUE(waitUntil([&] { return host->processId() > 0 && host->processId() != helper; }, 10000))
            << "death " << death << ": no new helper";
        EXPECT_TRUE(shown.shows(lightHeader)) << "death " << death << ": the page was not drawn again";
        EXPECT_TRUE(shown.shows(lightText, 50)) << "death " << death;
        // The same page given again (the same clip clicked) loads nothing more.
        shown.preview->setHtml(page());
        EXPECT_EQ(shown.preview->loadCount(), loads) << "death " << death;
    }
    screenshot(QStringLiteral("preview-host-after-helper-died"), &shown.window);

    hidden.window.show();
    EXPECT_TRUE(waitUntil([&] { return pixelsOf(onScreen(&hidden.window), lightHeader, 6) >= 400; }, 20000))
        << "the hidden preview's page did not come back when it showed";
}

// The helper dies under a shown page again and again: three times the page comes back in
// a new helper, the fourth time within a minute the preview gives up and says why where
// the page was, instead of staying blank without a word.
TEST_F(PreviewHostX11Test, AHelperThatKeepsDyingLeavesWordsInPlaceOfThePage)
{
    PreviewWindow shown;
    shown.window.show();
    ASSERT_TRUE(shown.load(page()));
    ASSERT_TRUE(shown.shows(lightHeader));
    for (int death = 1; death <= 4; ++death) {
        const qint64 helper = host->processId();
        ASSERT_GT(helper, 0) << "death " << death;
        ::kill(pid_t(helper), SIGKILL);
        if (death < 4) {
            EXPECT_TRUE(waitUntil([&] { return host->processId() > 0 && host->processId() != helper; }, 10000))
                << "death " << death << ": no new helper";
            EXPECT_TRUE(shown.shows(lightHeader)) << "death " << death << ": the page was not drawn again";
            EXPECT_TRUE(shown.preview->notice().isEmpty()) << "death " << death;
        }
    }
    EXPECT_TRUE(waitUntil([&] { return !shown.preview->notice().isEmpty(); }, 10000)) << "no word after the fourth death";
    EXPECT_TRUE(shown.preview->notice().startsWith(QStringLiteral("预览组件接连意外退出")))
        << shown.preview->notice().toStdString();
    // The words are on the screen, not only in the widget, in the middle of the area.
    const QColor ink = SystemColor::secondaryText(shown.window.palette());
    const QRect middle(0, shown.window.height() / 3, shown.window.width(), shown.window.height() / 3);
    EXPECT_TRUE(waitUntil([&] { return pixelsOf(onScreen(&shown.window).copy(middle), ink, 24) > 30; }, 5000))
        << "the words are not drawn where the page was";
    screenshot(QStringLiteral("preview-host-gave-up"), &shown.window);

    // A new page tries again, in a new helper.
    ASSERT_TRUE(shown.load(page().replace(QStringLiteral("苹果"), QStringLiteral("葡萄"))));
    EXPECT_TRUE(shown.shows(lightHeader));
    EXPECT_TRUE(shown.preview->notice().isEmpty());
}
