/*
 * Checks how the text preview chooses between plain text and rendered Markdown, and when it does
 * the work for either. A view is built from a clip and the fixture's preferences. HTML arrives
 * later through the event loop, so the tests wait for it, while the text view is filled at once
 * when its text is to show. Changing the clip or the font size starts a new rendering under a
 * higher generation number, and only the newest result is taken.
 */
#include "CommandTestSupport.h"
#include "PlatformTestSupport.h"

#include "shelf/ShelfTextPreviewView.h"
#include "views/LongLineTextEdit.h"

#include <QFontInfo>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class ShelfTextPreviewViewTest : public ::testing::Test {
protected:
    // The views are locals of the test bodies and read these preferences, so the fixture has to
    // outlive them, as a member does.
    RouterFixture f;
};

TEST_F(ShelfTextPreviewViewTest, PlainTextShowsAsItIsWithoutRendering)
{
    ShelfTextPreviewView view(textClip(QStringLiteral("just words\nsecond line"), QStringLiteral("Terminal")),
                              f.preferences);
    view.show();
    EXPECT_FALSE(view.isMarkdown());
    EXPECT_FALSE(view.renderedButton()->isVisible());
    EXPECT_EQ(view.textView()->text(), QStringLiteral("just words\nsecond line"));
    // Plain text is shown at 15 pixels; the Markdown source below is at 14 and in a fixed-pitch
    // font.
    EXPECT_EQ(view.textView()->font().pixelSize(), 15);
    EXPECT_TRUE(view.textView()->isVisible());
    EXPECT_EQ(view.preview(), nullptr);
    // A rendering would come back through the event loop, so it gets time to arrive before the
    // HTML is found still empty.
    runEventLoopFor(50);
    EXPECT_EQ(view.html(), QString());
}

TEST_F(ShelfTextPreviewViewTest, MarkdownRendersAndSwitchesToItsSource)
{
    ShelfTextPreviewView view(textClip(QStringLiteral("# Title\n\n- **bold** item")), f.preferences);
    view.show();
    EXPECT_TRUE(view.isMarkdown());
    EXPECT_FALSE(view.showSource());
    EXPECT_TRUE(view.renderedButton()->isChecked());
    ASSERT_TRUE(waitUntil([&] { return !view.html().isEmpty(); }));
    EXPECT_TRUE(view.html().contains(QStringLiteral("<h1")));
    EXPECT_TRUE(view.html().contains(QStringLiteral("<strong>bold</strong>")));

    view.sourceButton()->click();
    EXPECT_TRUE(view.showSource());
    EXPECT_TRUE(view.textView()->isVisible());
    EXPECT_EQ(view.textView()->font().pixelSize(), 14);
    EXPECT_TRUE(QFontInfo(view.textView()->font()).fixedPitch());
    EXPECT_EQ(view.textView()->text(), QStringLiteral("# Title\n\n- **bold** item"));
    EXPECT_TRUE(view.textView()->textInteractionFlags() & Qt::TextSelectableByMouse);
}

TEST_F(ShelfTextPreviewViewTest, ARenderingOvertakenByANewerOneIsDropped)
{
    ShelfTextPreviewView view(textClip(QStringLiteral("# First clip")), f.preferences);
    int taken = 0;
    // Counts the renderings the view accepts; one that is dropped must not raise this signal.
    QObject::connect(&view, &ShelfTextPreviewView::rendered, &view, [&] { ++taken; });
    // Another clip, and another document size, before the first rendering is back.
    view.setItem(textClip(QStringLiteral("# Second clip")));
    f.preferences.setFontSize(f.preferences.fontSize() + 2);
    // The constructor starts generation 1, the new clip 2 and the new font size 3.
    const quint64 last = view.generation();
    EXPECT_EQ(last, 3u);
    ASSERT_TRUE(waitUntil([&] { return taken > 0; }));
    // The wait goes on after the first accepted result, so that an older rendering arriving late
    // would be counted too.
    runEventLoopFor(100);
    EXPECT_EQ(taken, 1);
    EXPECT_TRUE(view.html().contains(QStringLiteral("Second clip")));
    EXPECT_FALSE(view.html().contains(QStringLiteral("First clip")));
    EXPECT_TRUE(view.html().contains(QStringLiteral("%1pt").arg(f.preferences.fontSize()))
                || view.html().contains(QStringLiteral("%1px").arg(f.preferences.fontSize())));
}

// A one-line clip as long as the capture takes shows in pieces (laid out whole, such a
// line stopped the shelf for minutes), and a Markdown clip's text is laid out only when
// its source is asked for.
TEST_F(ShelfTextPreviewViewTest, ALongLineIsShownInPiecesAndOnlyWhenItIsShown)
{
    const QString line(2 * 1024 * 1024, u'a');
    ShelfTextPreviewView plain(textClip(line), f.preferences);
    plain.show();
    // Compared inside EXPECT_TRUE, because a failing EXPECT_EQ would print both strings of two
    // million characters.
    EXPECT_TRUE(plain.textView()->text() == line);
    EXPECT_GE(plain.textView()->paragraphCount(), line.size() / LongLineTextEdit::pieceLength);

    const QString markdown = QStringLiteral("# Title\n\n") + line;
    ShelfTextPreviewView rendered(textClip(markdown), f.preferences);
    rendered.show();
    ASSERT_TRUE(rendered.isMarkdown());
    EXPECT_TRUE(rendered.textView()->text().isEmpty());
    rendered.setShowSource(true);
    EXPECT_TRUE(rendered.textView()->text() == markdown);
    // Another clip starts empty again until its text shows.
    rendered.setItem(textClip(QStringLiteral("# Next")));
    // The source was showing when the clip changed, yet the text view is empty: the new clip does
    // not inherit the laid-out source, and it has to be asked for again.
    EXPECT_TRUE(rendered.textView()->text().isEmpty());
    rendered.setShowSource(true);
    EXPECT_EQ(rendered.textView()->text(), QStringLiteral("# Next"));
}

} // namespace
