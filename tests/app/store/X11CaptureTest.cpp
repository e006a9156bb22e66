#include "PlatformTestSupport.h"
#include "clips/StoredFilePath.h"
#include "store/PasteboardCapture.h"
#include "platform/x11/X11Pasteboard.h"
#include "platform/x11/X11Workspace.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

// Capture on the real X11 clipboard with xclip as the other program: what the history
// would receive for each kind of copy.
namespace {

QSet<CaptureType> allTypes()
{
    const auto &cases = CaptureType::allCases();
    return QSet<CaptureType>(cases.begin(), cases.end());
}

class X11CaptureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VASTEL_REQUIRE_X11();
        pasteboard = std::make_unique<X11Pasteboard>();
        workspace = std::make_unique<X11Workspace>(QStringList{});
        capture = std::make_unique<PasteboardCapture>(*pasteboard, *workspace);
        settings.captureTypes = allTypes();
        lastCount = pasteboard->changeCount();
    }

    // Polls as the store's timer would until a clip comes or the time is up.
    std::optional<ClipItem> pollForClip(int milliseconds = 5000)
    {
        std::optional<ClipItem> clip;
        waitUntil([&] { return (clip = capture->poll(lastCount, settings)).has_value(); }, milliseconds);
        return clip;
    }

    std::unique_ptr<X11Pasteboard> pasteboard;
    std::unique_ptr<X11Workspace> workspace;
    std::unique_ptr<PasteboardCapture> capture;
    PasteboardCapture::Settings settings;
    qint64 lastCount = 0;
};

} // namespace

TEST_F(X11CaptureTest, EachKindOfCopyBecomesItsClip)
{
    {
        XclipCopy copy(QStringLiteral("UTF8_STRING"), QByteArrayLiteral("# Title\n\n- item"));
        const std::optional<ClipItem> clip = pollForClip();
        ASSERT_TRUE(clip.has_value());
        EXPECT_EQ(clip->kind, ClipItem::Kind::text);
        EXPECT_EQ(clip->text, QStringLiteral("# Title\n\n- item"));
    }
    {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::green);
        const QByteArray png = encodedImage(image, "png");
        XclipCopy copy(QStringLiteral("image/png"), png);
        const std::optional<ClipItem> clip = pollForClip();
        ASSERT_TRUE(clip.has_value());
        EXPECT_EQ(clip->kind, ClipItem::Kind::image);
        EXPECT_EQ(clip->image(), png);
    }
    {
        XclipCopy copy(QStringLiteral("text/uri-list"), QByteArrayLiteral("file:///tmp/one.pdf\r\nfile:///tmp/two.txt\r\n"));
        const std::optional<ClipItem> clip = pollForClip();
        ASSERT_TRUE(clip.has_value());
        EXPECT_EQ(clip->kind, ClipItem::Kind::files);
        EXPECT_EQ(clip->filePaths(), QStringList({QStringLiteral("/tmp/one.pdf"), QStringLiteral("/tmp/two.txt")}));
    }
}

