/*
 * Drives PasteboardCapture against a fake clipboard and a fake workspace, so each case decides
 * what was copied and which program was in front. Most cases go through copyAndPoll, which sets
 * the content, polls once and hands back the clip or nothing. The change count and the settings
 * live in the fixture and carry over from one poll to the next, so the order of the copies within
 * a case matters. A few cases use readCurrent instead, which works without the count and is told
 * by its first argument whether to filter by type.
 */
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeWorkspace.h"
#include "settings/Localization.h"
#include "store/PasteboardCapture.h"
#include "TestEnvironment.h"
#include "PlatformTestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The list is bound to one name first, so that both iterators belong to the same container.
QSet<CaptureType> allTypes()
{
    const auto &cases = CaptureType::allCases();
    return QSet<CaptureType>(cases.begin(), cases.end());
}

// One-bit pictures: any size for little memory.
QByteArray monoPNG(int width, int height)
{
    // At one bit a pixel, 4000 x 10000 takes 5 MB before encoding; at 32 bits it would take 160
    // MB.
    QImage image(width, height, QImage::Format_Mono);
    // A new QImage has undefined pixels; the fill makes the encoded bytes the same in each run.
    image.fill(0);
    return encodedImage(image, "png");
}

PasteboardContent text(const QString &value)
{
    PasteboardContent content;
    content.text = value;
    return content;
}

