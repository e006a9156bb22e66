/*
 * Checks how a preview rewrites, loads, shows and prints HTML, with a real web engine behind most
 * tests. The engine answers through signals and callbacks, so the helpers turn these into waits:
 * loadAndWait() first brings a page up, then evaluate() reads its state back, and click() uses
 * evaluate() to find where an element lies. The page rewriting and the load count are tested
 * without waiting for the engine. Printing is judged by the pixels of the finished PDF, for which
 * the pdftoppm program must be installed.
 */
#include "PlatformTestSupport.h"
#include "RemoteLoadTrap.h"
#include "preview/MarkdownPreview.h"

#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPageSize>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWebEngineScript>

#include <gtest/gtest.h>


namespace {
// Holds both a body rule and a dark media rule, the two things page preparation rewrites, so the
// light and dark looks yield different prepared pages.
const QString previewPage = QStringLiteral(
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>body{margin:0}"
    "@media(prefers-color-scheme:dark){body{color:#e7edf0}}</style></head>"
    "<body><p id=\"p\">你好</p></body></html>");

// Runs `script` in the application's own JavaScript world (which works while the
// page's JavaScript is off) and returns its result.
QVariant evaluate(MarkdownPreview &preview, const QString &script)
{
    QVariant result;
    bool done = false;
    preview.page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    // If no answer comes, this check fails and an invalid QVariant is returned. A caller that
    // expects QVariant() therefore still fails on a timeout and cannot mistake it for a null
    // result.
    EXPECT_TRUE(waitUntil([&] { return done; }, 10000)) << script.toStdString();
    return result;
}

// Clicks the element with `id` as the user would, with the mouse.
void click(MarkdownPreview &preview, const char *id)
{
    // Asks the page for the middle of the element: a box at x 10 with width 40 gives 30. These
    // viewport coordinates serve directly as widget coordinates, which holds while the page is not
    // zoomed.
    const QVariantList box = evaluate(preview, QStringLiteral("(function(){var r=document.getElementById('%1')"
                                                              ".getBoundingClientRect();return [r.x+r.width/2,r.y+r.height/2];})()")
                                                   .arg(QLatin1String(id)))
                                 .toList();
    // ASSERT leaves only this function; the calling test goes on and is marked as failed.
    ASSERT_EQ(box.size(), 2);
    const QPointF at(box[0].toDouble(), box[1].toDouble());
    // QWebEngineView does not handle the mouse itself. Its focus proxy is the inner widget that
    // does, so events sent to the view would not reach the page.
    QWidget *target = preview.view()->focusProxy();
    ASSERT_TRUE(target);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The last button argument is the state after the event: left is held after the press, and
        // nothing is held after the release.
        QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
    }
}

// The page must differ from the one already shown. The same page, or an empty one, is not loaded,
// so no signal would come and this would wait the full 20 seconds and return false.
bool loadAndWait(MarkdownPreview &preview, const QString &html, bool dark = false)
{
    bool finished = false, ok = false;
    // The connection ends with this object when the function returns. Without it, a later load of
    // the same preview would write to locals that no longer exist.
    QObject context;
    QObject::connect(&preview, &MarkdownPreview::loadFinished, &context, [&](bool success) {
        finished = true;
        ok = success;
    });
    // Connected first, so that a signal sent during update() is not missed.
    preview.update(html, dark);
    return waitUntil([&] { return finished; }, 20000) && ok;
}
} // namespace

TEST(MarkdownPreviewTest, PreparesThePage)
{
    const struct {
        const char *name;
        const char *html;
        bool dark;
        const char *expected;
    } cases[] = {
        {"padding in every body rule, meta before </head>",
         "<head><style>body{a}@media(prefers-color-scheme:dark){body{b}}</style></head>", true,
         "<head><style>body{padding:24px;box-sizing:border-box;a}@media all{body{padding:24px;box-sizing:border-box;b}}"
         "</style><meta name=\"color-scheme\" content=\"dark\"><style>:where(html){background:#282c34}</style></head>"},
        {"light switches the dark rules off",
         "<head><style>@media(prefers-color-scheme:dark){p{c}}</style></head>", false,
         "<head><style>@media not all{p{c}}</style><meta name=\"color-scheme\" content=\"light\"></head>"},
        {"nothing else is altered", "<p>body { </head </p>", false, "<p>body { </head </p>"},
        {"empty", "", true, ""},
    };
    // QColor(40, 44, 52) is #282c34, the background the dark case expects; the light case gets no
    // background rule. The dark media query becomes "all" or "not all", so the wanted look applies
    // whatever the engine itself prefers. The third case resembles both patterns but contains
    // neither "body{" nor "</head>", so it must come back unchanged.
    for (const auto &c : cases)
        EXPECT_EQ(MarkdownPreview::preparedPage(QString::fromUtf8(c.html), c.dark, QColor(40, 44, 52)),
                  QString::fromUtf8(c.expected))
            << c.name;
}