// Programs that offer a picture in one format other than PNG alone (Java and Wine
// programs BMP or JPEG, a browser's copied animation GIF): the history keeps it as PNG,
// the right way round; a damaged one is no clip and the next copy is taken.
TEST_F(X11CaptureTest, APictureOfferedOnlyInAnotherFormatIsKeptAsPNG)
{
    QImage image(12, 8, QImage::Format_RGB32);
    image.fill(QColor(220, 20, 20));
    for (int y = 0; y < 8; ++y)
        for (int x = 6; x < 12; ++x)
            image.setPixelColor(x, y, QColor(20, 20, 220));
    // The same picture as the first of two frames of an animation (Qt writes no GIF).
    const QByteArray animation = QByteArray::fromBase64(
        "R0lGODlhDAAIAIEAANwUFBQU3AAAAAAAACH/C05FVFNDQVBFMi4wAwEAAAAh+QQACgAAACwAAAAADAAIAAAIIAABCBwYoKDBgQQNFkQoUOFChg4DMAQQ"
        "cWJFiA4tOgwIACH5BAAKAAAALAAAAAAMAAgAgRTIFAAAAAAAAAAAAAgSAAEIHEiwoMGDCBMqXMiwYcGAADs=");
    const struct {
        const char *target;
        QByteArray bytes;
    } cases[] = {{"image/bmp", encodedImage(image, "bmp")},   {"image/jpeg", encodedImage(image, "jpeg")},
                 {"image/gif", animation},                     {"image/webp", encodedImage(image, "webp")},
                 {"image/tiff", encodedImage(image, "tiff")}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target);
        const QByteArray &bytes = c.bytes;
        ASSERT_FALSE(bytes.isEmpty());
        XclipCopy copy(QString::fromLatin1(c.target), bytes);
        const std::optional<ClipItem> clip = pollForClip();
        ASSERT_TRUE(clip.has_value());
        EXPECT_EQ(clip->kind, ClipItem::Kind::image);
        const QByteArray png = clip->image().value_or(QByteArray());
        EXPECT_TRUE(png.startsWith("\x89PNG"));
        const QImage kept = QImage::fromData(png, "png");
        ASSERT_EQ(kept.size(), image.size());
        EXPECT_GT(kept.pixelColor(1, 4).red(), 150);
        EXPECT_GT(kept.pixelColor(10, 4).blue(), 150);
    }
    {
        const QByteArray damaged = encodedImage(image, "bmp").left(40);
        XclipCopy copy(QStringLiteral("image/bmp"), damaged);
        EXPECT_FALSE(pollForClip(1500).has_value());
    }
    XclipCopy copy(QStringLiteral("UTF8_STRING"), QByteArrayLiteral("after the pictures"));
    const std::optional<ClipItem> clip = pollForClip();
    ASSERT_TRUE(clip.has_value());
    EXPECT_EQ(clip->text, QStringLiteral("after the pictures"));
}

