/*
 * Sends preview messages through their byte form and through channels joined by a Unix socket pair
 * inside one process. The codec tests decode what was encoded and feed the decoder bytes it must
 * refuse. The channel tests need a running event loop, so after sending or dropping an end they
 * wait until the receiving side has recorded something. Where nothing more may happen, a further
 * short run of the loop gives a stray message or signal time to appear.
 */
#include "PlatformTestSupport.h"
#include "preview/PreviewHostChannel.h"
#include "preview/PreviewHostMessage.h"

#include <QColor>
#include <QPalette>
#include <QSize>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

namespace {

using Kind = PreviewHostMessage::Kind;

// The message's bytes without the length in front.
QByteArray body(const PreviewHostMessage &message)
{
    // encode() puts four bytes of length first and decode() expects the bytes after them, so every
    // codec case has to go through here.
    return message.encode().mid(4);
}

// Two channels joined by a socket pair, as the program and its host are.
struct Pair {
    // Each descriptor is handed to one channel and not closed here. The lambdas hold this, so a
    // Pair must stay where it was built: after a move they would still append to the old object's
    // lists.
    Pair()
    {
        int ends[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        program = std::make_unique<PreviewHostChannel>(ends[0]);
        host = std::make_unique<PreviewHostChannel>(ends[1]);
        QObject::connect(host.get(), &PreviewHostChannel::received, host.get(),
                         [this](const PreviewHostMessage &message) { atHost.append(message); });
        QObject::connect(program.get(), &PreviewHostChannel::received, program.get(),
                         [this](const PreviewHostMessage &message) { atProgram.append(message); });
    }
    std::unique_ptr<PreviewHostChannel> program;
    std::unique_ptr<PreviewHostChannel> host;
    QList<PreviewHostMessage> atHost;
    QList<PreviewHostMessage> atProgram;
};

} // namespace

TEST(PreviewHostMessageTest, EveryKindComesBackAsItWasSent)
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(40, 44, 52));
    // The literals fix each field's type: 7u is stored as an unsigned int, 20.0 as a double. The
    // PDF bytes carry an explicit length of 11 because they contain a zero byte; without it the
    // array would stop after the newline, at 9 bytes.
    const QList<PreviewHostMessage> messages{
        {Kind::appearance, 0, {QStringLiteral("Fusion"), QVariant::fromValue(palette)}},
        {Kind::create, 3, {QSize(560, 360)}},
        {Kind::background, 3, {QColor(214, 236, 220)}},
        {Kind::showPage, 3, {QStringLiteral("<p>你好</p>")}},
        {Kind::showFile, 3, {QUrl::fromLocalFile(QStringLiteral("/tmp/页面.html"))}},
        {Kind::print, 3, {7u, QSizeF(595, 842), 0, 0, 20.0, 20.0, 20.0, 20.0, 1}},
        {Kind::edit, 3, {int(PreviewHostMessage::Edit::selectAll)}},
        {Kind::key, 3, {int(QEvent::KeyPress), int(Qt::Key_C), int(Qt::ControlModifier), QStringLiteral("c"), false, 1, 54u, 99u, 4u}},
        {Kind::focus, 3, {true}},
        {Kind::destroy, 3, {}},
        {Kind::created, 3, {quint64(0x1c00013)}},
        {Kind::loadFinished, 3, {false}},
        {Kind::linkActivated, 3, {QUrl(QStringLiteral("https://example.org/a?b=1"))}},
        {Kind::renderProcessEnded, 3, {}},
        {Kind::printed, 3, {7u, QByteArray("%PDF-1.4\n\0\xff", 11)}},
        {Kind::pressed, 3, {}},
    };
    for (const PreviewHostMessage &message : messages) {
        const std::optional<PreviewHostMessage> read = PreviewHostMessage::decode(body(message));
        // Stops the test here, since the lines below dereference the optional.
        ASSERT_TRUE(read) << int(message.kind);
        EXPECT_EQ(read->kind, message.kind);
        EXPECT_EQ(read->surface, message.surface);
        EXPECT_EQ(read->fields, message.fields) << int(message.kind);
    }
}

