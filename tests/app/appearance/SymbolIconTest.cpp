#include "clips/CaptureType.h"
#include "appearance/AppAppearance.h"
#include "appearance/SymbolIcon.h"
#include "clips/ClipGroup.h"
#include "commands/SettingsPage.h"
#include "settings/PromptTemplate.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// Every symbol the program names outside the lists it keeps in code (group symbols,
// prompt icons, capture types): the clip menus, the status menu, the detail pane, the
// sidebar, the welcome page, the search field.
const QStringList namedInViews = {
    QStringLiteral("arrow.right"), QStringLiteral("book"), QStringLiteral("brain"), QStringLiteral("checkmark"),
    QStringLiteral("checkmark.circle.fill"), QStringLiteral("chevron.left.forwardslash.chevron.right"),
    QStringLiteral("clock"), QStringLiteral("doc"), QStringLiteral("doc.on.clipboard"), QStringLiteral("doc.on.doc"),
    QStringLiteral("doc.plaintext"), QStringLiteral("doc.richtext"), QStringLiteral("doc.text"),
    QStringLiteral("doc.text.magnifyingglass"), QStringLiteral("eye"), QStringLiteral("folder"),
    QStringLiteral("folder.badge.minus"), QStringLiteral("gearshape"), QStringLiteral("globe"),
    QStringLiteral("info.circle"), QStringLiteral("link.badge.plus"), QStringLiteral("lock.shield"),
    QStringLiteral("magnifyingglass"), QStringLiteral("note.text"), QStringLiteral("pause.circle"),
    QStringLiteral("pencil"), QStringLiteral("photo"), QStringLiteral("pin"), QStringLiteral("pin.fill"),
    QStringLiteral("pin.slash"), QStringLiteral("play.circle"), QStringLiteral("plus.circle"),
    QStringLiteral("record.circle"), QStringLiteral("scribble.variable"), QStringLiteral("sparkles"),
    QStringLiteral("square.and.arrow.up"), QStringLiteral("square.and.pencil"), QStringLiteral("star"),
    QStringLiteral("star.slash"), QStringLiteral("tablecells"), QStringLiteral("text.alignleft"),
    QStringLiteral("text.badge.checkmark"), QStringLiteral("text.document"), QStringLiteral("text.viewfinder"),
    QStringLiteral("textformat.abc"), QStringLiteral("trash"), QStringLiteral("wand.and.sparkles"),
    QStringLiteral("xmark.circle"), QStringLiteral("tray.and.arrow.down"), QStringLiteral("plus"),
    QStringLiteral("minus"), QStringLiteral("app.dashed"),
    // The overview's tiles and chart.
    QStringLiteral("chart.bar.fill"), QStringLiteral("icloud.fill"), QStringLiteral("internaldrive"),
    QStringLiteral("star.fill"), QStringLiteral("clock.fill"),
    // The export page and the template editors.
    QStringLiteral("square.grid.3x3"), QStringLiteral("photo.on.rectangle.angled"), QStringLiteral("ellipsis.circle"),
    QStringLiteral("xmark"), QStringLiteral("square.and.arrow.down"), QStringLiteral("pencil.line"),
    QStringLiteral("text.justify"), QStringLiteral("chevron.up.chevron.down"),
};

// The settings window's toolbar.
QStringList pageSymbols()
{
    QStringList names;
    for (SettingsPage page : SettingsPages::all())
        names << SettingsPages::symbol(page);
    return names;
}

QStringList groupSymbols()
{
    QStringList names;
    for (const QString &name : ClipGroup::symbols())
        names << name;
    return names;
}

QStringList promptIcons()
{
    QStringList names = PromptTemplate::iconChoices();
    for (const PromptTemplate &preset : PromptTemplate::presets()) {
        if (!names.contains(preset.icon))
            names << preset.icon;
    }
    return names;
}

QStringList typeSymbols()
{
    QStringList names{QStringLiteral("text.document")};
    for (const CaptureType &type : CaptureType::allCases())
        names << type.symbol();
    return names;
}

