#include "platform/x11/X11Pasteboard.h"
#include "OtherXClient.h"
#include "PlatformTestSupport.h"
#include "platform/x11/XcbConnection.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QRandomGenerator>

// The clipboard against a real X server and real peers (xclip, a second Qt program).
namespace {

using Type = Pasteboard::Type;

const QStringList xclipOut = {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")};

bool waitForChange(X11Pasteboard &pasteboard, qint64 from)
{
    return waitUntil([&] { return pasteboard.changeCount() > from; });
}

// A new change count that offers the type: the end of an earlier owner is a change too,
// and may be announced before the new owner's copy.
bool waitForType(X11Pasteboard &pasteboard, qint64 from, const QString &type)
{
    return waitUntil([&] { return pasteboard.changeCount() > from && pasteboard.types().contains(type); });
}

// A second Qt program offering plain text and HTML together, as office programs and
// browsers do (xclip offers one type at a time). It is this test binary again, running
// only the peer below.
class QtPeerCopy {
public:
    QtPeerCopy(const QString &text, const QString &html)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VASTEL_PEER_TEXT"), text);
        env.insert(QStringLiteral("VASTEL_PEER_HTML"), html);
        m_process.setProcessEnvironment(env);
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--gtest_filter=X11PasteboardPeer.*")});
        m_process.waitForStarted(5000);
    }
    ~QtPeerCopy()
    {
        m_process.kill();
        m_process.waitForFinished(2000);
    }

private:
    QProcess m_process;
};

} // namespace

// Not a test of its own: the peer program that QtPeerCopy starts.
TEST(X11PasteboardPeer, OffersTextAndHtmlUntilReplaced)
{
    if (!qEnvironmentVariableIsSet("VASTEL_PEER_TEXT"))
        GTEST_SKIP() << "runs only as the peer of X11Pasteboard tests";
    auto *mime = new QMimeData;
    mime->setText(qEnvironmentVariable("VASTEL_PEER_TEXT"));
    mime->setHtml(qEnvironmentVariable("VASTEL_PEER_HTML"));
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(mime, QClipboard::Clipboard);
    waitUntil([&] { return !clipboard->ownsClipboard(); }, 30000);
}

TEST(X11Pasteboard, TextCopiedByAnotherProgramIsSeenOnce)
{
    VASTEL_REQUIRE_X11();
    X11Pasteboard pasteboard;
    const qint64 start = pasteboard.changeCount();
    XclipCopy copy(QStringLiteral("UTF8_STRING"), QString::fromUtf8("你好, clipboard").toUtf8());
    ASSERT_TRUE(waitForType(pasteboard, start, QStringLiteral("UTF8_STRING")));

    const int reads = pasteboard.clipboardReads();
    EXPECT_EQ(pasteboard.string(Type::plainText), QString::fromUtf8("你好, clipboard"));
    EXPECT_EQ(pasteboard.string(Type::plainText), QString::fromUtf8("你好, clipboard"));
    EXPECT_FALSE(pasteboard.offers(Type::html));
    EXPECT_EQ(pasteboard.clipboardReads(), reads + 1); // the text once (the type list was read already)
    EXPECT_TRUE(pasteboard.types().contains(QStringLiteral("UTF8_STRING")));
    EXPECT_FALSE(pasteboard.types().contains(QStringLiteral("TARGETS")));
}

TEST(X11Pasteboard, HtmlBesideText)
{
    VASTEL_REQUIRE_X11();
    X11Pasteboard pasteboard;
    const qint64 start = pasteboard.changeCount();
    const QString html = QString::fromUtf8("<p>表 <b>bold</b></p>");
    QtPeerCopy peer(QStringLiteral("table bold"), html);
    ASSERT_TRUE(waitForType(pasteboard, start, QStringLiteral("text/html")));
    EXPECT_EQ(pasteboard.string(Type::plainText), QStringLiteral("table bold"));
    EXPECT_EQ(pasteboard.data(Type::html), html.toUtf8());
}

