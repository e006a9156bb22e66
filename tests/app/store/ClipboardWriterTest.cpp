// The clipboard writer: capture by the poll and every write back, on the
// fake clipboard.
#include "StoreTestSupport.h"
#include "settings/Localization.h"

#include <functional>

#include <gtest/gtest.h>

#include "PlatformTestSupport.h"

using namespace storetest;

namespace {

using Notice = std::pair<QString, bool>;

// Key under which the writer tags its own writes in otherTypes. The value tells which path wrote:
// copy() stores the clip's id, a conversion "word", the plain text path "plain" and a table
// "excel". A cleaned link carries no tag at all.
const QString marker = QStringLiteral("app.vastel.internal");

// Every notice since start() is kept in order with its error flag, so a test can check both what
// was said and that nothing more was said. Tests clear the list between steps when they compare it
// whole.
class WritesTest : public StoreTest {
protected:
    // Has to run before a test dereferences clipboard or expects notices: the callback that fills
    // the list is attached only here.
    ClipboardStore &start(const QList<ClipItem> &items = {})
    {
        ClipboardStore &s = storeWith(items);
        s.onNotice = [this](const QString &message, bool error) { notices.emplace_back(message, error); };
        return s;
    }

    // Copies like another program does and lets the store poll once.
    void copyElsewhere(const PasteboardContent &content)
    {
        // The content is set on the fake directly and not through the writer, so the writer has
        // not noted this change when poll() runs and treats it as someone else's copy.
        pasteboard.setContent(content);
        clipboard->poll();
    }

    // Gives up after 10 seconds and answers false instead of failing by itself. A true answer
    // means only that no conversion is running: it may have been written, dropped or cancelled, so
    // callers check the clipboard and the notices as well.
    bool conversionDone() { return waitUntil([this] { return !clipboard->converting(); }, 10000); }

    std::vector<Notice> notices;
};

} // namespace

TEST_F(WritesTest, ThePollCapturesNewCopiesOnlyWhileRecording)
{
    // Set before monitoring starts, because the test needs content that is already there at that
    // moment.
    pasteboard.setContent(textContent(QStringLiteral("there before")));
    ClipboardStore &s = start();
    ClipboardWriter &w = *clipboard;
    w.setMonitoring(true);
    w.poll();
    EXPECT_TRUE(s.items().isEmpty()); // what was there when monitoring began

    copyElsewhere(textContent(QStringLiteral("first")));
    EXPECT_EQ(texts(s.items()), QStringList{QStringLiteral("first")});

    // Recording off stops the timer; what is copied meanwhile is never captured later.
    preferences.setRecording(false);
    // The preference is not expected to reach the writer within the setter call, so the test waits
    // up to a second for monitoring to follow it, here and when recording is switched on again.
    ASSERT_TRUE(waitUntil([&] { return !w.isMonitoring(); }, 1000));
    // Copied between off and on. Starting again must take the current clipboard as already seen,
    // as the first start did; otherwise the poll below would add a second item.
    pasteboard.setContent(textContent(QStringLiteral("while off")));
    preferences.setRecording(true);
    ASSERT_TRUE(waitUntil([&] { return w.isMonitoring(); }, 1000));
    w.poll();
    EXPECT_EQ(s.items().size(), 1);
    copyElsewhere(textContent(QStringLiteral("after")));
    // The newest clip comes first.
    EXPECT_EQ(texts(s.items()), (QStringList{QStringLiteral("after"), QStringLiteral("first")}));

    // The timer polls by itself.
    pasteboard.setContent(textContent(QStringLiteral("by the timer")));
    // No poll() call here: the count can go from 2 to 3 only through the writer's own timer.
    EXPECT_TRUE(waitUntil([&] { return s.items().size() == 3; }, 3000));

    // After stop() nothing turns monitoring back on.
    w.stop();
    // stop() is final, unlike switching recording off, which can be undone.
    w.setMonitoring(true);
    EXPECT_FALSE(w.isMonitoring());
}

