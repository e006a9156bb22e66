#include "platform/x11/X11Pasteboard.h"
#include "OtherXClient.h"
#include "PlatformTestSupport.h"
#include "platform/x11/X11Support.h"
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

// A new change count that offers the type.
bool waitForType(X11Pasteboard &pasteboard, qint64 from, const QString &type)
{
    return waitUntil([&] { return pasteboard.changeCount() > from && pasteboard.types().contains(type); });
}

// The window that owns the clipboard at the X server now, asked over a connection of
// the test's own.
xcb_window_t clipboardOwner()
{
    std::unique_ptr<XcbConnection> x = XcbConnection::open();
    xcb_get_selection_owner_reply_t *reply = xcb_get_selection_owner_reply(
        x->handle(), xcb_get_selection_owner(x->handle(), x->atom("CLIPBOARD")), nullptr);
    const xcb_window_t owner = reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
    std::free(reply);
    return owner;
}

bool weOwnTheClipboard()
{
    xcb_connection_t *connection = X11Support::connection();
    return X11Support::ownsSelection(connection, X11Support::atom(connection, "CLIPBOARD"));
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

// An owner that takes the clipboard and never answers a request.
class SilentOwner {
public:
    SilentOwner()
        : m_x(XcbConnection::open())
    {
        const xcb_window_t window = xcb_generate_id(m_x->handle());
        xcb_create_window(m_x->handle(), XCB_COPY_FROM_PARENT, window, m_x->root(), 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_set_selection_owner(m_x->handle(), window, m_x->atom("CLIPBOARD"), XCB_CURRENT_TIME);
        // Known to the server when this returns.
        std::free(xcb_get_input_focus_reply(m_x->handle(), xcb_get_input_focus(m_x->handle()), nullptr));
    }

private:
    std::unique_ptr<XcbConnection> m_x;
};

// Each test starts from a clipboard whose last change the pasteboard has already seen,
// and ends its outside owners while the pasteboard can still see them go: an owner that
// ends is a change too, and if its notice arrived during the next copy, a wait for that
// copy could end on the notice of the one before.
class X11PasteboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VASTEL_REQUIRE_X11();
        pasteboard.emplace();
    }
    void TearDown() override { endOwner(); }

    // Another program takes the clipboard, after the one before it has ended.
    template <typename Owner, typename... Arguments>
    void takeClipboard(Arguments &&...arguments)
    {
        endOwner();
        m_owner = std::make_shared<Owner>(std::forward<Arguments>(arguments)...);
    }
    void endOwner()
    {
        if (!m_owner)
            return;
        // An owner that lost the clipboard to us already left no change behind it.
        const bool stillOwns = clipboardOwner() != XCB_WINDOW_NONE && !weOwnTheClipboard();
        const qint64 before = pasteboard->changeCount();
        m_owner.reset();
        if (stillOwns) {
            EXPECT_TRUE(waitForChange(*pasteboard, before)) << "the end of the outside owner was never seen";
        }
    }

    std::optional<X11Pasteboard> pasteboard;

private:
    std::shared_ptr<void> m_owner;
};

} // namespace

// Not a test of its own: the peer program that QtPeerCopy starts.
TEST(X11PasteboardPeer, OffersTextAndHtmlUntilReplaced)
{
    if (!qEnvironmentVariableIsSet("VASTEL_PEER_TEXT"))
        VASTEL_LEAVE_TO("the X11Pasteboard tests, which start it as their peer");
    auto *mime = new QMimeData;
    mime->setText(qEnvironmentVariable("VASTEL_PEER_TEXT"));
    mime->setHtml(qEnvironmentVariable("VASTEL_PEER_HTML"));
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(mime, QClipboard::Clipboard);
    waitUntil([&] { return !clipboard->ownsClipboard(); }, 30000);
}

TEST_F(X11PasteboardTest, TextCopiedByAnotherProgramIsSeenOnce)
{
    const qint64 start = pasteboard->changeCount();
    takeClipboard<XclipCopy>(QStringLiteral("UTF8_STRING"), QString::fromUtf8("你好, clipboard").toUtf8());
    ASSERT_TRUE(waitForType(*pasteboard, start, QStringLiteral("UTF8_STRING")));

    const int reads = pasteboard->clipboardReads();
    EXPECT_EQ(pasteboard->string(Type::plainText), QString::fromUtf8("你好, clipboard"));
    EXPECT_EQ(pasteboard->string(Type::plainText), QString::fromUtf8("你好, clipboard"));
    EXPECT_FALSE(pasteboard->offers(Type::html));
    EXPECT_EQ(pasteboard->clipboardReads(), reads); // read once, in the background, before the type showed
    EXPECT_TRUE(pasteboard->types().contains(QStringLiteral("UTF8_STRING")));
    EXPECT_FALSE(pasteboard->types().contains(QStringLiteral("TARGETS")));
}