TEST(X11Pasteboard, ImagesSmallAndIncremental)
{
    VASTEL_REQUIRE_X11();
    X11Pasteboard pasteboard;
    // 9 MB goes over X11 in chunks (INCR); the bytes are opaque to the clipboard.
    QByteArray big(9 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(big.data()), big.size() / 4);
    for (const QByteArray &bytes : {QByteArrayLiteral("\x89PNG\r\n\x1a\nsmall"), big}) {
        const qint64 start = pasteboard.changeCount();
        XclipCopy copy(QStringLiteral("image/png"), bytes);
        ASSERT_TRUE(waitForType(pasteboard, start, QStringLiteral("image/png")));
        EXPECT_EQ(pasteboard.availableType({Type::png, Type::tiff}), Type::png);
        if (bytes.size() > 1024 * 1024) { // refused without keeping it, then read in full
            EXPECT_FALSE(pasteboard.data(Type::png, 1024 * 1024).has_value());
        }
        const std::optional<QByteArray> read = pasteboard.data(Type::png);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->size(), bytes.size());
        EXPECT_TRUE(*read == bytes);
    }
}

TEST(X11Pasteboard, UriLists)
{
    VASTEL_REQUIRE_X11();
    X11Pasteboard pasteboard;
    qint64 start = pasteboard.changeCount();
    {
        XclipCopy copy(QStringLiteral("text/uri-list"), QByteArrayLiteral("file:///tmp/a.txt\r\nfile:///tmp/b%20c.pdf\r\n"));
        ASSERT_TRUE(waitForType(pasteboard, start, QStringLiteral("text/uri-list")));
        const QList<QUrl> files = pasteboard.fileURLs();
        ASSERT_EQ(files.size(), 2);
        EXPECT_EQ(files[1].toLocalFile(), QStringLiteral("/tmp/b c.pdf"));
        EXPECT_FALSE(pasteboard.string(Type::url).has_value());
    }
    start = pasteboard.changeCount();
    XclipCopy link(QStringLiteral("text/uri-list"), QByteArrayLiteral("https://example.com/page\r\n"));
    ASSERT_TRUE(waitUntil([&] { return pasteboard.changeCount() > start && pasteboard.string(Type::url); }));
    EXPECT_EQ(pasteboard.string(Type::url), QStringLiteral("https://example.com/page"));
    EXPECT_TRUE(pasteboard.fileURLs().isEmpty());
}

TEST(X11Pasteboard, PasswordManagerHintIsOffered)
{
    VASTEL_REQUIRE_X11();
    X11Pasteboard pasteboard;
    const qint64 start = pasteboard.changeCount();
    XclipCopy copy(Pasteboard::kdePasswordManagerHint, QByteArrayLiteral("secret"));
    EXPECT_TRUE(waitForType(pasteboard, start, Pasteboard::kdePasswordManagerHint));
}

TEST(X11Pasteboard, OwnWriteIsPasteableAndNoOutsideChange)
{
    VASTEL_REQUIRE_X11();
    X11Pasteboard pasteboard;
    const qint64 start = pasteboard.changeCount();
    PasteboardContent content;
    content.text = QString::fromUtf8("粘贴 me");
    content.rtf = QByteArrayLiteral("{\\rtf1 hi}");
    content.otherTypes.insert(QStringLiteral("app.vastel.internal"), QByteArrayLiteral("word"));
    content.hiddenFromOtherManagers = true;
    pasteboard.write(content);
    EXPECT_EQ(pasteboard.changeCount(), start + 1);

    const QByteArray targets = runToEnd(QStringLiteral("xclip"), xclipOut + QStringList{QStringLiteral("-t"), QStringLiteral("TARGETS")});
    for (const char *type : {"app.vastel.internal", "UTF8_STRING", "text/rtf", "application/rtf", "x-kde-passwordManagerHint"})
        EXPECT_TRUE(targets.contains(type)) << type << " not in " << targets.toStdString();
    EXPECT_EQ(runToEnd(QStringLiteral("xclip"), xclipOut), QString::fromUtf8("粘贴 me").toUtf8());
    EXPECT_EQ(runToEnd(QStringLiteral("xclip"), xclipOut + QStringList{QStringLiteral("-t"), QStringLiteral("app.vastel.internal")}),
              QByteArrayLiteral("word"));
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(pasteboard.changeCount(), start + 1);

    // The next copy elsewhere is still seen.
    XclipCopy copy(QStringLiteral("UTF8_STRING"), QByteArrayLiteral("after"));
    ASSERT_TRUE(waitForType(pasteboard, start + 1, QStringLiteral("UTF8_STRING")));
    EXPECT_EQ(pasteboard.string(Type::plainText), QStringLiteral("after"));
    EXPECT_FALSE(pasteboard.types().contains(QStringLiteral("app.vastel.internal")));
}