TEST(MarkdownPreviewTest, LoadsOnlyWhenThePreparedPageChanges)
{
    MarkdownPreview preview;
    preview.update(QString(), false);
    EXPECT_EQ(preview.loadCount(), 0); // an empty previewPage never loads

    preview.update(previewPage, false);
    preview.update(previewPage, false);
    EXPECT_EQ(preview.loadCount(), 1);
    // The HTML is the same, but the dark look changes the prepared page, and that is what decides
    // about loading.
    preview.update(previewPage, true);
    EXPECT_EQ(preview.loadCount(), 2);
    EXPECT_TRUE(preview.lastHTML().contains(QStringLiteral("content=\"dark\"")));

    // Canonically equivalent text (a composed and a decomposed é) is the same page.
    preview.update(QStringLiteral("<p>caf\u00e9</p>"), true);
    // The strings differ in their code units, U+00E9 against "e" with U+0301, so plain QString
    // equality would tell them apart. Only the first may load: the count goes from 2 to 3, not 4.
    preview.update(QStringLiteral("<p>cafe\u0301</p>"), true);
    EXPECT_EQ(preview.loadCount(), 3);
}

TEST(MarkdownPreviewTest, RunsNoScriptAndLoadsNothingRemote)
{
    const RemoteLoadTrap trap;
    // Without a listening trap, zero connections would prove nothing.
    ASSERT_TRUE(trap.listening());
    const QString origin = trap.origin();

    MarkdownPreview preview;
    preview.resize(400, 300);
    // Tries a stylesheet, a picture and a frame from the trap, besides an inline script and an
    // error handler. The picture cannot load, so the handler would have its cause to run, and the
    // two values of data-ran tell which of them did.
    ASSERT_TRUE(loadAndWait(preview,
                            QStringLiteral("<html><head><link rel=\"stylesheet\" href=\"%1/style.css\"></head><body>"
                                           "<script>document.body.setAttribute('data-ran','script')</script>"
                                           "<img src=\"%1/image.png\" onerror=\"document.body.setAttribute('data-ran','handler')\">"
                                           "<iframe src=\"%1/frame\"></iframe><p>内容</p></body></html>")
                                .arg(origin)));
    EXPECT_EQ(evaluate(preview, QStringLiteral("document.body.getAttribute('data-ran')")), QVariant());
    // Shows that the page itself was drawn; a blank one would pass the other checks as well.
    EXPECT_EQ(evaluate(preview, QStringLiteral("document.body.innerText.trim()")).toString(), QStringLiteral("内容"));
    // A request might start only after the load is reported, so the trap is given a little longer.
    runEventLoopFor(300);
    EXPECT_EQ(trap.connections(), 0);
}

TEST(MarkdownPreviewTest, HandsWebAndMailLinksToTheDesktopAndFollowsNone)
{
    MarkdownPreview preview;
    QList<QUrl> opened;
    // Records the addresses in place of opening them, so the test starts no browser or mail
    // program.
    preview.openExternally = [&](const QUrl &url) { opened << url; };
    preview.resize(400, 300);
    ASSERT_TRUE(loadAndWait(preview, QStringLiteral("<body><p id=\"p\">正文</p>"
                                                    "<a id=\"web\" href=\"https://example.org/a?b=1\">web</a>"
                                                    "<a id=\"mail\" href=\"mailto:someone@example.org\">mail</a>"
                                                    "<a id=\"file\" href=\"file:///etc/passwd\">file</a>"
                                                    "<a id=\"tab\" target=\"_blank\" href=\"http://example.org/\">tab</a>"
                                                    "</body>")));
    preview.show();
    for (const char *id : {"web", "mail", "file", "tab"}) {
        click(preview, id);
        // The engine handles a click in another process and answers later; the pause keeps the
        // answers in click order.
        runEventLoopFor(200);
    }
    // Four clicks, but three addresses: the file link must not be handed over, and the exact
    // comparison below would show it.
    EXPECT_TRUE(waitUntil([&] { return opened.size() >= 3; }, 3000));
    EXPECT_EQ(opened, (QList<QUrl>{QUrl(QStringLiteral("https://example.org/a?b=1")),
                                   QUrl(QStringLiteral("mailto:someone@example.org")),
                                   QUrl(QStringLiteral("http://example.org/"))}));
    // The preview still shows its own page.
    EXPECT_EQ(evaluate(preview, QStringLiteral("document.getElementById('p').innerText")).toString(),
              QStringLiteral("正文"));
}

