/*
 * Drives X11Pasteboard from both sides: a helper puts raw MIME data straight on the application's
 * clipboard as another program would, while write() plays our own copy. The tests then read back
 * through roles such as plain text, HTML or file URLs, and watch two numbers, the change count and
 * the count of real clipboard reads. The clipboard is shared by the whole process, so each test
 * sets the content it needs instead of relying on what an earlier one left. A QGuiApplication must
 * exist before they run.
 */
#include "platform/x11/X11Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

// The clipboard logic that does not depend on X11: the change counter, the echo of our
// own writes, and the mapping of desktop type names to roles. Runs on Qt's in-process
// clipboard, where every change is another program's unless we wrote it.
namespace {

using Type = Pasteboard::Type;

// Goes round X11Pasteboard, which is what makes the change count as an outside one. The clipboard
// takes ownership of the new QMimeData, so it must not be deleted here.
void copyElsewhere(const QMap<QString, QByteArray> &types)
{
    auto *mime = new QMimeData;
    for (auto it = types.begin(); it != types.end(); ++it)
        mime->setData(it.key(), it.value());
    QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
}

// Copies the string's code units as they lie in memory, two bytes each, so the result is
// little-endian on a little-endian machine. With the mark, "ab" becomes FF FE 61 00 62 00; without
// it, the reader has to recognise the encoding by itself.
QByteArray utf16le(const QString &text, bool mark)
{
    QByteArray bytes = mark ? QByteArray("\xFF\xFE", 2) : QByteArray();
    bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return bytes;
}

} // namespace

TEST(PasteboardCounter, OwnWriteRisesOnceAndIsNotAnOutsideChange)
{
    X11Pasteboard pasteboard;
    int outsideChanges = 0;
    QObject::connect(&pasteboard, &X11Pasteboard::changed, [&] { ++outsideChanges; });
    // Only differences from this value are checked, so the counter may start anywhere.
    const qint64 start = pasteboard.changeCount();

    PasteboardContent content;
    content.text = QStringLiteral("mine");
    content.otherTypes.insert(QStringLiteral("app.vastel.internal"), QByteArrayLiteral("plain"));
    EXPECT_TRUE(pasteboard.write(content));
    EXPECT_EQ(pasteboard.changeCount(), start + 1);
    // Gives a late clipboard notification the chance to arrive; the echo of our own write must
    // neither raise the counter again nor emit changed.
    QCoreApplication::processEvents();
    EXPECT_EQ(pasteboard.changeCount(), start + 1);
    EXPECT_EQ(outsideChanges, 0);
    EXPECT_TRUE(pasteboard.types().contains(QStringLiteral("app.vastel.internal")));
    EXPECT_EQ(pasteboard.string(Type::plainText), QStringLiteral("mine"));

    copyElsewhere({{QStringLiteral("text/plain"), QByteArrayLiteral("theirs")}});
    QCoreApplication::processEvents();
    // One step for our write and one for the foreign copy. The new content also replaces our
    // private type, which would otherwise mark the foreign text as ours.
    EXPECT_EQ(pasteboard.changeCount(), start + 2);
    EXPECT_EQ(outsideChanges, 1);
    EXPECT_EQ(pasteboard.string(Type::plainText), QStringLiteral("theirs"));
    EXPECT_FALSE(pasteboard.types().contains(QStringLiteral("app.vastel.internal")));
}

TEST(PasteboardCounter, NoReadWithoutAChangeAndEachTypeReadOncePerChange)
{
    X11Pasteboard pasteboard;
    copyElsewhere({{QStringLiteral("text/plain"), QByteArrayLiteral("a")}, {QStringLiteral("text/html"), QByteArrayLiteral("<b>a</b>")}});
    // Taken after the copy, so that only reads caused by the calls below are counted.
    const int before = pasteboard.clipboardReads();
    for (int i = 0; i < 5; ++i)
        pasteboard.changeCount();
    EXPECT_EQ(pasteboard.clipboardReads(), before);

    for (int i = 0; i < 3; ++i) {
        pasteboard.types();
        pasteboard.string(Type::plainText);
        pasteboard.data(Type::html);
        pasteboard.offers(Type::png);
    }
    // Twelve calls cost three reads: later rounds reuse the first one's results, and offers() is
    // answered from the type list without fetching any image data.
    EXPECT_EQ(pasteboard.clipboardReads(), before + 3); // the type list, text, HTML

    copyElsewhere({{QStringLiteral("text/plain"), QByteArrayLiteral("b")}});
    // No events are processed since the copy, so the stale "a" must already be gone when the text
    // is asked for.
    EXPECT_EQ(pasteboard.string(Type::plainText), QStringLiteral("b"));
    // Two more reads, the type list and the text. The HTML kept from the previous content is not
    // fetched again, as nobody asks for it.
    EXPECT_EQ(pasteboard.clipboardReads(), before + 5);
}