TEST(X11Pasteboard, SilentOwnerCostsOneTimeoutPerChange)
{
    VASTEL_REQUIRE_X11();
    X11Pasteboard pasteboard;
    pasteboard.setReadTimeout(300);
    // An owner that takes the clipboard and never answers a request.
    std::unique_ptr<XcbConnection> x = XcbConnection::open();
    ASSERT_TRUE(x);
    const xcb_window_t window = xcb_generate_id(x->handle());
    xcb_create_window(x->handle(), XCB_COPY_FROM_PARENT, window, x->root(), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const qint64 start = pasteboard.changeCount();
    xcb_set_selection_owner(x->handle(), window, x->atom("CLIPBOARD"), XCB_CURRENT_TIME);
    xcb_flush(x->handle());
    ASSERT_TRUE(waitForChange(pasteboard, start));

    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(pasteboard.types().isEmpty());
    EXPECT_FALSE(pasteboard.string(Type::plainText).has_value());
    EXPECT_TRUE(pasteboard.fileURLs().isEmpty());
    EXPECT_LT(timer.elapsed(), 2000);
}

TEST(X11Pasteboard, ReadsSayWhyTheyGaveNothing)
{
    VASTEL_REQUIRE_X11();
    X11Pasteboard pasteboard;
    using Failure = Pasteboard::ReadFailure;

    // Offered, but the owner refuses to hand the text over.
    qint64 start = pasteboard.changeCount();
    {
        RefusingClipboardOwner owner({QStringLiteral("UTF8_STRING"), QStringLiteral("text/html")});
        ASSERT_TRUE(waitForType(pasteboard, start, QStringLiteral("UTF8_STRING")));
        EXPECT_TRUE(pasteboard.offers(Type::plainText));
        Failure failure = Failure::notOffered;
        EXPECT_FALSE(pasteboard.data(Type::plainText, 1024, &failure));
        EXPECT_EQ(failure, Failure::unreadable);
        failure = Failure::notOffered;
        EXPECT_FALSE(pasteboard.string(Type::html, 1024, &failure));
        EXPECT_EQ(failure, Failure::unreadable);
        // Asked again, the owner is not troubled twice and the answer stays.
        const int reads = pasteboard.clipboardReads();
        EXPECT_FALSE(pasteboard.data(Type::plainText, 4096, &failure));
        EXPECT_EQ(failure, Failure::unreadable);
        EXPECT_EQ(pasteboard.clipboardReads(), reads);
        failure = Failure::unreadable;
        EXPECT_FALSE(pasteboard.data(Type::png, 1024, &failure));
        EXPECT_EQ(failure, Failure::notOffered);
        start = pasteboard.changeCount();
    }

    // Offered and handed over, but longer than the read allows.
    XclipCopy copy(QStringLiteral("UTF8_STRING"), QByteArray(3000, 'a'));
    ASSERT_TRUE(waitForType(pasteboard, start, QStringLiteral("UTF8_STRING")));
    Failure failure = Failure::notOffered;
    EXPECT_FALSE(pasteboard.data(Type::plainText, 2000, &failure));
    EXPECT_EQ(failure, Failure::tooLarge);
    EXPECT_EQ(pasteboard.data(Type::plainText, 4000, &failure), QByteArray(3000, 'a'));
}
