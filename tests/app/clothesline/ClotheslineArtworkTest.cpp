// Every clothesline theme drawn offscreen, 300 and 1200 wide: the pictures the theme
// previews and a wide shelf show. With VASTEL_SCREENSHOT_DIR set they are kept there to
// be looked at; otherwise they go to a temporary folder that is removed.
#include "settings/EnumTitles.h"
#include "clothesline/ClotheslineDecoration.h"
#include "clothesline/ClotheslinePeg.h"
#include "clothesline/ClotheslineScenery.h"
#include "clothesline/ClotheslineThemePreview.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

QImage transparentCanvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The decoration alone on a transparent canvas 75 high.
QImage decoration(ClotheslineTheme theme, int width)
{
    QImage image = transparentCanvas(width, int(ClotheslineDecoration::height));
    QPainter painter(&image);
    ClotheslineDecoration::paint(painter, width, theme, QPalette());
    return image;
}

// What a shelf of that width shows behind its cards, with three pegs hung on the rope.
QImage strip(ClotheslineTheme theme, int width, const QPalette &palette)
{
    QImage image(width, 140, QImage::Format_ARGB32_Premultiplied);
    image.fill(palette.color(QPalette::Window));
    QPainter painter(&image);
    ClotheslineScenery::render(painter, image.size(), theme, palette);
    for (int i = 0; i < 3; ++i) {
        const qreal t = (i + 1) / 4.0;
        const QPointF top = ClotheslineDecoration::ropePoint(t, width);
        ClotheslinePeg::paint(painter, QRectF(top.x() - 6, top.y() - 4, ClotheslinePeg::width, ClotheslinePeg::height(theme)),
                              theme, i, palette);
    }
    return image;
}

QImage preview(ClotheslineTheme theme, int width)
{
    QImage image(width, int(width * ClotheslineThemePreview::sceneHeight / ClotheslineThemePreview::sceneWidth),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(QPalette().color(QPalette::Window));
    QPainter painter(&image);
    ClotheslineThemePreview::paintScene(painter, width, theme, QPalette());
    return image;
}

QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x26, 0x28, 0x2C));
    palette.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
    return palette;
}

QString folderForPictures(QTemporaryDir &temporary)
{
    const QString kept = qEnvironmentVariable("VASTEL_SCREENSHOT_DIR");
    if (kept.isEmpty())
        return temporary.path();
    QDir().mkpath(kept);
    return kept;
}

bool drawnAt(const QImage &image, int x, int y)
{
    return qAlpha(image.pixel(x, y)) > 40;
}

// Whether anything is drawn in the rows from `top` down.
bool anythingBelow(const QImage &image, int top)
{
    for (int y = top; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 8)
                return true;
    return false;
}

TEST(ClotheslineArtworkTest, EveryThemeRendersAt300And1200PointsWide)
{
    QTemporaryDir temporary;
    const QString folder = folderForPictures(temporary);
    for (const auto &themeCase : EnumCases<ClotheslineTheme>::cases) {
        const QString name = QString::fromLatin1(themeCase.raw);
        for (int width : {300, 1200}) {
            const QImage light = strip(themeCase.value, width, QPalette());
            const QImage dark = strip(themeCase.value, width, darkPalette());
            const QString base = QStringLiteral("clothesline-%1-%2").arg(name).arg(width);
            ASSERT_TRUE(light.save(QDir(folder).filePath(base + QStringLiteral("-light.png"))));
            ASSERT_TRUE(dark.save(QDir(folder).filePath(base + QStringLiteral("-dark.png"))));
            // The same theme and width always give the same picture.
            EXPECT_EQ(light, strip(themeCase.value, width, QPalette())) << qPrintable(base);
            // The rope crosses the middle at its lowest point, whatever the theme.
            const qreal lowest = 3 + ClotheslineDecoration::sag(width);
            const QImage line = decoration(themeCase.value, width);
            bool rope = false;
            for (int y = int(lowest) - 2; y <= int(lowest) + 2; ++y)
                rope = rope || drawnAt(line, width / 2 + 1, y);
            EXPECT_TRUE(rope) << qPrintable(base);
        }
        ASSERT_TRUE(preview(themeCase.value, 300).save(QDir(folder).filePath(QStringLiteral("preview-%1.png").arg(name))));
    }
}

TEST(ClotheslineArtworkTest, RopeSagsByTheWidthAndRowsKeepTheirMinimumCounts)
{
    EXPECT_DOUBLE_EQ(ClotheslineDecoration::sag(300), 5.4);
    EXPECT_DOUBLE_EQ(ClotheslineDecoration::sag(1200), 21.6);
    EXPECT_DOUBLE_EQ(ClotheslineDecoration::sag(2000), 28); // from about 1556 on
    struct Row {
        const char *what;
        qreal width;
        int minimum, spacing, expected;
    };
    const Row rows[] = {
        {"boughs and leaves at 300", 300, 8, 22, 13},
        {"lights at 300", 300, 5, 38, 7},
        {"stars at 300", 300, 3, 110, 3},
        {"garden sprigs at 300: 4, raised to the minimum", 300, 5, 65, 5},
        {"boughs on a narrow strip crowd, none dropped", 60, 8, 22, 8},
        {"lights at 1200", 1200, 5, 38, 31},
        {"no width", 0, 3, 110, 3},
    };
    for (const Row &row : rows)
        EXPECT_EQ(ClotheslineDecoration::pieceCount(row.width, row.minimum, row.spacing), row.expected) << row.what;
}

