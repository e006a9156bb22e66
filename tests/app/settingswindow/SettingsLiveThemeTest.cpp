// The settings pages and editors open while the theme switches light → dark → light, as
// the theme picker switches it: what they draw in a colour of the appearance (notes,
// captions, tile titles, headlines, warnings, destructive buttons, symbols, a slider's
// ticks, scroll bars) takes the new appearance at once, and legibly.
#include "SettingsTestSupport.h"

#include "aisettings/MCPSettingsSection.h"
#include "aisettings/PromptEditorView.h"
#include "appearance/AppAppearance.h"
#include "appearance/SystemColor.h"
#include "exporttemplates/ExportSettingsPage.h"
#include "exporttemplates/TemplateStyleControls.h"
#include "platform/fake/FakeDesktopAppearance.h"
#include "settings/MCPClient.h"
#include "settingswindow/CaptureSettingsPage.h"
#include "settingswindow/GeneralSettingsPage.h"
#include "settingswindow/OverviewSettingsPage.h"
#include "settingswindow/SettlingSlider.h"
#include "views/PreferenceNote.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace {

QLabel *labelReading(const QWidget *root, const QString &text)
{
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (label->text() == text)
            return label;
    }
    return nullptr;
}

QPushButton *buttonReading(const QWidget *root, const QString &text)
{
    for (QPushButton *button : root->findChildren<QPushButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// The colour that covers most of `area` of the picture (the ground), and the one that
// stands out most against it (the ink).
struct Colours {
    QColor ground;
    QColor ink;
};

Colours coloursOf(const QImage &picture, const QRect &area)
{
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[picture.pixel(x, y) | 0xFF000000];
    }
    QRgb ground = 0;
    int most = -1;
    for (const auto &[colour, count] : counts) {
        if (count > most) {
            most = count;
            ground = colour;
        }
    }
    QColor ink = QColor::fromRgb(ground);
    for (const auto &[colour, count] : counts) {
        if (SystemColor::contrast(QColor::fromRgb(colour), QColor::fromRgb(ground))
            > SystemColor::contrast(ink, QColor::fromRgb(ground)))
            ink = QColor::fromRgb(colour);
    }
    return {QColor::fromRgb(ground), ink};
}

// The colour of the most opaque pixel of a symbol's picture.
QColor symbolColour(const QPixmap &symbol)
{
    const QImage picture = symbol.toImage().convertToFormat(QImage::Format_ARGB32);
    QColor best(Qt::transparent);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            if (pixel.alpha() > best.alpha())
                best = pixel;
        }
    }
    best.setAlpha(255);
    return best;
}

bool near(const QColor &a, const QColor &b, int tolerance = 3)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
           && qAbs(a.blue() - b.blue()) <= tolerance;
}

std::string describe(const QColor &colour)
{
    return colour.name(QColor::HexArgb).toStdString();
}

struct LiveThemeFixture : SettingsFixture {
    FakeDesktopAppearance desktop;
    AppAppearance appearance{preferences, desktop};

    LiveThemeFixture()
    {
        preferences.setTheme(AppTheme::light);
        appearance.start();
    }
    ~LiveThemeFixture()
    {
        QApplication::setPalette(QPalette());
        QApplication::setStyle(QStringLiteral("Fusion"));
    }
    void switchTo(AppTheme theme)
    {
        preferences.setTheme(theme);
        runEventLoopFor(30);
    }
};

const AppTheme rounds[] = {AppTheme::light, AppTheme::dark, AppTheme::light};

const char *named(AppTheme theme)
{
    return theme == AppTheme::dark ? "dark" : "light";
}

