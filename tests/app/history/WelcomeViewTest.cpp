// The welcome text of the history window: it names only what brings the shelf up on
// this desktop, keeps a key combination on one line, and follows a switch between light
// and dark while it shows. Set VASTEL_SCREENSHOT_DIR to keep a picture of each look.
#include "PlatformTestSupport.h"
#include "ColourTestSupport.h"
#include "appearance/AppAppearance.h"
#include "appearance/SystemColor.h"
#include "desktop/WindowPresenter.h"
#include "history/WelcomeView.h"
#include "platform/fake/FakeTaskbarPresence.h"
#include "settings/Localization.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// The part of the description that no tray state or shortcut changes. It starts with a line break,
// so the tests can append it to the sentence under test and compare the whole text.
const QString rest = QStringLiteral("\n在这里预览内容、固定常用条目，或导出为 Word 文档。");

// Finds a label by its exact text. The texts passed in are in the source language, so that
// language has to be installed when the view is built. Returns null when nothing matches, so
// callers check before use.
QLabel *labelReading(const QWidget &view, const QString &text)
{
    for (QLabel *label : view.findChildren<QLabel *>()) {
        if (label->text() == text)
            return label;
    }
    return nullptr;
}

} // namespace

TEST(WelcomeViewTest, NamesTheTrayIconOnlyWhileThereIsOne)
{
    // Only the second combination, the shelf's, appears in the description. The tray wording is
    // expected before any call to setTrayShown, so a new view starts out assuming an icon.
    WelcomeView view(QStringLiteral("Ctrl+Alt+Super+W"), QStringLiteral("Ctrl+Alt+Space"));
    EXPECT_EQ(view.description(),
              QStringLiteral("复制的内容会挂在晾衣架上：按 Ctrl+Alt+Space，或点击托盘图标并选择“显示晾衣架”即可查看。") + rest);
    view.setTrayShown(false);
    EXPECT_EQ(view.description(), QStringLiteral("复制的内容会挂在晾衣架上：按 Ctrl+Alt+Space 即可查看。") + rest);
    // A new shelf key keeps what the desktop has.
    view.setShelfShortcut(QStringLiteral("Ctrl+Shift+V"));
    EXPECT_EQ(view.description(), QStringLiteral("复制的内容会挂在晾衣架上：按 Ctrl+Shift+V 即可查看。") + rest);

    // The icon switched on and off, or a tray that comes and goes, reaches the text
    // through the window presenter.
    FakeTaskbarPresence taskbar;
    WindowPresenter presenter{taskbar};
    QObject::connect(&presenter, &WindowPresenter::statusItemShownChanged, &view, &WelcomeView::setTrayShown);
    // Set by hand to the opposite of what comes next: the check after it can pass only if the
    // presenter's signal reached the view.
    view.setTrayShown(true);
    presenter.setStatusItemShown(false);
    EXPECT_FALSE(view.description().contains(QStringLiteral("托盘")));
    presenter.setStatusItemShown(true);
    EXPECT_TRUE(view.description().contains(QStringLiteral("托盘图标")));

    // The view is built and updated while English is installed. The source language returns before
    // the check, so the description has to keep the text it was given, and later tests find their
    // labels by the source text.
    Localization::install(QStringLiteral("en"));
    const WelcomeView english(QStringLiteral("Ctrl+Alt+Super+W"), QStringLiteral("Ctrl+Alt+Space"));
    const_cast<WelcomeView &>(english).setTrayShown(false);
    Localization::install(Localization::sourceLanguage);
    EXPECT_TRUE(english.description().startsWith(QStringLiteral("What you copy hangs on the clothesline: press Ctrl+Alt+Space to see it.\n")))
        << english.description().toStdString();
}