// The share of an image's pixels that are mostly covered.
double ink(const QImage &image)
{
    qint64 inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            inked += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
    }
    return double(inked) / (image.width() * image.height());
}

// Pixels in which two drawings of the same size differ clearly.
int difference(const QImage &a, const QImage &b)
{
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            differing += std::abs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y))) > 96 ? 1 : 0;
    }
    return differing;
}

// The mean colour of an icon's inked pixels.
QColor inkColour(const QImage &image)
{
    double red = 0, green = 0, blue = 0, weight = 0;
    const QImage plain = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            const QRgb pixel = plain.pixel(x, y);
            const double alpha = qAlpha(pixel) / 255.0;
            if (alpha < 0.5)
                continue;
            red += qRed(pixel);
            green += qGreen(pixel);
            blue += qBlue(pixel);
            weight += 1;
        }
    }
    return weight > 0 ? QColor(int(red / weight), int(green / weight), int(blue / weight)) : QColor();
}

TEST(SymbolIconTest, EverySymbolTheProgramNamesIsDrawnNotSpelledOut)
{
    const QStringList all = namedInViews + groupSymbols() + promptIcons() + typeSymbols() + pageSymbols();
    for (const QString &symbol : all) {
        SCOPED_TRACE(symbol.toStdString());
        ASSERT_TRUE(SymbolIcon::has(symbol));
        for (const int edge : {10, 16, 32}) {
            const QImage drawn = SymbolIcon::image(symbol, edge, Qt::black);
            ASSERT_EQ(drawn.size(), QSize(edge, edge));
            // A line drawing: some ink (a minus is one stroke, a close cross two thin
            // diagonals), never a filled square.
            const bool thin = symbol == QStringLiteral("minus") || symbol == QStringLiteral("xmark");
            EXPECT_GT(ink(drawn), thin ? 0.03 : 0.08) << edge;
            EXPECT_LT(ink(drawn), 0.8) << edge;
        }
        EXPECT_FALSE(SymbolIcon::icon(symbol).isNull());
    }
    // Nothing shipped goes unused, and a symbol without a drawing has no icon at all (a
    // menu entry then shows its title alone).
    for (const QString &symbol : SymbolIcon::symbols())
        EXPECT_TRUE(all.contains(symbol)) << symbol.toStdString();
    EXPECT_FALSE(SymbolIcon::has(QStringLiteral("no.such.symbol")));
    EXPECT_TRUE(SymbolIcon::icon(QStringLiteral("no.such.symbol")).isNull());
    EXPECT_TRUE(SymbolIcon::tinted(QStringLiteral("no.such.symbol"), 16, Qt::black).isNull());
}

TEST(SymbolIconTest, SymbolsOfferedSideBySideLookDifferent)
{
    const struct Case {
        const char *what;
        QStringList symbols;
    } cases[] = {
        {"the group editor's symbols", groupSymbols()},
        {"the prompt template icons", promptIcons()},
        {"the capture types", typeSymbols()},
        // A delete that reads as close, the same page for a briefcase and a document.
        {"delete and cancel", {QStringLiteral("trash"), QStringLiteral("xmark.circle")}},
        {"the documents", {QStringLiteral("doc.text"), QStringLiteral("doc.plaintext"), QStringLiteral("doc.richtext"),
                           QStringLiteral("text.document"), QStringLiteral("doc"), QStringLiteral("briefcase")}},
        {"pinning", {QStringLiteral("pin"), QStringLiteral("pin.fill"), QStringLiteral("pin.slash")}},
    };
    constexpr int edge = 32;
    for (const Case &c : cases) {
        for (qsizetype i = 0; i < c.symbols.size(); ++i) {
            for (qsizetype j = i + 1; j < c.symbols.size(); ++j) {
                const QImage a = SymbolIcon::image(c.symbols[i], edge, Qt::black);
                const QImage b = SymbolIcon::image(c.symbols[j], edge, Qt::black);
                EXPECT_GT(difference(a, b), edge * edge / 20)
                    << c.what << ": " << c.symbols[i].toStdString() << " and " << c.symbols[j].toStdString();
            }
        }
    }
}