TEST(PreviewHostMessageTest, WhatIsNotAMessageOfItsKindIsRefused)
{
    // One well-formed message serves two cases: three bytes short, and one byte too long. The
    // extra zero byte is given a length of 1, or the array would be empty and the case would equal
    // the good message.
    const QByteArray good = body({Kind::showPage, 1, {QStringLiteral("<p>x</p>")}});
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"a field of another type", body({Kind::showPage, 1, {42}})},
        {"a field missing", body({Kind::print, 1, {7u, QSizeF(595, 842)}})},
        {"a field too many", body({Kind::focus, 1, {true, true}})},
        {"a kind nobody knows", body({Kind(200), 1, {}})},
        {"cut short", good.left(good.size() - 3)},
        {"bytes after the message", good + QByteArray("\0", 1)},
        {"nothing", QByteArray()},
        {"noise", QByteArray("\x01\x00\x00\x00\x01\xff\xff\xff\xff", 9)},
    };
    for (const auto &c : cases)
        EXPECT_FALSE(PreviewHostMessage::decode(c.bytes)) << c.what;
}

TEST(PreviewHostChannelTest, MessagesArriveInOrderBothWays)
{
    // Both channels live on this thread, so nothing arrives until waitUntil runs the loop. A
    // stream socket keeps no message boundaries: the receiver must gather the large page from
    // pieces and still find where the next message starts.
    Pair pair;
    // A page of a few megabytes arrives whole, between the others.
    const QString large = QStringLiteral("<p>%1</p>").arg(QString(3 * 1024 * 1024, QLatin1Char('x')));
    pair.program->send({Kind::create, 1, {QSize(10, 10)}});
    pair.program->send({Kind::showPage, 1, {large}});
    pair.program->send({Kind::focus, 1, {true}});
    pair.host->send({Kind::loadFinished, 1, {true}});
    // The sizes are asserted because the indexing below relies on them.
    ASSERT_TRUE(waitUntil([&] { return pair.atHost.size() == 3 && pair.atProgram.size() == 1; }));
    EXPECT_EQ(pair.atHost[0].kind, Kind::create);
    EXPECT_EQ(pair.atHost[1].fields[0].toString(), large);
    EXPECT_EQ(pair.atHost[2].kind, Kind::focus);
    EXPECT_EQ(pair.atProgram[0].kind, Kind::loadFinished);
}

TEST(PreviewHostChannelTest, ABadMessageIsDroppedAndAnOversizedOneEndsTheConnection)
{
    // Only ends[0] gets a channel. The other end stays a plain descriptor, so the test can write
    // bytes that no channel would send, and closes it itself at the end.
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    PreviewHostChannel channel(ends[0]);
    QList<PreviewHostMessage> received;
    bool closed = false;
    QObject::connect(&channel, &PreviewHostChannel::received, &channel,
                     [&](const PreviewHostMessage &message) { received.append(message); });
    QObject::connect(&channel, &PreviewHostChannel::closed, &channel, [&] { closed = true; });
    // A short write fails the assertion, but that returns from the lambda only, not from the test.
    const auto write = [&](const QByteArray &bytes) { ASSERT_EQ(::write(ends[1], bytes.constData(), bytes.size()), bytes.size()); };

    // A message whose field has the wrong type, then a good one: the good one arrives.
    write(PreviewHostMessage{Kind::loadFinished, 1, {QStringLiteral("yes")}}.encode());
    // The surfaces differ, 1 for the bad message and 2 for this one, so the check below can tell
    // which of them got through.
    write(PreviewHostMessage{Kind::loadFinished, 2, {true}}.encode());
    ASSERT_TRUE(waitUntil([&] { return !received.isEmpty(); }));
    runEventLoopFor(50);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0].surface, 2u);
    EXPECT_FALSE(closed);

    // A length beyond the limit: the connection ends, nothing waits for a gigabyte.
    write(QByteArray("\x7f\xff\xff\xff", 4));
    // Just the four length bytes were written, above two billion in either byte order, and no body
    // follows. The channel therefore has to end on the length alone.
    EXPECT_TRUE(waitUntil([&] { return closed; }));
    EXPECT_FALSE(channel.isOpen());
    ::close(ends[1]);
}

TEST(PreviewHostChannelTest, TheOtherEndGoingAwayEndsTheConnectionOnce)
{
    Pair pair;
    int closedAtProgram = 0;
    QObject::connect(pair.program.get(), &PreviewHostChannel::closed, pair.program.get(), [&] { ++closedAtProgram; });
    // Destroying the host's channel closes its end of the pair, which the program's channel
    // notices once the loop runs.
    pair.host.reset();
    EXPECT_TRUE(waitUntil([&] { return closedAtProgram > 0; }));
    runEventLoopFor(50);
    EXPECT_EQ(closedAtProgram, 1);
    // Sending on an ended connection does nothing.
    pair.program->send({Kind::focus, 1, {true}});
    // Closing after the other end has gone must not announce the end a second time, so the count
    // stays at 1.
    pair.program->close();
    EXPECT_EQ(closedAtProgram, 1);
}