TEST(PasteboardRoles, DesktopTypesMapToRoles)
{
    X11Pasteboard pasteboard;
    const QString chinese = QString::fromUtf8("中文 <b>粗体</b>");
    copyElsewhere({
        {QStringLiteral("text/plain;charset=utf-8"), QString::fromUtf8("首选").toUtf8()},
        {QStringLiteral("text/plain"), QByteArrayLiteral("fallback")},
        {QStringLiteral("text/html"), utf16le(chinese, true)},
        {QStringLiteral("application/rtf"), QByteArrayLiteral("{\\rtf1 a}")},
        {QStringLiteral("text/x-moz-url"), utf16le(QStringLiteral("https://example.com/a\nExample"), false)},
        {QStringLiteral("image/tiff"), QByteArrayLiteral("II*\0")},
        {QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret")},
    });
    // Both plain text types are offered with different content, which shows that the one naming
    // UTF-8 wins.
    EXPECT_EQ(pasteboard.string(Type::plainText), QString::fromUtf8("首选"));
    EXPECT_EQ(pasteboard.data(Type::html), chinese.toUtf8()); // UTF-16 from a browser becomes UTF-8
    EXPECT_EQ(pasteboard.data(Type::rtf), QByteArrayLiteral("{\\rtf1 a}"));
    // This type holds the address and the page title on separate lines; only the first line is the
    // link. Its UTF-16 comes without a byte order mark.
    EXPECT_EQ(pasteboard.string(Type::url), QStringLiteral("https://example.com/a"));
    // PNG is asked for first but not offered, so the next type in the list is chosen. The TIFF
    // data is not passed off as PNG either, as the next check shows.
    EXPECT_EQ(pasteboard.availableType({Type::png, Type::tiff}), Type::tiff);
    EXPECT_FALSE(pasteboard.data(Type::png).has_value());
    EXPECT_TRUE(pasteboard.types().contains(Pasteboard::kdePasswordManagerHint));
}

TEST(PasteboardRoles, FileAndLinkLists)
{
    X11Pasteboard pasteboard;
    copyElsewhere({{QStringLiteral("text/uri-list"),
                    QByteArrayLiteral("# comment\r\nfile:///tmp/a%20b.txt\r\nhttps://example.com/\r\nfile:///tmp/c.pdf\r\n")}});
    // Of the four lines the comment and the web link drop out, and %20 is decoded to a space in
    // the local path.
    const QList<QUrl> files = pasteboard.fileURLs();
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0].toLocalFile(), QStringLiteral("/tmp/a b.txt"));
    EXPECT_EQ(files[1].toLocalFile(), QStringLiteral("/tmp/c.pdf"));
    EXPECT_FALSE(pasteboard.string(Type::url).has_value()); // not a single web link

    copyElsewhere({{QStringLiteral("text/uri-list"), QByteArrayLiteral("https://example.com/x\r\n")}});
    EXPECT_TRUE(pasteboard.fileURLs().isEmpty());
    EXPECT_EQ(pasteboard.string(Type::url), QStringLiteral("https://example.com/x"));

    // The first line names the action, not a file, so three lines give two URLs.
    copyElsewhere({{QStringLiteral("x-special/gnome-copied-files"), QByteArrayLiteral("cut\nfile:///home/u/a.png\nfile:///home/u/b")}});
    const QList<QUrl> gnome = pasteboard.fileURLs();
    ASSERT_EQ(gnome.size(), 2);
    EXPECT_EQ(gnome[0].toLocalFile(), QStringLiteral("/home/u/a.png"));
}

TEST(PasteboardRoles, OurFileWriteOffersBothFileTypes)
{
    X11Pasteboard pasteboard;
    PasteboardContent content;
    content.fileURLs = QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/x y.txt"))};
    // Expected to show up as the KDE password manager hint among the offered types.
    content.hiddenFromOtherManagers = true;
    EXPECT_TRUE(pasteboard.write(content));
    const QStringList types = pasteboard.types();
    EXPECT_TRUE(types.contains(QStringLiteral("text/uri-list")));
    EXPECT_TRUE(types.contains(QStringLiteral("x-special/gnome-copied-files")));
    EXPECT_TRUE(types.contains(Pasteboard::kdePasswordManagerHint));
    ASSERT_EQ(pasteboard.fileURLs().size(), 1);
    EXPECT_EQ(pasteboard.fileURLs().first().toLocalFile(), QStringLiteral("/tmp/x y.txt"));

    content = {};
    // An empty list that was set is still a file write: the type is offered, but no file comes
    // back.
    content.fileURLs = QList<QUrl>{};
    EXPECT_TRUE(pasteboard.write(content));
    EXPECT_TRUE(pasteboard.types().contains(QStringLiteral("text/uri-list")));
    EXPECT_TRUE(pasteboard.fileURLs().isEmpty());
}

TEST(PasteboardRoles, LimitsApplyPerRead)
{
    X11Pasteboard pasteboard;
    copyElsewhere({{QStringLiteral("text/plain"), QByteArray(100, 'x')}, {QStringLiteral("image/png"), QByteArray(50, 'p')}});
    // Limits are inclusive: 100 bytes pass at 100 and are refused, not shortened, at 99. The
    // refusal must not be remembered, since the same content is read again with a larger limit
    // right after.
    EXPECT_FALSE(pasteboard.string(Type::plainText, 99).has_value());
    EXPECT_EQ(pasteboard.string(Type::plainText, 100)->size(), 100);
    EXPECT_FALSE(pasteboard.data(Type::png, 49).has_value());
    EXPECT_EQ(pasteboard.data(Type::png, 50)->size(), 50);
}