// Every piece that keeps a colour in its palette: the colour it paints with after each
// switch is the one the appearance now gives.
TEST(SettingsLiveThemeTest, PiecesTakeTheColoursOfTheAppearanceAfterEachSwitch)
{
    LiveThemeFixture f;
    f.preferences.setMcpClients({MCPClient::make(QStringLiteral("cursor"), QStringLiteral("Cursor"), QStringLiteral("t1"))});
    // Pages built in the light theme, as the window holds them when the picker is clicked.
    GeneralSettingsPage general(f.services);
    OverviewSettingsPage overview(f.store, f.preferences);
    CaptureSettingsPage capture(f.preferences);
    PromptEditorView editor(f.preferences, PromptTemplate::presets().first(), false);
    MCPSettingsSection mcp(f.preferences, f.mcp, f.agents, f.clipboard);
    for (QWidget *page : std::initializer_list<QWidget *>{&general, &overview, &capture, &editor, &mcp}) {
        page->resize(596, 700);
        page->show();
    }
    runEventLoopFor(30);

    using Expected = std::function<QColor(const QPalette &)>;
    const auto secondary = [](const QPalette &p) { return SystemColor::secondaryText(p); };
    const auto readable = [](SystemColor::Name name) {
        return [name](const QPalette &p) { return SystemColor::readableText(name, p); };
    };
    QLabel *tileTitle = nullptr;
    for (QLabel *label : overview.findChild<QWidget *>(QStringLiteral("tile.total"))->findChildren<QLabel *>()) {
        if (label->objectName() != QStringLiteral("value"))
            tileTitle = label;
    }
    const struct Piece {
        const char *name;
        QWidget *widget;
        QPalette::ColorRole role;
        Expected expected;
    } pieces[] = {
        {"a note of the general page", general.findChild<PreferenceNote *>(QStringLiteral("recordingNote")), QPalette::WindowText,
         secondary},
        {"the retention summary (a caption)", general.retentionSummary(), QPalette::WindowText, secondary},
        {"an overview tile's title", tileTitle, QPalette::WindowText, secondary},
        {"a chart row's count", overview.findChild<QLabel *>(QStringLiteral("count")), QPalette::WindowText, secondary},
        // Headlines in their colour made readable on the window (3.5 : 1 as it was).
        {"the chart's headline", labelReading(&overview, QStringLiteral("内容分布")), QPalette::WindowText,
         readable(SystemColor::blue)},
        {"the capture page's headline", labelReading(&capture, QStringLiteral("捕获类型")), QPalette::WindowText,
         readable(SystemColor::purple)},
        {"the recording status", overview.findChild<QLabel *>(QStringLiteral("recordingStatus")), QPalette::WindowText,
         readable(SystemColor::green)},
        {"the history file's error line", overview.findChild<QLabel *>(QStringLiteral("persistenceError")),
         QPalette::WindowText, [](const QPalette &p) { return SystemColor::warningText(p); }},
        {"the prompt editor's 删除", buttonReading(&editor, QStringLiteral("删除")), QPalette::ButtonText,
         &SystemColor::destructive},
        {"the MCP list's 断开", buttonReading(&mcp, QStringLiteral("断开")), QPalette::ButtonText, &SystemColor::destructive},
        {"the general page's 删除历史…", general.clearHistoryButton(), QPalette::ButtonText, &SystemColor::destructive},
    };
    for (const Piece &piece : pieces)
        ASSERT_NE(piece.widget, nullptr) << piece.name;

    for (const AppTheme theme : rounds) {
        f.switchTo(theme);
        const QPalette now = QApplication::palette();
        ASSERT_EQ(SystemColor::isDark(now), theme == AppTheme::dark);
        for (const Piece &piece : pieces) {
            const QColor shown = piece.widget->palette().color(piece.role);
            EXPECT_EQ(shown, piece.expected(now)) << piece.name << " in " << named(theme) << ": " << describe(shown);
        }
        // The headline's symbol is drawn in the bright colour itself.
        QWidget *headline = labelReading(&capture, QStringLiteral("捕获类型"))->parentWidget();
        QLabel *symbol = nullptr;
        for (QLabel *label : headline->findChildren<QLabel *>()) {
            if (label->text().isEmpty())
                symbol = label;
        }
        ASSERT_NE(symbol, nullptr);
        const QColor drawn = symbolColour(symbol->pixmap());
        EXPECT_TRUE(near(drawn, SystemColor::color(SystemColor::purple, now))) << "the headline's symbol in " << named(theme)
                                                                               << ": " << describe(drawn);
    }
}