TEST(MarkdownPreviewTest, ShowsPagesLargerThanADataUrlCanHold)
{
    MarkdownPreview preview;
    preview.resize(400, 300);
    // An embedded picture makes the page larger than a data URL may be.
    const QString big = QStringLiteral("<html><head><style>body{}</style></head><body><img src=\"data:image/png;base64,")
        + QString(2200000, QLatin1Char('A')) + QStringLiteral("\"><p id=\"end\">结尾</p></body></html>");
    // The picture's text alone is 2200000 characters, more than the 2 MB (2097152 bytes) that fit
    // in a data URL. Its content is no real picture, which does not matter here.
    ASSERT_TRUE(loadAndWait(preview, big));
    // The paragraph comes after the picture, so a page that was cut off would not have it.
    EXPECT_EQ(evaluate(preview, QStringLiteral("document.getElementById('end').innerText")).toString(),
              QStringLiteral("结尾"));
    // The empty body rule has received its padding, so a large page goes through the same
    // preparation as a small one.
    EXPECT_EQ(evaluate(preview, QStringLiteral("getComputedStyle(document.body).paddingTop")).toString(),
              QStringLiteral("24px"));
}

// A PDF was printed on the preview's window colour: #EFEFEF in the light theme, #303030
// under the page's dark text in the dark one. Paper is white whatever the surroundings,
// and a preview shown as paper (the export preview windows) is light on white too, while
// an ordinary preview keeps following its surroundings.
TEST(MarkdownPreviewTest, PrintsOnWhitePaperAndShowsExportPagesAsPaper)
{
    QWidget dark;
    QPalette palette = dark.palette();
    palette.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
    dark.setPalette(palette);
    // Created after the palette is set, as a child of `dark`, from which it takes its window
    // colour and which also deletes it.
    auto *preview = new MarkdownPreview(&dark);
    EXPECT_EQ(preview->backgroundColour(), QColor(0x30, 0x30, 0x30));

    QTemporaryDir folder;
    // The first round prints with the dark surroundings; setPaper() at the end of the round makes
    // the second one print as paper.
    for (const char *name : {"surrounded", "paper"}) {
        SCOPED_TRACE(name);
        // Optional, to tell a callback that has not come yet from one that brought no bytes.
        std::optional<QByteArray> pdf;
        preview->printToPdf(previewPage, QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20)),
                            [&](const QByteArray &bytes) { pdf = bytes; });
        ASSERT_TRUE(waitUntil([&] { return pdf.has_value(); }, 60000));
        ASSERT_FALSE(pdf->isEmpty());
        const QString path = folder.filePath(QLatin1String(name) + QStringLiteral(".pdf"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(*pdf);
        file.close();
        // At 20 dots per inch an A4 page is about 165 by 234 pixels. The margins of 20 points are
        // between 5 and 6 pixels wide, so the points near the corners lie inside them. With
        // -singlefile the picture's name gets no page number, which the path read next relies on.
        runToEnd(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-png"),
                                              QStringLiteral("-singlefile"), path, folder.filePath(QLatin1String(name))});
        const QImage rendered(folder.filePath(QLatin1String(name) + QStringLiteral(".png")));
        ASSERT_FALSE(rendered.isNull());
        // The paper's corners and middle, where the page paints nothing.
        for (const QPoint &at : {QPoint(1, 1), QPoint(rendered.width() - 2, rendered.height() - 2),
                                 QPoint(rendered.width() / 2, rendered.height() / 2)})
            EXPECT_EQ(rendered.pixelColor(at), QColor(Qt::white)) << at.x() << "," << at.y();
        preview->setPaper(Qt::white);
    }

    // Shown as paper: the light scheme on white, in the dark surroundings too.
    preview->setHtml(previewPage);
    // The parent's palette is still #303030, so it is the paper that decides both the background
    // and the light scheme.
    EXPECT_EQ(preview->backgroundColour(), QColor(Qt::white));
    EXPECT_FALSE(preview->isDark());
    EXPECT_TRUE(preview->lastHTML().contains(QStringLiteral("content=\"light\"")));
}