class PasteboardCaptureTest : public ::testing::Test {
protected:
    PasteboardCaptureTest()
    {
        // All types are on from the start, so a case that expects no clip fails for its own reason
        // and not because of the type filter.
        settings.captureTypes = allTypes();
        workspace.setFrontmost(RunningApplication{QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor"), 1, 1});
    }

    // A copy in another program followed by one poll.
    std::optional<ClipItem> copyAndPoll(const PasteboardContent &content)
    {
        // This counts as a change even when the text is the same as before; the
        // ignored-application case copies the same text twice and relies on it.
        pasteboard.setContent(content);
        return capture.poll(lastCount, settings);
    }

    // The capture is built from the two fakes, so they have to be declared before it: members are
    // constructed in this order and destroyed in reverse.
    FakePasteboard pasteboard;
    FakeWorkspace workspace;
    PasteboardCapture capture{pasteboard, workspace};
    PasteboardCapture::Settings settings;
    // Each poll moves this on to the count it has seen. Starting at 0 makes the first copy of a
    // case a change.
    qint64 lastCount = 0;
};

} // namespace

TEST_F(PasteboardCaptureTest, PollWithoutChangeReadsNothing)
{
    ASSERT_TRUE(copyAndPoll(text(QStringLiteral("a"))).has_value());
    // Taken after one real capture, when lastCount already matches the clipboard. The ten polls
    // that follow may then cost neither a read nor a question about the front program, which
    // matters because polling goes on all the time.
    const int reads = pasteboard.reads();
    const int queries = workspace.frontmostQueries();
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(capture.poll(lastCount, settings).has_value());
    EXPECT_EQ(pasteboard.reads(), reads);
    EXPECT_EQ(workspace.frontmostQueries(), queries);
}

TEST_F(PasteboardCaptureTest, TextWithItsFlavoursSourceAndFingerprint)
{
    // The spaces in front and the line break at the end would disappear if the text were trimmed
    // on its way into the clip.
    PasteboardContent content = text(QStringLiteral("  # Notes\n"));
    content.html = QByteArrayLiteral("<h1>Notes</h1>");
    content.rtf = QByteArrayLiteral("{\\rtf1 Notes}");
    const std::optional<ClipItem> clip = copyAndPoll(content);
    ASSERT_TRUE(clip.has_value());
    EXPECT_EQ(clip->kind, ClipItem::Kind::text);
    EXPECT_EQ(clip->text, QStringLiteral("  # Notes\n")); // exactly as read
    EXPECT_EQ(clip->originalHTML, content.html);
    EXPECT_EQ(clip->originalRTF(), content.rtf);
    EXPECT_EQ(clip->source, QStringLiteral("Text Editor"));
    // Only the UTF-8 bytes of the text go into the digest, not the HTML or RTF, so the same text
    // copied with other formatting has the same fingerprint.
    EXPECT_EQ(clip->fingerprint, ClipItem::digest(QByteArrayLiteral("  # Notes\n")));
    EXPECT_FALSE(clip->pinned);
    EXPECT_FALSE(clip->favorite().has_value());
    EXPECT_FALSE(clip->groupID().has_value());

    // With no program in front the source falls back to a fixed Chinese word. It is stored as it
    // is and also serves as the key that Localization turns into "App" for English.
    workspace.setFrontmost(std::nullopt);
    EXPECT_EQ(copyAndPoll(text(QStringLiteral("b")))->source, QString::fromUtf8("应用"));
    EXPECT_EQ(Localization::text(QString::fromUtf8("应用"), QStringLiteral("en")), QStringLiteral("App"));
}

TEST_F(PasteboardCaptureTest, ConcealedTransientAndOwnContentIsNeverCaptured)
{
    for (const QString &marker : PasteboardCapture::secretTypes) {
        // The text is ordinary and would be captured by itself, so the marker added to it is the
        // only reason for a refusal.
        PasteboardContent content = text(QStringLiteral("hunter2"));
        content.otherTypes.insert(marker, QByteArrayLiteral("1"));
        EXPECT_FALSE(copyAndPoll(content).has_value()) << marker.toStdString();
        // Not even the commands that read the clipboard directly get it.
        EXPECT_FALSE(capture.readCurrent(false, allTypes()).has_value()) << marker.toStdString();
    }
    PasteboardContent own = text(QStringLiteral("copied back"));
    own.otherTypes.insert(PasteboardCapture::ownType, QByteArrayLiteral("plain"));
    EXPECT_FALSE(copyAndPoll(own).has_value());
    PasteboardContent hidden = text(QStringLiteral("from a manager"));
    // A field of the content, not one of the marker types, so the loop above does not cover it.
    hidden.hiddenFromOtherManagers = true;
    EXPECT_FALSE(copyAndPoll(hidden).has_value());
    // The next ordinary copy is captured as usual.
    EXPECT_TRUE(copyAndPoll(text(QStringLiteral("ordinary"))).has_value());
}

TEST_F(PasteboardCaptureTest, RecordingOffAndIgnoredApplications)
{
    // A poll with recording off gives nothing but still moves lastCount past A. If it left the
    // count alone, switching recording on would bring in what was copied while it was off.
    settings.recording = false;
    EXPECT_FALSE(copyAndPoll(text(QStringLiteral("A"))).has_value());
    settings.recording = true;
    EXPECT_FALSE(capture.poll(lastCount, settings).has_value()); // A was seen while off
    EXPECT_TRUE(copyAndPoll(text(QStringLiteral("B"))).has_value());

    settings.ignoredBundleIDs = {QStringLiteral("org.keepassxc.KeePassXC")};
    // The first field, the id, is what the ignored list is matched against; the second is the name
    // a clip shows as its source.
    workspace.setFrontmost(RunningApplication{QStringLiteral("org.keepassxc.KeePassXC"), QStringLiteral("KeePassXC"), 2, 2});
    EXPECT_FALSE(copyAndPoll(text(QStringLiteral("pw"))).has_value());
    // Compared exactly: another letter case is another application.
    workspace.setFrontmost(RunningApplication{QStringLiteral("org.keepassxc.keepassxc"), QStringLiteral("K"), 3, 3});
    EXPECT_TRUE(copyAndPoll(text(QStringLiteral("pw"))).has_value());
}

TEST_F(PasteboardCaptureTest, TextAndFlavourLimits)
{
    // The limit itself still passes and one byte more does not. For the multi-byte copy, take a
    // limit of 10: 10 / 3 + 1 gives 4 characters of three bytes each, 12 bytes in all, so it is
    // refused although 4 characters are far fewer than 10.
    const QString exact(int(PasteboardCapture::maximumTextBytes), u'x');
    EXPECT_TRUE(copyAndPoll(text(exact)).has_value());
    EXPECT_FALSE(copyAndPoll(text(exact + u'x')).has_value());
    // Multi-byte characters count in UTF-8 bytes.
    EXPECT_FALSE(copyAndPoll(text(QString(int(PasteboardCapture::maximumTextBytes / 3 + 1), QChar(0x4E2D)))).has_value());

    PasteboardContent content = text(QStringLiteral("table"));
    // A flavour that is too large is dropped by itself: the text and the small RTF beside it still
    // make a clip.
    content.html = QByteArray(3 * 1000 * 1000, 'h');
    content.rtf = QByteArrayLiteral("{\\rtf1 table}");
    const std::optional<ClipItem> clip = copyAndPoll(content);
    ASSERT_TRUE(clip.has_value());
    EXPECT_FALSE(clip->originalHTML.has_value());
    EXPECT_EQ(clip->originalRTF(), content.rtf);
}

TEST_F(PasteboardCaptureTest, BlankTextFallsThroughToLinkOrImage)
{
    EXPECT_FALSE(copyAndPoll(text(QStringLiteral(" \n\t "))).has_value());
    PasteboardContent withImage = text(QStringLiteral("  "));
    withImage.png = monoPNG(4, 4);
    const std::optional<ClipItem> image = copyAndPoll(withImage);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->kind, ClipItem::Kind::image);
    EXPECT_EQ(image->image(), withImage.png); // PNG kept exactly as read