// What the screen shows of a destructive button: its red stands 4.5 : 1 against the
// button's face in both themes (a light theme's red on the dark button was 1.86 : 1).
TEST(SettingsLiveThemeTest, DestructiveButtonsStayLegibleInBothThemes)
{
    LiveThemeFixture f;
    f.preferences.setMcpClients({MCPClient::make(QStringLiteral("cursor"), QStringLiteral("Cursor"), QStringLiteral("t1"))});
    PromptEditorView editor(f.preferences, PromptTemplate::presets().first(), false);
    MCPSettingsSection mcp(f.preferences, f.mcp, f.agents, f.clipboard);
    editor.show();
    mcp.resize(560, 400);
    mcp.show();
    runEventLoopFor(30);
    for (const AppTheme theme : rounds) {
        f.switchTo(theme);
        for (QPushButton *button : {buttonReading(&editor, QStringLiteral("删除")), buttonReading(&mcp, QStringLiteral("断开"))}) {
            ASSERT_NE(button, nullptr);
            const QImage picture = button->grab().toImage();
            const qreal scale = picture.devicePixelRatio();
            // The middle of the face, where the title is, clear of the frame.
            const QRect middle(int(6 * scale), int(4 * scale), picture.width() - int(12 * scale), picture.height() - int(8 * scale));
            const Colours colours = coloursOf(picture, middle);
            const qreal ratio = SystemColor::contrast(colours.ink, colours.ground);
            EXPECT_GE(ratio, 4.5) << button->text().toStdString() << " in " << named(theme) << ": "
                                  << describe(colours.ink) << " on " << describe(colours.ground);
            // Red, not the ordinary text colour.
            EXPECT_GT(colours.ink.red(), colours.ink.green() + 40) << button->text().toStdString() << " in " << named(theme);
        }
    }
}

