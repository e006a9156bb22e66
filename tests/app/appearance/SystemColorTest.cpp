// Texts people must read against the window they stand on: warnings and errors in orange,
// notes in the secondary colour, the red of destructive buttons. Each at least 4.5 : 1 in
// our light and dark themes and in desktop palettes of other shapes, and still looking
// like what it is (an orange stays an orange).
#include "appearance/AppAppearance.h"
#include "appearance/SystemColor.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

struct Theme {
    const char *name;
    QPalette palette;
};

QPalette desktopPalette(QRgb window, QRgb text, QColor placeholder)
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor::fromRgb(window));
    palette.setColor(QPalette::WindowText, QColor::fromRgb(text));
    palette.setColor(QPalette::Button, QColor::fromRgb(window));
    palette.setColor(QPalette::AlternateBase, QColor::fromRgb(window).darker(104));
    palette.setColor(QPalette::PlaceholderText, placeholder);
    return palette;
}

QList<Theme> themes()
{
    return {
        {"light", AppAppearance::lightPalette()},
        {"dark", AppAppearance::darkPalette()},
        // Desktop palettes the "system" choice keeps: a white one with a see-through
        // placeholder, a mid grey one, a blue-black one with a pale placeholder.
        {"desktop white", desktopPalette(0xffffff, 0x202020, QColor(0, 0, 0, 96))},
        {"desktop mid grey", desktopPalette(0xbdbdbd, 0x000000, QColor(0x70, 0x70, 0x70))},
        {"desktop blue-black", desktopPalette(0x1b1e26, 0xe0e0e0, QColor(0x5c, 0x63, 0x70))},
    };
}

QColor window(const QPalette &palette)
{
    return palette.color(QPalette::Window);
}

} // namespace

TEST(SystemColorTest, WarningsNotesAndDestructiveTextAreReadableInEveryTheme)
{
    for (const Theme &theme : themes()) {
        const QPalette &p = theme.palette;
        const qreal warning = SystemColor::contrast(SystemColor::warningText(p), window(p));
        const qreal note = SystemColor::contrast(SystemColor::secondaryText(p), window(p));
        const qreal banner = SystemColor::contrast(SystemColor::warningText(p, QPalette::AlternateBase),
                                                   p.color(QPalette::AlternateBase));
        // What was shown before: the plain system orange and the placeholder colour.
        const qreal orangeBefore = SystemColor::contrast(SystemColor::color(SystemColor::orange, p), window(p));
        const qreal noteBefore = SystemColor::contrast(SystemColor::over(p.color(QPalette::PlaceholderText), window(p)),
                                                       window(p));
        std::printf("%-20s warning %.2f (was %.2f), note %.2f (was %.2f), banner %.2f\n", theme.name, warning,
                    orangeBefore, note, noteBefore, banner);
        EXPECT_GE(warning, SystemColor::readableContrast) << theme.name;
        EXPECT_GE(note, SystemColor::readableContrast) << theme.name;
        EXPECT_GE(banner, SystemColor::readableContrast) << theme.name;
        for (const SystemColor::Name name : {SystemColor::green, SystemColor::red, SystemColor::blue})
            EXPECT_GE(SystemColor::contrast(SystemColor::readableText(name, p), window(p)), SystemColor::readableContrast)
                << theme.name << " colour " << name;

        // An orange still: the hue is kept, only the lightness moves.
        const QColor orange = SystemColor::warningText(p).toHsv();
        EXPECT_NEAR(orange.hsvHue(), SystemColor::color(SystemColor::orange, p).toHsv().hsvHue(), 6) << theme.name;
        // A note stays quieter than the text it stands beside.
        EXPECT_LT(note, SystemColor::contrast(p.color(QPalette::WindowText), window(p))) << theme.name;
    }
}

TEST(SystemColorTest, ColoursThatAreReadableAlreadyStayAsTheyAre)
{
    // The dark theme's orange (6.4 : 1 on #303030) and a placeholder that reads well
    // need no change: they are shown as the palette has them.
    const QPalette dark = AppAppearance::darkPalette();
    EXPECT_EQ(SystemColor::warningText(dark), SystemColor::color(SystemColor::orange, true));
    const QPalette white = desktopPalette(0xffffff, 0x000000, QColor(0x59, 0x59, 0x59));
    EXPECT_EQ(SystemColor::secondaryText(white), QColor(0x59, 0x59, 0x59));
}

TEST(SystemColorTest, AColourOverAnotherIsTheirMix)
{
    EXPECT_EQ(SystemColor::over(QColor(0, 0, 0, 128), QColor(0xef, 0xef, 0xef)).name(), QStringLiteral("#777777"));
    EXPECT_EQ(SystemColor::over(QColor(0x12, 0x34, 0x56), Qt::white), QColor(0x12, 0x34, 0x56));
    // The ground counts as opaque whatever its own alpha.
    EXPECT_EQ(SystemColor::over(QColor(255, 255, 255, 0), QColor(0, 0, 0, 10)), QColor(0, 0, 0));
}

// Text tinted with a named colour (a section heading in blue, an editor's error line in
// orange, a colour field's red) is readable on the ground of its role, and a focus ring
// stands 3 : 1 against the window, in every theme (headings stood at 3.5 : 1, the
// clothesline tiles' ring at 1.3 : 1).
TEST(SystemColorTest, TintedTextAndFocusRingsShowInEveryTheme)
{
    for (const Theme &theme : themes()) {
        QWidget holder;
        holder.setPalette(theme.palette);
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text}) {
            const QPalette::ColorRole ground = role == QPalette::Text ? QPalette::Base : QPalette::Window;
            for (int n = SystemColor::red; n <= SystemColor::indigo; ++n) {
                auto *label = new QWidget(&holder);
                SystemColor::tint(label, role, SystemColor::Name(n));
                const QColor shown = label->palette().color(role);
                const QColor behind = SystemColor::over(label->palette().color(ground), Qt::white);
                EXPECT_GE(SystemColor::contrast(shown, behind), SystemColor::readableContrast)
                    << theme.name << " colour " << n << " role " << role;
            }
        }
        EXPECT_GE(SystemColor::contrast(SystemColor::focusRing(theme.palette), window(theme.palette)),
                  SystemColor::focusRingContrast)
            << theme.name;
    }
}