TEST(SymbolIconTest, SymbolsTakeTheColourTheyAreGiven)
{
    for (const QColor &colour : {QColor(Qt::white), QColor(0x1d, 0x9b, 0x8e), QColor(Qt::black)}) {
        const QPixmap white = SymbolIcon::tinted(QStringLiteral("gift"), 20, colour, 2.0);
        EXPECT_EQ(white.deviceIndependentSize(), QSizeF(20, 20));
        EXPECT_EQ(white.size(), QSize(40, 40));
        const QImage image = white.toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (qAlpha(pixel) == 255) {
                    ASSERT_EQ(QColor(pixel).rgb(), colour.rgb()) << x << "," << y;
                }
            }
        }
    }
    // A filled form is heavier than its outline; a cut-out mark leaves a hole in its disc.
    EXPECT_GT(ink(SymbolIcon::image(QStringLiteral("pin.fill"), 32, Qt::black)),
              ink(SymbolIcon::image(QStringLiteral("pin"), 32, Qt::black)) * 1.3);
    const QImage check = SymbolIcon::image(QStringLiteral("checkmark.circle.fill"), 32, Qt::black);
    EXPECT_EQ(qAlpha(check.pixel(3, 16)), 255);  // the disc
    EXPECT_EQ(qAlpha(check.pixel(15, 18)), 0); // the check cut out of it
}

// Menus and buttons made in one appearance show their symbols in the other one's text
// colour after a switch: black symbols stayed on the dark menus before.
TEST(SymbolIconTest, IconsFollowTheApplicationPalette)
{
    const QPalette before = QApplication::palette();
    const QIcon icon = SymbolIcon::icon(QStringLiteral("magnifyingglass"));
    const QIcon secondary = SymbolIcon::icon(QStringLiteral("magnifyingglass"), QPalette::PlaceholderText);
    const struct Case {
        const char *name;
        QPalette palette;
    } cases[] = {{"light", AppAppearance::lightPalette()}, {"dark", AppAppearance::darkPalette()}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QApplication::setPalette(c.palette);
        const auto close = [](const QColor &a, const QColor &b) {
            return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24
                && std::abs(a.blue() - b.blue()) < 24;
        };
        const QColor text = c.palette.color(QPalette::WindowText);
        EXPECT_TRUE(close(inkColour(icon.pixmap(32, 32).toImage()), text));
        EXPECT_TRUE(close(inkColour(icon.pixmap(32, 32, QIcon::Active).toImage()), text));
        EXPECT_TRUE(close(inkColour(icon.pixmap(32, 32, QIcon::Disabled).toImage()),
                          c.palette.color(QPalette::Disabled, QPalette::WindowText)));
        EXPECT_TRUE(close(inkColour(icon.pixmap(32, 32, QIcon::Selected).toImage()),
                          c.palette.color(QPalette::HighlightedText)));
        EXPECT_TRUE(close(inkColour(secondary.pixmap(32, 32).toImage()), c.palette.color(QPalette::PlaceholderText)));
        // A hovered menu entry is drawn on the highlight, a hovered button on its face.
        const QIcon entry = SymbolIcon::menuIcon(QStringLiteral("magnifyingglass"));
        EXPECT_TRUE(close(inkColour(entry.pixmap(32, 32).toImage()), text));
        EXPECT_TRUE(close(inkColour(entry.pixmap(32, 32, QIcon::Active).toImage()),
                          c.palette.color(QPalette::HighlightedText)));
        // Seen on the window's own background.
        const QColor window = c.palette.color(QPalette::Base);
        EXPECT_GT(std::abs(inkColour(icon.pixmap(32, 32).toImage()).lightness() - window.lightness()), 120);
    }
    QApplication::setPalette(before);
}

} // namespace