// A template's colour field shows its colour in a swatch outlined in the secondary colour:
// after each switch the swatch is the one a field made in the new appearance shows (the
// outline stayed in the old), also after the colour was typed.
TEST(SettingsLiveThemeTest, AColourFieldsSwatchTakesTheNewAppearance)
{
    LiveThemeFixture f;
    const auto swatchOf = [](QLineEdit *field) {
        return field->actions().first()->icon().pixmap(14, 14).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    QString shown = QStringLiteral("1F6FEB");
    std::unique_ptr<QLineEdit> field(TemplateStyleControls::colourField(shown, [](const QString &) {}, nullptr));
    field->show();
    for (const AppTheme theme : rounds) {
        f.switchTo(theme);
        const std::unique_ptr<QLineEdit> fresh(TemplateStyleControls::colourField(shown, [](const QString &) {}, nullptr));
        EXPECT_EQ(swatchOf(field.get()), swatchOf(fresh.get())) << named(theme);
        // A colour typed now is the one the swatch keeps at the next switch.
        shown = theme == AppTheme::dark ? QStringLiteral("AA0011") : QStringLiteral("1F6FEB");
        field->selectAll();
        QTest::keyClicks(field.get(), shown);
        ASSERT_EQ(field->text(), shown) << named(theme);
    }
}

// What the style paints: the retention slider's ticks stand off the window, and a scroll
// bar's handle off its groove (darker in light, lighter in dark), after each switch.
TEST(SettingsLiveThemeTest, SliderTicksAndScrollBarHandlesStandOutInBothThemes)
{
    LiveThemeFixture f;
    QScrollArea area;
    area.setWidgetResizable(true);
    auto *general = new GeneralSettingsPage(f.services);
    area.setWidget(general);
    area.resize(660, 440);
    area.show();
    runEventLoopFor(30);
    QSlider *slider = general->retentionSlider();
    QScrollBar *bar = area.verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    bar->setValue(bar->maximum() / 3);

    for (const AppTheme theme : rounds) {
        f.switchTo(theme);
        const bool dark = theme == AppTheme::dark;
        const QColor window = QApplication::palette().color(QPalette::Window);

        // Ticks below the groove: the bottom rows of the slider, past the handle's reach.
        QStyleOptionSlider option;
        option.initFrom(slider);
        const QImage ticks = slider->grab().toImage();
        const qreal scale = ticks.devicePixelRatio();
        const int tickSize = slider->style()->pixelMetric(QStyle::PM_SliderTickmarkOffset, &option, slider);
        const QRect below(0, ticks.height() - int((tickSize - 1) * scale), ticks.width(), int((tickSize - 2) * scale));
        QColor tick = window;
        for (int y = below.top(); y <= below.bottom(); ++y) {
            for (int x = below.left(); x <= below.right(); ++x) {
                const QColor pixel = ticks.pixelColor(x, y);
                if (SystemColor::contrast(pixel, window) > SystemColor::contrast(tick, window))
                    tick = pixel;
            }
        }
        EXPECT_GE(SystemColor::contrast(tick, window), 1.8) << "ticks in " << named(theme) << ": " << describe(tick)
                                                            << " on " << describe(window);
        EXPECT_EQ(tick.lightness() > window.lightness(), dark) << "ticks in " << named(theme);

        // The handle's middle against the groove at the far end from it.
        QStyleOptionSlider barOption;
        barOption.initFrom(bar);
        barOption.orientation = Qt::Vertical;
        barOption.minimum = bar->minimum();
        barOption.maximum = bar->maximum();
        barOption.sliderPosition = bar->sliderPosition();
        barOption.sliderValue = bar->value();
        barOption.singleStep = bar->singleStep();
        barOption.pageStep = bar->pageStep();
        barOption.subControls = QStyle::SC_All;
        const QRect handle = bar->style()->subControlRect(QStyle::CC_ScrollBar, &barOption, QStyle::SC_ScrollBarSlider, bar);
        const QRect groove = bar->style()->subControlRect(QStyle::CC_ScrollBar, &barOption, QStyle::SC_ScrollBarGroove, bar);
        ASSERT_FALSE(handle.isEmpty());
        const QImage picture = bar->grab().toImage();
        const qreal barScale = picture.devicePixelRatio();
        const QColor handleColour = picture.pixelColor((QPointF(handle.center()) * barScale).toPoint());
        const QColor grooveColour = picture.pixelColor(QPointF(groove.center().x(), groove.bottom() - 3).toPoint() * barScale);
        EXPECT_GE(SystemColor::contrast(handleColour, grooveColour), 2.0)
            << "scroll bar in " << named(theme) << ": " << describe(handleColour) << " on " << describe(grooveColour);
        EXPECT_EQ(handleColour.lightness() > grooveColour.lightness(), dark) << "scroll bar in " << named(theme);
    }
}

TEST(SettingsLiveThemeTest, LegibleColoursReachTheRatioAndKeepThoseThatAlreadyDo)
{
    const QColor red(0xFF, 0x3B, 0x30);
    const struct Case {
        const char *name;
        QColor colour;
        QColor background;
    } cases[] = {
        {"red on a dark button", QColor(0xFF, 0x45, 0x3A), QColor(0x46, 0x46, 0x46)},
        {"red on a light button", red, QColor(0xF1, 0xF1, 0xF1)},
        {"red on white", red, Qt::white},
        {"red on black", red, Qt::black},
        {"grey on mid grey", QColor(0x80, 0x80, 0x80), QColor(0x77, 0x77, 0x77)},
    };
    for (const Case &c : cases) {
        const QColor legible = SystemColor::legibleOn(c.colour, c.background, 4.5);
        EXPECT_GE(SystemColor::contrast(legible, c.background), 4.5) << c.name;
        if (SystemColor::contrast(c.colour, c.background) >= 4.5) {
            EXPECT_EQ(legible, c.colour.toRgb()) << c.name;
        }
    }
    EXPECT_NEAR(SystemColor::contrast(Qt::black, Qt::white), 21.0, 0.01);
    EXPECT_NEAR(SystemColor::contrast(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
}

} // namespace
