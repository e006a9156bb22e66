#include "platform/x11/X11SelectionReader.h"
#include "PlatformTestSupport.h"

#include <QElapsedTimer>

// The clipboard reader against a real X server with xclip as the owner: what becomes of a
// request it gave up on, whose owner answers after all.
namespace {

using Status = X11SelectionReader::Status;

// The owner that the server names for the clipboard, asked over a connection of our own.
bool clipboardHasOwner()
{
    std::unique_ptr<XcbConnection> x = XcbConnection::open();
    xcb_get_selection_owner_reply_t *reply = xcb_get_selection_owner_reply(
        x->handle(), xcb_get_selection_owner(x->handle(), x->atom("CLIPBOARD")), nullptr);
    const bool owned = reply && reply->owner != XCB_WINDOW_NONE;
    std::free(reply);
    return owned;
}

QByteArray letters(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 26);
    return bytes;
}

} // namespace

// A read given up on (the owner held still past the deadline) leaves its window for the
// owner's late answer. Answered in one go, or in chunks (INCR) that are taken to the end:
// an owner left in the middle of a transfer answers nobody else, and one whose window is
// gone ends on the error. Later reads on the same reader get their own answers.
TEST(X11SelectionReader, ALateAnswerIsTakenWithoutHarmToTheOwnerOrTheNextRead)
{
    VASTEL_REQUIRE_X11();
    const struct {
        const char *name;
        QByteArray content;
    } cases[] = {
        {"in one go", QByteArrayLiteral("answered late")},
        {"in chunks", letters(3 * 1024 * 1024)},
    };
    std::unique_ptr<X11SelectionReader> reader = X11SelectionReader::open();
    ASSERT_TRUE(reader);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PausableXclip owner(QStringLiteral("UTF8_STRING"), c.content);
        ASSERT_TRUE(waitUntil(clipboardHasOwner, 10000));
        owner.pause();

        reader->setDeadline(QDeadlineTimer(200));
        QByteArray bytes;
        EXPECT_EQ(reader->read("UTF8_STRING", 64 * 1024 * 1024, &bytes), Status::timedOut);
        EXPECT_EQ(reader->unansweredRequests(), 1);

        owner.resume();
        QElapsedTimer taking;
        taking.start();
        reader->serviceLateAnswers([&] { return taking.hasExpired(qint64(10000 * testPatience())); });
        EXPECT_EQ(reader->unansweredRequests(), 0);
        EXPECT_TRUE(owner.isRunning()) << owner.errors().toStdString();
        EXPECT_EQ(pasted(QStringLiteral("UTF8_STRING")), c.content);

        reader->setDeadline(QDeadlineTimer(qint64(10000 * testPatience())));
        EXPECT_EQ(reader->read("UTF8_STRING", 64 * 1024 * 1024, &bytes), Status::ok);
        EXPECT_TRUE(bytes == c.content);
    }
}

// A request still unanswered when the reader ends gets a moment to land, and an owner
// that never answers holds nothing up: its window goes with the reader.
TEST(X11SelectionReader, EndsPromptlyWithAnOwnerThatNeverAnswers)
{
    VASTEL_REQUIRE_X11();
    PausableXclip owner(QStringLiteral("UTF8_STRING"), QByteArrayLiteral("held"));
    ASSERT_TRUE(waitUntil(clipboardHasOwner, 10000));
    owner.pause();
    std::unique_ptr<X11SelectionReader> reader = X11SelectionReader::open();
    reader->setDeadline(QDeadlineTimer(100));
    QList<QByteArray> targets;
    EXPECT_EQ(reader->targets(&targets), Status::timedOut);
    QElapsedTimer ending;
    ending.start();
    reader.reset();
    EXPECT_LT(ending.elapsed(), 2000);
}