TEST_F(X11CaptureTest, PasswordHintAndOwnWritesAreNotCaptured)
{
    {
        XclipCopy copy(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
        EXPECT_TRUE(waitUntil([&] { return pasteboard->types().contains(QStringLiteral("x-kde-passwordManagerHint")); }));
        EXPECT_FALSE(pollForClip(300).has_value());
    }
    PasteboardContent own;
    own.text = QStringLiteral("copied back");
    own.otherTypes.insert(PasteboardCapture::ownType, QByteArrayLiteral("plain"));
    EXPECT_TRUE(pasteboard->write(own));
    EXPECT_FALSE(pollForClip(300).has_value());
    EXPECT_EQ(lastCount, pasteboard->changeCount());

    XclipCopy copy(QStringLiteral("UTF8_STRING"), QByteArrayLiteral("next"));
    const std::optional<ClipItem> clip = pollForClip();
    ASSERT_TRUE(clip.has_value());
    EXPECT_EQ(clip->text, QStringLiteral("next"));
}

TEST_F(X11CaptureTest, CopiesWhileAnIgnoredApplicationIsInFrontAreSkipped)
{
    settings.ignoredBundleIDs = {QStringLiteral("xmessage")};
    {
        QProcess window;
        window.start(QStringLiteral("xmessage"), {QStringLiteral("-name"), QStringLiteral("vault"), QStringLiteral("vault")});
        ASSERT_TRUE(waitUntil([&] {
            const auto front = workspace->frontmostApplication();
            return front && front->id == QStringLiteral("xmessage");
        }));
        XclipCopy copy(QStringLiteral("UTF8_STRING"), QByteArrayLiteral("password"));
        EXPECT_TRUE(waitUntil([&] { return pasteboard->types().contains(QStringLiteral("UTF8_STRING")); }));
        EXPECT_FALSE(pollForClip(300).has_value());
        window.kill();
        window.waitForFinished(2000);
    }
    ASSERT_TRUE(waitUntil([&] {
        const auto front = workspace->frontmostApplication();
        return !front || front->id != QStringLiteral("xmessage");
    }));
    XclipCopy copy(QStringLiteral("UTF8_STRING"), QByteArrayLiteral("password"));
    EXPECT_TRUE(pollForClip().has_value()); // the same content from elsewhere is kept
}

// Linux file names are bytes: one that is not UTF-8 is copied back as the very same
// name, not as U+FFFD (which names another file or none).
TEST_F(X11CaptureTest, AFileNameThatIsNotUtf8ComesBackByteForByte)
{
    const QByteArray offered("file:///tmp/caf%E9%20menu.txt\r\nfile:///tmp/%E4%BD%A0%E5%A5%BD.txt\r\n");
    std::optional<ClipItem> clip;
    {
        XclipCopy copy(QStringLiteral("text/uri-list"), offered);
        clip = pollForClip();
    }
    ASSERT_TRUE(clip.has_value());
    ASSERT_EQ(clip->kind, ClipItem::Kind::files);
    ASSERT_EQ(clip->filePaths()->size(), 2);
    EXPECT_EQ(StoredFilePath::nativePath(clip->filePaths()->at(0)), QByteArray("/tmp/caf\xE9 menu.txt"));
    // A UTF-8 name is stored as the plain path every stored clip has.
    EXPECT_EQ(clip->filePaths()->at(1), QString::fromUtf8("/tmp/你好.txt"));

    // Stored and read back, then copied back to the clipboard.
    const std::optional<ClipItem> stored = ClipItem::fromJson(clip->toJson());
    ASSERT_TRUE(stored.has_value());
    PasteboardContent content;
    QList<QUrl> urls;
    for (const QString &path : *stored->filePaths())
        urls.append(StoredFilePath::toURL(path));
    content.fileURLs = urls;
    ASSERT_TRUE(pasteboard->write(content));
    const QByteArray pasted = runToEnd(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                                                 QStringLiteral("clipboard"), QStringLiteral("-t"),
                                                                 QStringLiteral("text/uri-list")});
    EXPECT_EQ(pasted, offered) << pasted.toStdString();
}

// Copies in quick succession, each by another program (as a user copying in one window
// after another): each is captured, the same text twice too, whether the program before
// has ended or still owns the clipboard when the next takes it. A read of the clipboard
// given up because the next copy came must not harm the owner it was asking: xclip ends
// on an answer to a window that is gone, and its copy with it.
TEST_F(X11CaptureTest, CopiesInQuickSuccessionAreEachCaptured)
{
    const struct {
        const char *name;
        bool previousEndsFirst;
    } ways[] = {
        {"after the previous owner ended", true},
        {"while the previous owner still owns", false},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        std::unique_ptr<XclipCopy> previous;
        QString previousText;
        for (int round = 0; round < 20; ++round) {
            const QString text = QStringLiteral("copy %1").arg(round / 2); // each text twice
            if (way.previousEndsFirst)
                previous.reset();
            auto copy = std::make_unique<XclipCopy>(QStringLiteral("UTF8_STRING"), text.toUtf8());
            previous = std::move(copy);
            // The end of the owner before may be seen after the next one took over, and
            // read as its copy: the same clip again, which the history takes as one.
            std::optional<ClipItem> clip;
            do {
                clip = pollForClip();
            } while (clip && clip->text == previousText && text != previousText);
            ASSERT_TRUE(clip.has_value()) << "round " << round << ": nothing captured; settled "
                                          << pasteboard->isSettled() << ", types "
                                          << pasteboard->types().join(u' ').toStdString();
            EXPECT_EQ(clip->text, text) << "round " << round;
            previousText = text;
        }
        previous.reset();
        pollForClip(200); // the last owner's end, seen before the next way starts
    }
}