TEST_F(X11PasteboardTest, HtmlBesideText)
{
    const qint64 start = pasteboard->changeCount();
    const QString html = QString::fromUtf8("<p>表 <b>bold</b></p>");
    takeClipboard<QtPeerCopy>(QStringLiteral("table bold"), html);
    ASSERT_TRUE(waitForType(*pasteboard, start, QStringLiteral("text/html")));
    EXPECT_EQ(pasteboard->string(Type::plainText), QStringLiteral("table bold"));
    EXPECT_EQ(pasteboard->data(Type::html), html.toUtf8());
}

TEST_F(X11PasteboardTest, ImagesSmallAndIncremental)
{
    // 9 MB goes over X11 in chunks (INCR); the bytes are opaque to the clipboard.
    QByteArray big(9 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(big.data()), big.size() / 4);
    for (const QByteArray &bytes : {QByteArrayLiteral("\x89PNG\r\n\x1a\nsmall"), big}) {
        endOwner();
        const qint64 start = pasteboard->changeCount();
        takeClipboard<XclipCopy>(QStringLiteral("image/png"), bytes);
        ASSERT_TRUE(waitForType(*pasteboard, start, QStringLiteral("image/png")));
        EXPECT_EQ(pasteboard->availableType({Type::png, Type::tiff}), Type::png);
        if (bytes.size() > 1024 * 1024) { // refused without keeping it, then read in full
            EXPECT_FALSE(pasteboard->data(Type::png, 1024 * 1024).has_value());
        }
        const std::optional<QByteArray> read = pasteboard->data(Type::png);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->size(), bytes.size());
        EXPECT_TRUE(*read == bytes);
    }
}

TEST_F(X11PasteboardTest, UriLists)
{
    qint64 start = pasteboard->changeCount();
    takeClipboard<XclipCopy>(QStringLiteral("text/uri-list"), QByteArrayLiteral("file:///tmp/a.txt\r\nfile:///tmp/b%20c.pdf\r\n"));
    ASSERT_TRUE(waitForType(*pasteboard, start, QStringLiteral("text/uri-list")));
    const QList<QUrl> files = pasteboard->fileURLs();
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[1].toLocalFile(), QStringLiteral("/tmp/b c.pdf"));
    EXPECT_FALSE(pasteboard->string(Type::url).has_value());

    endOwner();
    start = pasteboard->changeCount();
    takeClipboard<XclipCopy>(QStringLiteral("text/uri-list"), QByteArrayLiteral("https://example.com/page\r\n"));
    ASSERT_TRUE(waitForType(*pasteboard, start, QStringLiteral("text/uri-list")));
    EXPECT_EQ(pasteboard->string(Type::url), QStringLiteral("https://example.com/page"));
    EXPECT_TRUE(pasteboard->fileURLs().isEmpty());
}

TEST_F(X11PasteboardTest, PasswordManagerHintIsOffered)
{
    const qint64 start = pasteboard->changeCount();
    takeClipboard<XclipCopy>(Pasteboard::kdePasswordManagerHint, QByteArrayLiteral("secret"));
    EXPECT_TRUE(waitForType(*pasteboard, start, Pasteboard::kdePasswordManagerHint));
}