TEST(WelcomeViewTest, AKeyCombinationStaysOnOneLine)
{
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const struct {
        const char *keys;
        bool whole;
    } cases[] = {
        {"Ctrl+Alt+Super+W", true}, // wider than the step at 12 pixels: drawn a little smaller
        {"Ctrl+V", true},
        {"Ctrl+Alt+Shift+Super+Space", false}, // too long even small: breaks after a "+"
    };
    for (const auto &c : cases) {
        const QString keys = QString::fromLatin1(c.keys);
        WelcomeView view(keys, QStringLiteral("Ctrl+Alt+Space"));
        view.resize(640, 600);
        // Shown and given a turn of the event loop, so that the label's font and layout are
        // settled before they are measured.
        view.show();
        QCoreApplication::processEvents();
        // The plain combination comes back even in the last case, where the label's own text
        // carries extra break characters.
        EXPECT_EQ(view.shortcut(), keys);
        auto *shown = view.findChild<QLabel *>(QStringLiteral("welcomeShortcut"));
        ASSERT_NE(shown, nullptr);
        // The result is empty when no permitted size fits the step's width, which is what a false
        // "whole" stands for.
        EXPECT_EQ(WelcomeView::keysPixelSize(keys, mono, WelcomeView::stepWidth).has_value(), c.whole) << c.keys;
        const int oneLine = QFontMetrics(shown->font()).height();
        if (c.whole) {
            EXPECT_LE(QFontMetrics(shown->font()).horizontalAdvance(keys), WelcomeView::stepWidth) << c.keys;
            EXPECT_GE(shown->font().pixelSize(), 9) << c.keys;
            EXPECT_LT(shown->heightForWidth(WelcomeView::stepWidth), 2 * oneLine) << c.keys << " broke";
            EXPECT_FALSE(shown->text().contains(QChar(0x200b))) << c.keys;
        } else {
            // With no fitting size the label stays at the smallest, 9 pixels, and wraps. The
            // zero-width space after a "+" lets the line break there without showing a gap.
            EXPECT_EQ(shown->font().pixelSize(), 9);
            EXPECT_TRUE(shown->text().contains(QStringLiteral("+\u200b"))) << c.keys;
        }
    }
    // A short combination stops at 12 pixels and is not enlarged to fill the step.
    EXPECT_EQ(WelcomeView::keysPixelSize(QStringLiteral("Ctrl+V"), mono, WelcomeView::stepWidth), 12);
}

TEST(WelcomeViewTest, ItsGreysFollowALiveSwitchAndStayReadable)
{
    // Declared before the window, so it is destroyed after it. The palettes set below apply to the
    // whole application.
    PaletteGuard guard;
    QApplication::setPalette(AppAppearance::lightPalette());
    QWidget window;
    window.setAutoFillBackground(true);
    // The window owns the view and deletes it. No layout joins the two, so the view is given its
    // size separately.
    auto *view = new WelcomeView(QStringLiteral("Ctrl+Alt+Super+W"), QStringLiteral("Ctrl+Alt+Space"), &window);
    window.resize(640, 600);
    view->resize(640, 600);
    view->setTrayShown(false);
    window.show();
    QCoreApplication::processEvents();

    QLabel *lead = labelReading(*view, QStringLiteral("AI 写好的 Markdown，一次快捷键就能粘进 Word。"));
    QLabel *privacy = labelReading(*view, QStringLiteral("完全本地 · 仅本人可读 · 无账号"));
    QLabel *description = view->findChild<QLabel *>(QStringLiteral("welcomeDescription"));
    ASSERT_TRUE(lead && privacy && description);
    // Switched from light to dark and back while the view shows.
    for (const bool dark : {true, false, true}) {
        QApplication::setPalette(dark ? AppAppearance::darkPalette() : AppAppearance::lightPalette());
        QCoreApplication::processEvents();
        // Read again on each pass, because the contrast must be measured against the background of
        // the current look.
        const QColor ground = window.palette().color(QPalette::Window);
        const QImage picture = drawn(&window);
        for (QLabel *label : {lead, privacy, description}) {
            // The expected grey comes from the current palette, so a label that kept the previous
            // look's colour fails here, even if it is still readable.
            EXPECT_EQ(label->palette().color(QPalette::WindowText), SystemColor::secondaryText(window.palette()))
                << (dark ? "dark" : "light");
            // The picture covers the whole window, so the label's corner is converted to window
            // coordinates first.
            const QRect area(label->mapTo(&window, QPoint(0, 0)), label->size());
            const double ratio = strongestContrast(picture, area, ground);
            EXPECT_GE(ratio, SystemColor::readableContrast) << label->text().toStdString() << (dark ? " dark" : " light");
        }
        // The steps' numbers on their faint blue discs (2.9 : 1 in the dark).
        const QList<QLabel *> numbers = view->findChildren<QLabel *>(QStringLiteral("welcomeStepNumber"));
        // Without this count, an empty list would skip the loop below and pass unnoticed.
        EXPECT_EQ(numbers.size(), 3);
        for (QLabel *number : numbers) {
            const QRect area(number->mapTo(&window, QPoint(0, 0)), number->size());
            // Samples the disc at mid-width, two pixels below the top edge, to miss both the digit
            // and the corners outside the circle. A label 24 pixels wide starting at x = 100 is
            // sampled at x = 112.
            const QColor disc = picture.pixelColor(area.left() + area.width() / 2, area.top() + 2);
            EXPECT_GE(strongestContrast(picture, area, disc), SystemColor::readableContrast)
                << number->text().toStdString() << (dark ? " dark" : " light");
        }
        keepScreenshot(picture, dark ? QStringLiteral("welcome-dark") : QStringLiteral("welcome-light"));
    }
}