    // No text at all here: the address becomes the text of the clip.
    PasteboardContent link;
    link.url = QStringLiteral("https://example.com/a");
    const std::optional<ClipItem> linkClip = copyAndPoll(link);
    ASSERT_TRUE(linkClip.has_value());
    EXPECT_EQ(linkClip->text, QStringLiteral("https://example.com/a"));
    EXPECT_FALSE(linkClip->originalHTML.has_value());
}

TEST_F(PasteboardCaptureTest, CaptureTypesFilterTextLinksAndImages)
{
    // The type is judged by what the text holds, so a text that is just an address needs the link
    // type even though it arrives as plain text.
    settings.captureTypes = {CaptureType::text};
    EXPECT_FALSE(copyAndPoll(text(QStringLiteral("https://example.com/x"))).has_value()); // a link, not text
    EXPECT_TRUE(copyAndPoll(text(QStringLiteral("plain words"))).has_value());
    PasteboardContent image;
    image.png = monoPNG(2, 2);
    EXPECT_FALSE(copyAndPoll(image).has_value());
    // Commands read without the filter.
    pasteboard.setContent(text(QStringLiteral("https://example.com/x")));
    // The set passed here still holds only text, yet the link comes back: false as the first
    // argument switches the filter off.
    const std::optional<ClipItem> unfiltered = capture.readCurrent(false, settings.captureTypes);
    ASSERT_TRUE(unfiltered.has_value());
    EXPECT_EQ(unfiltered->captureType(), CaptureType::link);
}

TEST_F(PasteboardCaptureTest, FilesFirstHundredFilteredPathByPath)
{
    QList<QUrl> urls;
    // Even numbers are .txt and odd ones .pdf, 75 of each.
    for (int i = 0; i < 150; ++i)
        urls.append(QUrl::fromLocalFile(QStringLiteral("/data/f%1.%2").arg(i).arg(i % 2 ? QStringLiteral("pdf") : QStringLiteral("txt"))));
    PasteboardContent files;
    files.fileURLs = urls;
    files.text = QStringLiteral("f0.txt f1.pdf"); // file managers offer names as text too
    std::optional<ClipItem> clip = copyAndPoll(files);
    ASSERT_TRUE(clip.has_value());
    EXPECT_EQ(clip->kind, ClipItem::Kind::files);
    ASSERT_EQ(clip->filePaths()->size(), 100);
    EXPECT_EQ(clip->filePaths()->first(), QStringLiteral("/data/f0.txt"));
    EXPECT_EQ(clip->fingerprint, ClipItem::digest(clip->filePaths()->join(u'\n').toUtf8()));

    // The cut to 100 comes before the type filter: f0 to f99 hold 50 .txt files, so 50 remain.
    // Filtering first would have left all 75.
    settings.captureTypes.remove(CaptureType::pdf);
    clip = copyAndPoll(files);
    ASSERT_TRUE(clip.has_value());
    EXPECT_EQ(clip->filePaths()->size(), 50);
    for (const QString &path : *clip->filePaths())
        EXPECT_TRUE(path.endsWith(QStringLiteral(".txt")));

    settings.captureTypes.remove(CaptureType::files);
    EXPECT_FALSE(copyAndPoll(files).has_value()); // and the text beside them is not tried
}