TEST_F(X11PasteboardTest, OwnWriteIsPasteableAndNoOutsideChange)
{
    const qint64 start = pasteboard->changeCount();
    PasteboardContent content;
    content.text = QString::fromUtf8("粘贴 me");
    content.rtf = QByteArrayLiteral("{\\rtf1 hi}");
    content.otherTypes.insert(QStringLiteral("app.vastel.internal"), QByteArrayLiteral("word"));
    content.hiddenFromOtherManagers = true;
    ASSERT_TRUE(pasteboard->write(content));
    EXPECT_EQ(pasteboard->changeCount(), start + 1);

    const QByteArray targets = runToEnd(QStringLiteral("xclip"), xclipOut + QStringList{QStringLiteral("-t"), QStringLiteral("TARGETS")});
    for (const char *type : {"app.vastel.internal", "UTF8_STRING", "text/rtf", "application/rtf", "x-kde-passwordManagerHint"})
        EXPECT_TRUE(targets.contains(type)) << type << " not in " << targets.toStdString();
    EXPECT_EQ(runToEnd(QStringLiteral("xclip"), xclipOut), QString::fromUtf8("粘贴 me").toUtf8());
    EXPECT_EQ(runToEnd(QStringLiteral("xclip"), xclipOut + QStringList{QStringLiteral("-t"), QStringLiteral("app.vastel.internal")}),
              QByteArrayLiteral("word"));
    runEventLoopFor(200);
    EXPECT_EQ(pasteboard->changeCount(), start + 1);

    // The next copy elsewhere is still seen.
    takeClipboard<XclipCopy>(QStringLiteral("UTF8_STRING"), QByteArrayLiteral("after"));
    ASSERT_TRUE(waitForType(*pasteboard, start + 1, QStringLiteral("UTF8_STRING")));
    EXPECT_EQ(pasteboard->string(Type::plainText), QStringLiteral("after"));
    EXPECT_FALSE(pasteboard->types().contains(QStringLiteral("app.vastel.internal")));
}

// Another program's copy that Qt has not yet seen when we write: our write is stamped
// with the time of the last event Qt handled, earlier than that copy, and the X server
// ignores a request older than the selection's last change. The write must still take,
// or say that it did not; never leave Qt believing it owns the clipboard.
TEST_F(X11PasteboardTest, WriteRightAfterAnUnseenOutsideCopyTakes)
{
    PasteboardContent first;
    first.text = QStringLiteral("first");
    ASSERT_TRUE(pasteboard->write(first)); // Qt now has a time of its own
    for (int round = 0; round < 5; ++round) {
        QThread::msleep(5); // server time moves on past Qt's (it counts milliseconds)
        takeClipboard<SilentOwner>();
        const qint64 before = pasteboard->changeCount();
        PasteboardContent mine;
        mine.text = QStringLiteral("mine %1").arg(round);
        ASSERT_TRUE(pasteboard->write(mine)) << "round " << round;
        EXPECT_TRUE(weOwnTheClipboard());
        EXPECT_EQ(pasteboard->changeCount(), before + 1);
        EXPECT_EQ(runToEnd(QStringLiteral("xclip"), xclipOut), mine.text->toUtf8());
        // The silent owner's notice, handled late, is no change: our write came after it.
        runEventLoopFor(100);
        EXPECT_EQ(pasteboard->changeCount(), before + 1);
        EXPECT_EQ(pasteboard->string(Type::plainText), mine.text);
    }
}

// An owner that never answers holds up neither the caller nor the next copy: the read
// runs beside the main thread, and gives up at the copy's deadline.
TEST_F(X11PasteboardTest, SilentOwnerNeverHoldsTheCaller)
{
    pasteboard->setReadTimeout(500);
    const qint64 start = pasteboard->changeCount();
    takeClipboard<SilentOwner>();
    ASSERT_TRUE(waitForChange(*pasteboard, start));

    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(pasteboard->isSettled());
    EXPECT_TRUE(pasteboard->types().isEmpty());
    Pasteboard::ReadFailure failure = Pasteboard::ReadFailure::unreadable;
    EXPECT_FALSE(pasteboard->string(Type::plainText, Pasteboard::maximumReadBytes, &failure).has_value());
    EXPECT_EQ(failure, Pasteboard::ReadFailure::notOffered);
    EXPECT_TRUE(pasteboard->fileURLs().isEmpty());
    EXPECT_LT(timer.elapsed(), 100);

    EXPECT_TRUE(waitUntil([&] { return pasteboard->isSettled(); }, 5000));
    EXPECT_TRUE(pasteboard->types().isEmpty());

    // A copy made while a silent owner's read is still under way is read at once.
    pasteboard->setReadTimeout(60000);
    const qint64 silent = pasteboard->changeCount();
    takeClipboard<SilentOwner>();
    ASSERT_TRUE(waitForChange(*pasteboard, silent));
    const qint64 next = pasteboard->changeCount();
    timer.restart();
    takeClipboard<XclipCopy>(QStringLiteral("UTF8_STRING"), QByteArrayLiteral("next copy"));
    ASSERT_TRUE(waitForType(*pasteboard, next, QStringLiteral("UTF8_STRING")));
    EXPECT_EQ(pasteboard->string(Type::plainText), QStringLiteral("next copy"));
    EXPECT_LT(timer.elapsed(), 5000);
}