TEST_F(WritesTest, CopyingAClipBackWritesItsContentWithTheMarkerAndIsNotCapturedAgain)
{
    // The clip keeps HTML and RTF beside its text, so the checks below can show that copying back
    // offers the text alone.
    ClipItem rich = storedTextClip(QStringLiteral("plain words"));
    rich.originalHTML = QByteArrayLiteral("<b>plain words</b>");
    rich.setOriginalRTF(QByteArrayLiteral("{\\rtf1 plain words}"));
    // An image clip without picture data and, below, a files clip without paths: copying them must
    // still make a tagged write instead of failing. Their fingerprints are set by hand as there is
    // no content to derive them from.
    ClipItem emptyImage;
    emptyImage.kind = ClipItem::Kind::image;
    emptyImage.fingerprint = ClipItem::digest("none");
    ClipItem noPaths;
    noPaths.kind = ClipItem::Kind::files;
    noPaths.fingerprint = ClipItem::digest("no paths");
    ClipItem files;
    files.kind = ClipItem::Kind::files;
    // The space in the first path shows that paths become proper file URLs and are not pasted
    // together as strings.
    files.setFilePaths(QStringList{QStringLiteral("/tmp/a b.txt"), QStringLiteral("/tmp/c.pdf")});
    files.fingerprint = ClipItem::digest("files");
    ClipboardStore &s = start({rich});
    ClipboardWriter &w = *clipboard;
    w.setMonitoring(true);

    w.copy(rich);
    PasteboardContent written = pasteboard.content();
    EXPECT_EQ(written.text, QStringLiteral("plain words"));
    // These fields are optionals, so the negated "or" holds only if every one of them is absent.
    EXPECT_FALSE(written.html || written.rtf || written.png || written.fileURLs);
    // The id is written without braces and in upper case; QUuid::toString gives lower case, hence
    // the toUpper().
    EXPECT_EQ(written.otherTypes.value(marker), rich.id.toString(QUuid::WithoutBraces).toUpper().toUtf8());
    // The writer notes the change count its own write produced. That is why the poll on the next
    // line finds nothing new.
    EXPECT_EQ(w.lastCount(), pasteboard.changeCount());
    w.poll();
    EXPECT_EQ(s.items().size(), 1);

    w.copy(emptyImage);
    written = pasteboard.content();
    // Nothing is offered but the marker, so the old clipboard content is replaced even though the
    // clip has nothing to paste.
    EXPECT_FALSE(written.text || written.png || written.fileURLs);
    EXPECT_TRUE(written.otherTypes.contains(marker));

    w.copy(noPaths);
    // An empty list, not a missing one: an optional without a value would not equal QList<QUrl>().
    EXPECT_EQ(pasteboard.content().fileURLs, QList<QUrl>());

    w.copy(files);
    EXPECT_EQ(pasteboard.content().fileURLs,
              (QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/a b.txt")), QUrl::fromLocalFile(QStringLiteral("/tmp/c.pdf"))}));

    // One notice for each copy() call. Only the rich clip, which lost its formatting, gets the
    // plain text wording; the two empty clips are reported as copied like the files.
    EXPECT_EQ(notices, (std::vector<Notice>{{QStringLiteral("已复制为纯文本，可按 Ctrl+V 粘贴"), false},
                                            {QStringLiteral("已复制，可按 Ctrl+V 粘贴"), false},
                                            {QStringLiteral("已复制，可按 Ctrl+V 粘贴"), false},
                                            {QStringLiteral("已复制，可按 Ctrl+V 粘贴"), false}}));

    // Even if the count were missed, the marker keeps our write out of the history.
    w.setLastCount(-1);
    // With -1 as the last count the poll sees a difference and has to look at the content, where
    // the marker is what stops the capture.
    w.poll();
    EXPECT_EQ(s.items().size(), 1);
}

TEST_F(WritesTest, ConvertingTheClipboardWritesRichTextAndRecordsTheMarkdown)
{
    ClipboardStore &s = start();
    ClipboardWriter &w = *clipboard;
    // A heading and a table, so that the source and the converted text differ visibly: the '#'
    // must be gone afterwards.
    const QString markdown = QStringLiteral("# Title\n\n| a | b |\n|---|---|\n| 1 | 2 |\n");
    pasteboard.setContent(textContent(markdown));

    w.convertCurrent();
    // convertCurrent() returns before the result is ready. The history entry checked next is made
    // inside the call itself, while the write comes later.
    EXPECT_TRUE(w.converting());
    // The Markdown is in the history at once, before the poll sees it.
    EXPECT_EQ(texts(s.items()), QStringList{markdown});
    ASSERT_TRUE(conversionDone());

    const PasteboardContent written = pasteboard.content();
    ASSERT_TRUE(written.rtf.has_value());
    EXPECT_TRUE(written.rtf->startsWith("{\\rtf1"));
    EXPECT_TRUE(written.rtf->contains("Title"));
    ASSERT_TRUE(written.text.has_value());
    EXPECT_TRUE(written.text->contains(QStringLiteral("Title")));
    // The plain text beside the RTF is the rendered text, not the Markdown source.
    EXPECT_FALSE(written.text->contains(u'#'));
    EXPECT_EQ(written.otherTypes.value(marker), QByteArrayLiteral("word"));
    EXPECT_EQ(notices, (std::vector<Notice>{{QStringLiteral("已转换，回到 Word 按 Ctrl+V 粘贴"), false}}));

    // Again before anything new is copied: the same Markdown, not the plain text left
    // behind, and no second capture.
    const int writes = pasteboard.writes().size();
    // The clipboard now holds the converted text without its '#'. Converting that would lose the
    // heading, so the writer has to go back to the Markdown it started from; the equal RTF below
    // proves that it did.
    w.convertCurrent();
    ASSERT_TRUE(conversionDone());
    // The second run does write again, even though the result is the same, so the user's key press
    // is always answered.
    EXPECT_EQ(pasteboard.writes().size(), writes + 1);
    EXPECT_EQ(pasteboard.content().rtf, written.rtf);
    EXPECT_EQ(s.items().size(), 1);
    w.poll();
    EXPECT_EQ(s.items().size(), 1);
}

TEST_F(WritesTest, ConversionNoticesNameWhatWasKeptAsText)
{
    start();
    ClipboardWriter &w = *clipboard;
    // One image and one raw HTML block, neither of which is carried over as such. The conversion
    // still counts as done, so the error flag stays false and only the message grows a remark.
    pasteboard.setContent(textContent(QStringLiteral("Look: ![cat](cat.png)\n\n<div>raw</div>\n")));
    w.convertCurrent();
    ASSERT_TRUE(conversionDone());
    EXPECT_EQ(notices.back(), Notice(QStringLiteral("已转换，回到 Word 按 Ctrl+V 粘贴（图片/HTML 保留为说明或原文）"), false));
}

TEST_F(WritesTest, ConversionRefusesWhatItCannotOrMustNotConvert)
{
    ClipboardStore &s = start();
    ClipboardWriter &w = *clipboard;
    PasteboardContent secret = textContent(QStringLiteral("hunter2"));
    // The hint type marks the content as a password. The text itself would convert without
    // trouble, so the refusal can come only from the hint.
    secret.otherTypes.insert(QStringLiteral("x-kde-passwordManagerHint"), "secret");
    PasteboardContent image;
    image.png = QByteArrayLiteral("not really a png");

    struct Case { const char *name; PasteboardContent content; QString message; };
    // The limit counts UTF-8 bytes, not characters: 2 MiB is 2,097,152 bytes, so 2,097,153 times
    // 'a' is one too many. 700,000 characters of three bytes each make 2,100,000 bytes and are
    // refused too, although a character count would let them pass.
    const Case cases[] = {
        {"concealed", secret, QStringLiteral("当前内容被标记为私密，未读取或转换")},
        {"blank", textContent(QStringLiteral(" \n\t")), QStringLiteral("请先复制 Markdown 或文本内容")},
        {"image only", image, QStringLiteral("请先复制 Markdown 或文本内容")},
        {"one byte over 2 MiB", textContent(QString(2'097'153, u'a')), QStringLiteral("文本超过 2 MB，请分段转换")},
        {"over 2 MiB in three-byte characters", textContent(QString(700'000, u'中')), QStringLiteral("文本超过 2 MB，请分段转换")},
    };
    for (const Case &c : cases) {
        notices.clear();
        pasteboard.setContent(c.content);
        // Taken after setContent(), so that only a write made by convertCurrent() could change it.
        const int writes = pasteboard.writes().size();
        w.convertCurrent();
        // Checked without waiting: a refusal is decided and reported inside the call, and no
        // background work is started.
        EXPECT_FALSE(w.converting()) << c.name;
        EXPECT_EQ(notices, (std::vector<Notice>{{c.message, true}})) << c.name;
        EXPECT_EQ(pasteboard.writes().size(), writes) << c.name;
    }
    // Refused content is not recorded either. This matters most for the concealed text, as an
    // accepted conversion puts its source into the history at once.
    EXPECT_TRUE(s.items().isEmpty());

    // Exactly 2 MiB is converted.
    notices.clear();
    // The limit is inclusive: 2,097,152 bytes pass, one more does not.
    pasteboard.setContent(textContent(QString(2'097'152, u'a')));
    w.convertCurrent();
    ASSERT_TRUE(conversionDone());
    EXPECT_EQ(notices, (std::vector<Notice>{{QStringLiteral("已转换，回到 Word 按 Ctrl+V 粘贴"), false}}));

    // A clip's text: blank or too long is refused, no text at all is ignored.
    notices.clear();
    // convert() takes a given clip instead of the clipboard and has a single message for blank and
    // too long. Three calls leave two notices, because the image clip has no text and is passed
    // over in silence.
    w.convert(storedTextClip(QStringLiteral("  ")));
    w.convert(storedTextClip(QString(2'097'153, u'a')));
    w.convert(imageClip(QStringLiteral("picture"), 10));
    EXPECT_EQ(notices, (std::vector<Notice>{{QStringLiteral("请输入非空且不超过 2 MB 的文本"), true},
                                            {QStringLiteral("请输入非空且不超过 2 MB 的文本"), true}}));
}

TEST_F(WritesTest, AConversionNeverOverwritesANewerCopyOrWrite)
{
    start();
    ClipboardWriter &w = *clipboard;

    // Something else copied while converting: left alone, and the user is told.
    pasteboard.setContent(textContent(QStringLiteral("**first**")));
    w.convertCurrent();
    // Changed before the event loop turns again, so the conversion is certain to finish on a
    // clipboard that is no longer the one it read.
    pasteboard.setContent(textContent(QStringLiteral("copied meanwhile")));
    ASSERT_TRUE(conversionDone());
    EXPECT_EQ(pasteboard.content().text, QStringLiteral("copied meanwhile"));
    EXPECT_EQ(notices.back(), Notice(QStringLiteral("剪贴板已更新，未覆盖你刚复制的内容；请再次转换"), true));

    // Two conversions in quick succession: only the second is written.
    notices.clear();
    const int writes = pasteboard.writes().size();
    // The second request replaces the first without a notice: one write and one message come out
    // of two calls.
    w.convert(storedTextClip(QStringLiteral("# One")));
    w.convert(storedTextClip(QStringLiteral("# Two")));
    ASSERT_TRUE(conversionDone());
    runEventLoopFor(100); // the first one's result, if it came late, must still be dropped
    ASSERT_EQ(pasteboard.writes().size(), writes + 1);
    EXPECT_EQ(pasteboard.content().text, QStringLiteral("Two"));
    EXPECT_EQ(notices.size(), 1u);

    // A copy made while converting wins.
    notices.clear();
    const ClipItem clip = storedTextClip(QStringLiteral("copied back"));
    w.convert(storedTextClip(QStringLiteral("# Three")));
    w.copy(clip);
    // copy() ends the running conversion at once. The 300 ms after this give a late result time to
    // arrive, and the single notice shows that it was dropped silently.
    EXPECT_FALSE(w.converting());
    runEventLoopFor(300);
    EXPECT_EQ(pasteboard.content().text, QStringLiteral("copied back"));
    EXPECT_EQ(notices, (std::vector<Notice>{{QStringLiteral("已复制为纯文本，可按 Ctrl+V 粘贴"), false}}));
}

TEST_F(WritesTest, TheTableHotKeyCancelsAConversionOnlyByWritingATable)
{
    start();
    ClipboardWriter &w = *clipboard;
    // The event loop does not turn between the two presses, so the conversion is still
    // running when the table is looked for; which background step ends first is open.
    const struct {
        const char *name;
        QString clipboard;
        QString written;   // the clipboard's text at the end
        QByteArray marker; // and its private marker
        std::vector<Notice> told;
    } cases[] = {
        {"no table: the conversion goes on and is written", QStringLiteral("# Title\n\nJust **words**."),
         QStringLiteral("Title\n\nJust words."), QByteArrayLiteral("word"),
         {{QStringLiteral("已转换，回到 Word 按 Ctrl+V 粘贴"), false}, {QStringLiteral("没有识别到表格内容"), true}}},
        {"a table: it is written last", QStringLiteral("| a | b |\n|---|---|\n| 1 | 2 |\n"),
         QStringLiteral("a\tb\n1\t2"), QByteArrayLiteral("excel"),
         {{QStringLiteral("表格已复制，可粘贴到 Word 或 Excel（Ctrl+V）"), false}}},
    };
    for (const auto &c : cases) {
        notices.clear();
        pasteboard.setContent(textContent(c.clipboard));
        w.convertCurrent();
        w.writeCurrentTable();
        // Looking for a table must not cancel the conversion in advance, since the search may find
        // nothing and the user would then be left with neither result.
        EXPECT_TRUE(w.converting()) << c.name; // the key alone cancels nothing
        ASSERT_TRUE(conversionDone()) << c.name;
        // The table step reports last (the conversion has ended): what it says is awaited.
        ASSERT_TRUE(waitUntil([&] {
            // Looks for the expected notices anywhere in the list, because either background step
            // may report first.
            return std::all_of(c.told.begin(), c.told.end(), [&](const Notice &notice) {
                return std::find(notices.begin(), notices.end(), notice) != notices.end();
            });
        }, 10000)) << c.name;
        EXPECT_FALSE(w.converting()) << c.name;
        EXPECT_EQ(pasteboard.content().text, c.written) << c.name;
        EXPECT_EQ(pasteboard.content().otherTypes.value(marker), c.marker) << c.name;
        // A conversion that ended before the table was found was written and reported
        // too; nothing else was said.
        std::vector<Notice> told = notices;
        // Taken out of both lists, as in the table case this notice may or may not have been sent.
        // What is left must match exactly.
        std::erase(told, Notice(QStringLiteral("已转换，回到 Word 按 Ctrl+V 粘贴"), false));
        std::vector<Notice> expected = c.told;
        std::erase(expected, Notice(QStringLiteral("已转换，回到 Word 按 Ctrl+V 粘贴"), false));
        EXPECT_EQ(told, expected) << c.name;
        // Here the conversion is required to finish, so the notice erased above has to have been
        // there: both messages, each once.
        if (c.marker == "word") {
            EXPECT_EQ(notices.size(), 2u) << c.name;
        }
    }
}

TEST_F(WritesTest, ContentThatIsOfferedButCannotBeReadIsToldApartFromTooLarge)
{
    start();
    ClipboardWriter &w = *clipboard;
    const QString unreadable = QStringLiteral("剪贴板内容无法读取，请重新复制");
    const QString tooLarge = QStringLiteral("文本超过 2 MB，请分段转换");
    const struct {
        const char *name;
        std::function<void()> press;
        // No value means that everything on the clipboard can be read, which leaves the size as
        // the only reason to refuse.
        std::optional<Pasteboard::Type> refused; // offered but never handed over
        bool hugeText;
        QString told;
    } cases[] = {
        {"convert, text refused", [&] { w.convertCurrent(); }, Pasteboard::Type::plainText, false, unreadable},
        {"plain text, text refused", [&] { w.convertToPlainText(); }, Pasteboard::Type::plainText, false, unreadable},
        {"table, text refused", [&] { w.writeCurrentTable(); }, Pasteboard::Type::plainText, false, unreadable},
        {"table, HTML refused", [&] { w.writeCurrentTable(); }, Pasteboard::Type::html, false, unreadable},
        {"convert, text too large", [&] { w.convertCurrent(); }, std::nullopt, true, tooLarge},
        {"table, HTML refused and text too large", [&] { w.writeCurrentTable(); }, Pasteboard::Type::html, true, tooLarge},
    };
    for (const auto &c : cases) {
        notices.clear();
        // The small text is itself a valid table, so without the refused type each of these
        // requests would succeed. Cases that refuse plain text replace it below.
        pasteboard.setContent(textContent(c.hugeText ? QString(2'097'153, u'a') : QStringLiteral("| a |\n|---|\n| 1 |")));
        if (c.refused == Pasteboard::Type::plainText) {
            // Emptied first, so that the text type is announced without any readable text left
            // behind it.
            pasteboard.setContent(PasteboardContent());
            pasteboard.offerUnreadable(Pasteboard::Type::plainText);
        } else if (c.refused) {
            // Adds unreadable HTML beside readable text. The table request then reports the
            // unreadable content even though the text holds a table, but a text over the limit
            // takes precedence and is reported as too large.
            pasteboard.offerUnreadable(*c.refused);
        }
        const int writes = pasteboard.writes().size();
        c.press();
        // Waits for the first notice, since not every request is expected to answer within the
        // call.
        ASSERT_TRUE(waitUntil([&] { return !notices.empty(); }, 5000)) << c.name;
        EXPECT_EQ(notices, (std::vector<Notice>{{c.told, true}})) << c.name;
        EXPECT_EQ(pasteboard.writes().size(), writes) << c.name;
        EXPECT_FALSE(w.converting()) << c.name;
    }

    Localization::install(QStringLiteral("en"));
    // The Chinese source text is the lookup key. The source language is installed again right
    // after, because the setting is global and other tests compare Chinese notices.
    const QString english = Localization::text("剪贴板内容无法读取，请重新复制");
    Localization::install(Localization::sourceLanguage);
    EXPECT_EQ(english, QStringLiteral("The clipboard content could not be read. Please copy it again."));
}

TEST_F(WritesTest, PlainTextKeepsOnlyTheStringOfTheClipboard)
{
    ClipboardStore &s = start();
    ClipboardWriter &w = *clipboard;
    w.setMonitoring(true);
    // The outer spaces must survive: only the formatting is removed, the string is not trimmed.
    PasteboardContent rich = textContent(QStringLiteral("  spaced  "));
    rich.html = QByteArrayLiteral("<i>spaced</i>");
    rich.rtf = QByteArrayLiteral("{\\rtf1 spaced}");
    pasteboard.setContent(rich);
    w.convertToPlainText();
    EXPECT_EQ(pasteboard.content().text, QStringLiteral("  spaced  "));
    EXPECT_FALSE(pasteboard.content().html || pasteboard.content().rtf);
    EXPECT_EQ(pasteboard.content().otherTypes.value(marker), QByteArrayLiteral("plain"));
    EXPECT_EQ(notices.back(), Notice(QStringLiteral("已转为无格式文本，可按 Ctrl+V 粘贴"), false));
    w.poll();
    // Unlike convertCurrent(), this path records nothing itself, and the poll skips the write as
    // the writer's own.
    EXPECT_TRUE(s.items().isEmpty());

    PasteboardContent image;
    image.png = QByteArrayLiteral("png bytes");
    pasteboard.setContent(image);
    w.convertToPlainText();
    // With no text to keep, the image stays on the clipboard instead of being cleared.
    EXPECT_EQ(pasteboard.content().png, QByteArrayLiteral("png bytes"));
    EXPECT_EQ(notices.back(), Notice(QStringLiteral("剪贴板里没有可转换的文本"), true));

    // Like every conversion, it refuses more than 2 MiB and leaves the clipboard alone.
    PasteboardContent huge = textContent(QString(2'097'153, u'a'));
    // The HTML serves as a witness: a plain text write would have removed it.
    huge.html = QByteArrayLiteral("<p>kept</p>");
    pasteboard.setContent(huge);
    w.convertToPlainText();
    EXPECT_EQ(pasteboard.content().html, QByteArrayLiteral("<p>kept</p>"));
    EXPECT_EQ(notices.back(), Notice(QStringLiteral("文本超过 2 MB，请分段转换"), true));
}

TEST_F(WritesTest, ATableIsWrittenAsTabSeparatedTextAndHTML)
{
    start();
    ClipboardWriter &w = *clipboard;
    pasteboard.setContent(textContent(QStringLiteral("untouched")));
    // A missing table and one without rows are treated alike: an error notice and no write.
    w.writeTable(std::nullopt);
    w.writeTable(TableExtractor::Table{});
    EXPECT_EQ(pasteboard.content().text, QStringLiteral("untouched"));
    EXPECT_EQ(notices, (std::vector<Notice>{{QStringLiteral("没有识别到表格内容"), true}, {QStringLiteral("没有识别到表格内容"), true}}));

    // A table is a list of rows, each a list of cells. In the text, cells are joined by tabs and
    // rows by line breaks, with none after the last row.
    w.writeTable(TableExtractor::Table{{QStringLiteral("名称"), QStringLiteral("数量")}, {QStringLiteral("苹果"), QStringLiteral("3")}});
    const PasteboardContent written = pasteboard.content();
    EXPECT_EQ(written.text, QStringLiteral("名称\t数量\n苹果\t3"));
    ASSERT_TRUE(written.html.has_value());
    EXPECT_TRUE(written.html->contains("<table"));
    EXPECT_TRUE(QString::fromUtf8(*written.html).contains(QStringLiteral("苹果")));
    EXPECT_EQ(written.otherTypes.value(marker), QByteArrayLiteral("excel"));
    EXPECT_EQ(notices.back(), Notice(QStringLiteral("表格已复制，可粘贴到 Word 或 Excel（Ctrl+V）"), false));
}

// A clip's table ("复制为表格" on the shelf and in the history window) is found and laid
// out off the main thread: a 2 MB table held the shelf for over a second. What is copied
// meanwhile wins, and a newer request drops the older one.
TEST_F(WritesTest, AClipsTableIsFoundOffTheMainThreadAndWrittenUnlessSomethingWasCopiedMeanwhile)
{
    start();
    ClipboardWriter &w = *clipboard;
    // Just under the 2 MB a Markdown text may have.
    QString big = QStringLiteral("| name | amount | date |\n|---|---|---|\n");
    // Stops at the first row that reaches 2,000,000 characters. The text is plain ASCII, so this
    // is also its size in bytes and stays below the 2,097,152 allowed. The remainders only vary
    // the cells: row 0 ends in 1,853,609.0 and 2025-02-1.
    for (int row = 0; big.size() < 2'000'000; ++row)
        big += QStringLiteral("| row %1 | 1,853,609.%2 | 2025-02-%3 |\n").arg(row).arg(row % 100).arg(row % 28 + 1);
    const ClipItem large = storedTextClip(big);
    const qsizetype before = pasteboard.writes().size();
    w.writeTableOf(large);
    EXPECT_EQ(pasteboard.writes().size(), before); // nothing yet: the search runs on the pool
    // Ends on a write or on any notice, so a refusal shows at once and does not use up the whole
    // minute.
    ASSERT_TRUE(waitUntil([&] { return pasteboard.writes().size() > before || !notices.empty(); }, 60000));
    ASSERT_GT(pasteboard.writes().size(), before) << notices.back().first.toStdString();
    // The commas inside the amounts stay part of their cells, and the Markdown separator row is
    // not copied.
    EXPECT_TRUE(pasteboard.content().text->startsWith(QStringLiteral("name\tamount\tdate\nrow 0\t1,853,609.0\t2025-02-1\n")));
    EXPECT_EQ(pasteboard.content().otherTypes.value(marker), QByteArrayLiteral("excel"));
    EXPECT_EQ(notices.back(), Notice(QStringLiteral("表格已复制，可粘贴到 Word 或 Excel（Ctrl+V）"), false));

    // Copied elsewhere while the table is searched: that copy stays, and it is said.
    w.writeTableOf(large);
    copyElsewhere(textContent(QStringLiteral("theirs")));
    // The last notice is still the success of the first search, so the wait checks the wording and
    // not merely that a notice exists.
    ASSERT_TRUE(waitUntil([&] { return notices.back().first.startsWith(QStringLiteral("剪贴板已更新")); }, 20000));
    EXPECT_EQ(pasteboard.content().text, QStringLiteral("theirs"));

    // Two requests: only the newer is written; a text without a table says so.
    notices.clear();
    w.writeTableOf(large);
    // Far smaller than the first, so its search can finish while the large one is still running.
    // The 300 ms below leave room for the older result, which must not be written or reported.
    w.writeTableOf(storedTextClip(QStringLiteral("| a | b |\n|---|---|\n| 1 | 2 |")));
    ASSERT_TRUE(waitUntil([&] { return !notices.empty(); }, 20000));
    runEventLoopFor(300);
    EXPECT_EQ(pasteboard.content().text, QStringLiteral("a\tb\n1\t2"));
    EXPECT_EQ(notices.size(), 1u);
    w.writeTableOf(storedTextClip(QStringLiteral("no table here")));
    ASSERT_TRUE(waitUntil([&] { return notices.size() == 2; }));
    EXPECT_EQ(notices.back(), Notice(QStringLiteral("没有识别到表格内容"), true));
    EXPECT_EQ(pasteboard.content().text, QStringLiteral("a\tb\n1\t2"));
}

TEST_F(WritesTest, ACleanedLinkIsWrittenWithoutMarkerAndRecordedOnce)
{
    ClipboardStore &s = start();
    ClipboardWriter &w = *clipboard;
    w.setMonitoring(true);
    const QString link = QStringLiteral("https://example.com/article");
    w.writeCleanedURL(link, QStringLiteral("Firefox"));
    EXPECT_EQ(pasteboard.content().text, link);
    // Without the marker other programs and the poll see an ordinary copy. The clip is recorded by
    // the call itself, and the poll below must not add it a second time.
    EXPECT_TRUE(pasteboard.content().otherTypes.isEmpty());
    ASSERT_EQ(s.items().size(), 1);
    EXPECT_EQ(s.items().first().text, link);
    // The source is the program named by the caller, since the poll never gets to record this
    // copy.
    EXPECT_EQ(s.items().first().source, QStringLiteral("Firefox"));
    EXPECT_EQ(s.items().first().fingerprint, ClipItem::digest(link.toUtf8()));
    w.poll();
    EXPECT_EQ(s.items().size(), 1);
    EXPECT_EQ(notices.back(), Notice(QStringLiteral("已清理 URL：") + link, false));
}

// A write the desktop did not take (another program took the clipboard later) is told
// as a failure, never as done, and what the other program copied is still captured.
TEST_F(WritesTest, AWriteTheDesktopDidNotTakeIsReportedAndTheOtherCopyStays)
{
    ClipboardStore &s = start({storedTextClip(QStringLiteral("from history"))});
    ClipboardWriter &w = *clipboard;
    w.setMonitoring(true);
    // All the write paths share this one failure notice, so each case can be held to the same
    // expectation.
    const Notice failed(QStringLiteral("无法写入剪贴板，请再试一次"), true);
    struct Case {
        const char *name;
        std::function<void()> write;
    };
    // Apart from the conversion these writes report before they return. The conversion has to be
    // awaited, or the notices would be compared too early.
    const std::vector<Case> cases = {
        {"copy a clip", [&] { w.copy(s.items().first()); }},
        {"plain text", [&] { w.convertToPlainText(); }},
        {"table", [&] { w.writeTable(TableExtractor::Table{{QStringLiteral("a"), QStringLiteral("b")}}); }},
        {"cleaned link", [&] { w.writeCleanedURL(QStringLiteral("https://example.com/a"), QStringLiteral("Firefox")); }},
        {"marked text", [&] { EXPECT_FALSE(w.writeMarkedText(QStringLiteral("bang"), QByteArrayLiteral("bang"))); }},
        {"conversion", [&] {
             w.convertCurrent();
             conversionDone();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        pasteboard.setRefusesWrites(false);
        // The case name makes each text unique, so every copy is a new clip, and the leading '#'
        // gives the conversion some Markdown. The poll records it before the clips are counted.
        copyElsewhere(textContent(QStringLiteral("# theirs %1").arg(QString::fromLatin1(c.name))));
        const qsizetype clips = s.items().size();
        // Switched on only now, after the other program's copy is in place, so that just the
        // writer's own attempt is refused.
        pasteboard.setRefusesWrites(true);
        notices.clear();
        c.write();
        EXPECT_EQ(notices, std::vector<Notice>{failed});
        EXPECT_EQ(pasteboard.content().text, QStringLiteral("# theirs %1").arg(QString::fromLatin1(c.name)));
        EXPECT_EQ(s.items().size(), clips); // nothing recorded as if it had been written
        // The next copy elsewhere is captured as usual.
        pasteboard.setRefusesWrites(false);
        copyElsewhere(textContent(QStringLiteral("next %1").arg(QString::fromLatin1(c.name))));
        // A failed write must not leave the writer believing that it has already seen the
        // clipboard's latest state, or this copy would be missed.
        EXPECT_EQ(s.items().first().text, QStringLiteral("next %1").arg(QString::fromLatin1(c.name)));
    }
}