// Points where a theme must show its own colours, at the places the artwork puts them.
TEST(ClotheslineArtworkTest, OrnamentsSitWhereTheThemesPutThem)
{
    using Check = std::function<bool(QColor)>;
    const Check sunDisc = [](QColor c) { return c.red() > 240 && c.green() > 180 && c.green() < 215 && c.blue() < 110; };
    const Check reddish = [](QColor c) { return c.red() > 150 && c.green() < 110 && c.blue() < 110; };
    const Check lilac = [](QColor c) { return c.blue() > 180 && c.red() > 150 && c.green() < 190; };
    const Check warm = [](QColor c) { return c.red() > 230 && c.green() > 150 && c.blue() < 140; };
    const Check greenish = [](QColor c) { return c.green() > c.red() && c.green() > c.blue(); };
    struct Case {
        const char *what;
        ClotheslineTheme theme;
        int width;
        QPointF at;
        Check expected;
    };
    const qreal firstLight = 0.5 / 7; // the first of 7 lights at 300
    const Case cases[] = {
        {"sun at (24, 19) on a narrow line", ClotheslineTheme::sunnySky, 300, {24, 19}, sunDisc},
        {"sun at (24, 19) on a wide line", ClotheslineTheme::sunnySky, 1200, {24, 19}, sunDisc},
        {"butterfly at 0.78 of the width", ClotheslineTheme::morningGarden, 300, {234 - 4, 10}, lilac},
        {"butterfly near the left end", ClotheslineTheme::morningGarden, 300, {12 - 4, 10}, lilac},
        {"the first christmas light is red", ClotheslineTheme::christmas, 300,
         {300 * firstLight, 4 * 5.4 * firstLight * (1 - firstLight) + 12}, reddish},
        {"the lucky charm hangs in the middle", ClotheslineTheme::springFestival, 300, {150 - 7, 5.4 + 17}, reddish},
        {"a warm light on the star line", ClotheslineTheme::stars, 300,
         {300 * firstLight, 4 * 5.4 * firstLight * (1 - firstLight) + 12}, warm},
        {"the second leaf leans right, without a flower", ClotheslineTheme::botanical, 1200, {43, 8}, greenish},
    };
    for (const Case &c : cases) {
        const QImage image = decoration(c.theme, c.width);
        const QColor colour = QColor::fromRgba(image.pixel(c.at.toPoint()));
        EXPECT_GT(colour.alpha(), 200) << c.what;
        EXPECT_TRUE(c.expected(colour)) << c.what << ": " << qPrintable(colour.name());
    }
}

TEST(ClotheslineArtworkTest, PlainAndNeonRopesCarryNothingElse)
{
    // Nothing of the plain rope reaches below its lowest point.
    EXPECT_FALSE(anythingBelow(decoration(ClotheslineTheme::minimal, 300), int(3 + 5.4 + 2)));
    EXPECT_FALSE(anythingBelow(decoration(ClotheslineTheme::minimal, 1200), int(3 + 21.6 + 2)));
    // The neon rope glows a little beyond itself, and carries no ornaments.
    const QImage neon = decoration(ClotheslineTheme::neon, 1200);
    EXPECT_FALSE(anythingBelow(neon, int(3 + 21.6 + 12)));
    const QRgb glow = neon.pixel(600, int(3 + 21.6 + 4));
    EXPECT_GT(qAlpha(glow), 0);
    EXPECT_LT(qAlpha(glow), 200);
    // Its colours run along the line: pink at the left end, cyan at the right.
    const QColor left = QColor::fromRgba(neon.pixel(3, 3));
    const QColor right = QColor::fromRgba(neon.pixel(1196, 3));
    EXPECT_GT(left.red(), left.green()) << qPrintable(left.name());
    EXPECT_GT(right.blue(), right.red()) << qPrintable(right.name());
}

TEST(ClotheslineArtworkTest, PreviewIsTheSceneScaledByWidth)
{
    // Half as wide, the scene is half as large: the 150-wide preview equals the 300-wide
    // one scaled down, near enough for antialiasing.
    const QImage full = preview(ClotheslineTheme::christmas, 300);
    const QImage half = preview(ClotheslineTheme::christmas, 150);
    EXPECT_EQ(half.size(), QSize(150, 60));
    const QImage reduced = full.scaled(150, 60, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    int far = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 150; ++x) {
            const QColor a = QColor::fromRgba(half.pixel(x, y));
            const QColor b = QColor::fromRgba(reduced.pixel(x, y));
            if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 120)
                ++far;
        }
    EXPECT_LT(far, 150 * 60 / 20);
}

} // namespace