TEST_F(X11PasteboardTest, ReadsSayWhyTheyGaveNothing)
{
    using Failure = Pasteboard::ReadFailure;

    // Offered, but the owner refuses to hand the text over.
    qint64 start = pasteboard->changeCount();
    takeClipboard<RefusingClipboardOwner>(QStringList{QStringLiteral("UTF8_STRING"), QStringLiteral("text/html")});
    ASSERT_TRUE(waitForType(*pasteboard, start, QStringLiteral("UTF8_STRING")));
    EXPECT_TRUE(pasteboard->offers(Type::plainText));
    Failure failure = Failure::notOffered;
    EXPECT_FALSE(pasteboard->data(Type::plainText, 1024, &failure));
    EXPECT_EQ(failure, Failure::unreadable);
    failure = Failure::notOffered;
    EXPECT_FALSE(pasteboard->string(Type::html, 1024, &failure));
    EXPECT_EQ(failure, Failure::unreadable);
    // Asked again, the owner is not troubled twice and the answer stays.
    const int reads = pasteboard->clipboardReads();
    EXPECT_FALSE(pasteboard->data(Type::plainText, 4096, &failure));
    EXPECT_EQ(failure, Failure::unreadable);
    EXPECT_EQ(pasteboard->clipboardReads(), reads);
    failure = Failure::unreadable;
    EXPECT_FALSE(pasteboard->data(Type::png, 1024, &failure));
    EXPECT_EQ(failure, Failure::notOffered);

    // Offered and handed over, but longer than the read allows.
    endOwner();
    start = pasteboard->changeCount();
    takeClipboard<XclipCopy>(QStringLiteral("UTF8_STRING"), QByteArray(3000, 'a'));
    ASSERT_TRUE(waitForType(*pasteboard, start, QStringLiteral("UTF8_STRING")));
    failure = Failure::notOffered;
    EXPECT_FALSE(pasteboard->data(Type::plainText, 2000, &failure));
    EXPECT_EQ(failure, Failure::tooLarge);
    EXPECT_EQ(pasteboard->data(Type::plainText, 4000, &failure), QByteArray(3000, 'a'));
}

// An owner that answers only after the read of its copy was given up: its answer must
// land in a window that still exists, or an owner like xclip ends on the error and the
// user's copy is gone from the clipboard.
TEST_F(X11PasteboardTest, AnOwnerAnsweringAfterTheReadGaveUpKeepsItsCopy)
{
    pasteboard->setReadTimeout(300);
    const qint64 start = pasteboard->changeCount();
    auto owner = std::make_shared<PausableXclip>(QStringLiteral("UTF8_STRING"), QByteArrayLiteral("answered late"));
    // Held still once the server names it the owner, before the pasteboard (which learns
    // of the change from the event loop, not turned here) asks it anything.
    QDeadlineTimer owned(10000);
    while (clipboardOwner() == XCB_WINDOW_NONE && !owned.hasExpired())
        QThread::msleep(5);
    ASSERT_NE(clipboardOwner(), xcb_window_t(XCB_WINDOW_NONE));
    owner->pause();
    ASSERT_TRUE(waitUntil([&] { return pasteboard->changeCount() > start && pasteboard->isSettled(); }));
    EXPECT_TRUE(pasteboard->types().isEmpty()); // given up: the owner said nothing in time
    owner->resume();

    // The owner lives on and hands its copy to the next program that asks.
    EXPECT_EQ(pasted(QStringLiteral("UTF8_STRING")), QByteArrayLiteral("answered late"));
    EXPECT_TRUE(owner->isRunning()) << owner->errors().toStdString();

    // The late answer does not mix into the read of the next copy.
    pasteboard->setReadTimeout(10000);
    const qint64 next = pasteboard->changeCount();
    takeClipboard<XclipCopy>(QStringLiteral("UTF8_STRING"), QByteArrayLiteral("next copy"));
    owner.reset();
    ASSERT_TRUE(waitForType(*pasteboard, next, QStringLiteral("UTF8_STRING")));
    EXPECT_EQ(pasteboard->string(Type::plainText), QStringLiteral("next copy"));
}