TEST_F(PasteboardCaptureTest, ImagePixelLimitAndTiffConversion)
{
    PasteboardContent wide;
    // The longest side here, 9000, is shorter than the 10000 accepted below, so the limit is on
    // the product and not on the longest side.
    wide.png = monoPNG(5000, 9000); // 45,000,000 pixels
    EXPECT_FALSE(copyAndPoll(wide).has_value());
    PasteboardContent exact;
    exact.png = monoPNG(4000, 10000); // 40,000,000 pixels
    EXPECT_TRUE(copyAndPoll(exact).has_value());

    QImage picture(3, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    PasteboardContent tiff;
    tiff.tiff = encodedImage(picture, "tiff");
    const std::optional<ClipItem> clip = copyAndPoll(tiff);
    ASSERT_TRUE(clip.has_value());
    ASSERT_TRUE(clip->image()->startsWith("\x89PNG"));
    // The digest is of the converted PNG, not of the TIFF bytes that were offered.
    EXPECT_EQ(clip->fingerprint, ClipItem::digest(*clip->image()));

    PasteboardContent broken;
    // Begins like a PNG but holds no picture, so a check of the first bytes alone would let it
    // through.
    broken.png = QByteArrayLiteral("\x89PNG not really");
    EXPECT_FALSE(copyAndPoll(broken).has_value());
}

TEST_F(PasteboardCaptureTest, WeChatCachedPictureIsReadFromDiskOnlyWhenSafe)
{
    workspace.setFrontmost(RunningApplication{QStringLiteral("com.tencent.wechat"), QString::fromUtf8("微信"), 5, 5});
    const QString folder = TestEnvironment::home() + QStringLiteral("/xwechat_files/cache");
    QDir().mkpath(folder);
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QString picturePath = folder + QStringLiteral("/pic.jpg");
    QFile file(picturePath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(encodedImage(picture, "jpeg"));
    // Closed before the poll, since written bytes may still sit in the buffer of QFile and the
    // capture reads the picture from disk.
    file.close();

    PasteboardContent cached;
    cached.fileURLs = QList<QUrl>{QUrl::fromLocalFile(picturePath)};
    std::optional<ClipItem> clip = copyAndPoll(cached);
    ASSERT_TRUE(clip.has_value());
    EXPECT_EQ(clip->kind, ClipItem::Kind::image);
    EXPECT_TRUE(clip->image()->startsWith("\x89PNG"));

    // A document from the same program stays a file reference.
    PasteboardContent document;
    // This file is never created: a file clip needs only the path.
    document.fileURLs = QList<QUrl>{QUrl::fromLocalFile(folder + QStringLiteral("/report.docx"))};
    clip = copyAndPoll(document);
    ASSERT_TRUE(clip.has_value());
    EXPECT_EQ(clip->kind, ClipItem::Kind::files);

    // A FIFO named like a picture is never opened (it would block); it stays a reference.
    const QString fifo = folder + QStringLiteral("/trap.png");
    // Folder and ending both fit a cached picture, so only the kind of file sets it apart. Opening
    // a FIFO for reading waits for a writer, so a mistake here would hang the test instead of
    // failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    PasteboardContent trap;
    trap.fileURLs = QList<QUrl>{QUrl::fromLocalFile(fifo)};
    clip = copyAndPoll(trap);
    ASSERT_TRUE(clip.has_value());
    EXPECT_EQ(clip->kind, ClipItem::Kind::files);
}

TEST_F(PasteboardCaptureTest, ChangeWhileReadingGivesNothingAndNextPollTakesIt)
{
    pasteboard.setContent(text(QStringLiteral("first")));
    // Runs inside the read, so the content changes halfway through. The read then gives nothing
    // rather than a mixture of both copies, and since readCurrent leaves lastCount alone, the poll
    // still finds the second copy.
    pasteboard.beforeNextRead([this] { pasteboard.setContent(text(QStringLiteral("second"))); });
    EXPECT_FALSE(capture.readCurrent(true, settings.captureTypes).has_value());
    const std::optional<ClipItem> next = capture.poll(lastCount, settings);
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->text, QStringLiteral("second"));
}
