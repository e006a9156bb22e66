// Pictures of tables as a scanner or a camera gives them, slightly turned: the tilt is
// measured from the table's lines and text, the picture turned level before its grid is
// looked for, and a level screenshot left exactly as it is.
#include "LocalTableRecognizer.h"
#include "TableImages.h"
#include "TiltCorrection.h"
#include "QtPrinters.h"

#include <QBuffer>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Rules = TableDrawing::Rules;

// `picture` turned by `degrees` clockwise as seen (a rule then runs down to the right), on
// its own paper with room round it, and softened a little by the turn, as a scan is.
QImage tilted(const QImage &picture, double degrees, QColor paper = Qt::white)
{
    const double radians = std::abs(degrees) * M_PI / 180;
    const QSize size(int(picture.width() * std::cos(radians) + picture.height() * std::sin(radians)) + 24,
                     int(picture.height() * std::cos(radians) + picture.width() * std::sin(radians)) + 24);
    QImage out(size, QImage::Format_RGB32);
    out.fill(paper);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(size.width() / 2.0, size.height() / 2.0);
    painter.rotate(degrees);
    painter.drawImage(QPointF(-picture.width() / 2.0, -picture.height() / 2.0), picture);
    return out;
}

// A till receipt as a photo of it is copied: seven rows, four columns, the outer ones
// (the item's name, the amount) the first a slanted rule leaves behind.
TableDrawing receipt()
{
    return TableDrawing::plain({{"Item", "Qty", "Price", "Amount"},
                                {"Coffee", "2", "3.50", "7.00"},
                                {"Bagel", "1", "2.25", "2.25"},
                                {"Orange juice", "3", "4.10", "12.30"},
                                {"Muffin", "2", "2.80", "5.60"},
                                {"Water", "4", "1.20", "4.80"},
                                {"Total", "12", "", "31.95"}});
}

QList<QStringList> levelledRows(const RecognizedTable &table)
{
    const TableResult<RecognizedTable::Worksheet> sheet = table.worksheet();
    EXPECT_TRUE(sheet.ok());
    return sheet.ok() ? sheet.value().rows : QList<QStringList>();
}

} // namespace

TEST(TiltCorrection, MeasuresTheTiltFromTheLinesAndTheText)
{
    TableDrawing dark = TableDrawing::mergedHeader();
    dark.headerFill = QColor(0x1f, 0x4e, 0x79);
    dark.headerInk = Qt::white;
    dark.boldHeader = true;
    TableDrawing borderless = receipt();
    borderless.rules = Rules::none;
    TableDrawing large = receipt();
    large.scale = 2;
    QImage darkTheme = receipt().draw();
    darkTheme.invertPixels();
    const struct Case {
        const char *what;
        QImage picture;
        double degrees;
        QColor paper = Qt::white;
    } cases[] = {
        {"ruled, a little clockwise", receipt().draw(), 0.5},
        {"ruled, counter-clockwise", receipt().draw(), -1.0},
        {"ruled, 1.5 degrees", receipt().draw(), 1.5},
        {"ruled, 2 degrees the other way", receipt().draw(), -2.0},
        {"ruled at twice the size", large.draw(), 1.2},
        {"merged cells under a dark header band", dark.draw(), -1.5},
        {"a dark theme", darkTheme, 1.0, Qt::black},
        // Without a single line the rows of text still lie along the tilt.
        {"no lines at all", borderless.draw(), 1.5},
    };
    for (const Case &c : cases) {
        const QImage picture = tilted(c.picture, c.degrees, c.paper);
        // A tenth of a degree moves the end of a rule 800 pixels long by little more than a pixel.
        EXPECT_NEAR(TiltCorrection::tiltOf(LocalTableRecognizer::letterPicture(picture)), c.degrees, 0.12) << c.what;
    }
}

TEST(TiltCorrection, LeavesALevelPictureAsItIs)
{
    TableDrawing striped = receipt();
    striped.rules = Rules::horizontal;
    striped.stripe = QColor(0xf2, 0xf2, 0xf2);
    QImage blank(300, 120, QImage::Format_RGB32);
    blank.fill(Qt::white);
    const struct Case {
        const char *what;
        QImage picture;
    } cases[] = {
        {"ruled", receipt().draw()},
        {"merged cells", TableDrawing::mergedHeader().draw()},
        {"striped under rules", striped.draw()},
        {"nothing on it", blank},
        {"a sliver", blank.copy(0, 0, 300, 6)},
    };
    for (const Case &c : cases) {
        const cv::Mat gray = LocalTableRecognizer::letterPicture(c.picture);
        EXPECT_EQ(TiltCorrection::tiltOf(gray), 0.0) << c.what;
        // Not even copied: a screenshot is read from its own pixels.
        EXPECT_EQ(TiltCorrection::levelled(c.picture, gray).cacheKey(), c.picture.cacheKey()) << c.what;
    }
}

TEST(TiltCorrection, TurnsThePictureWholeOnItsOwnGround)
{
    const cv::Mat gray = LocalTableRecognizer::letterPicture(tilted(receipt().draw(), 2.0, QColor(0xf4, 0xf4, 0xf4)));
    const cv::Mat level = TiltCorrection::turned(gray, TiltCorrection::tiltOf(gray));
    // Larger, so that no corner of the table is cut off.
    EXPECT_GT(level.cols, gray.cols);
    EXPECT_GT(level.rows, gray.rows);
    // The corners the turn brought in are the paper's colour, not black lines round it.
    for (const cv::Point corner : {cv::Point(0, 0), cv::Point(level.cols - 1, 0), cv::Point(0, level.rows - 1),
                                   cv::Point(level.cols - 1, level.rows - 1)})
        EXPECT_NEAR(level.at<uchar>(corner), 0xf4, 2) << corner;
    EXPECT_EQ(TiltCorrection::tiltOf(level), 0.0);
}

// A tilt of a degree or more used to keep only the middle of each slanted rule: the outer
// columns fell away.
TEST(TiltCorrection, FindsTheWholeGridOfATiltedTable)
{
    TableDrawing borderless = receipt();
    borderless.rules = Rules::none;
    for (const TableDrawing &drawing : {receipt(), borderless}) {
        for (const double degrees : {0.5, -1.0, 1.5, -1.5, 2.0}) {
            const QImage picture = tilted(drawing.draw(), degrees);
            const QImage level = TiltCorrection::levelled(picture, LocalTableRecognizer::letterPicture(picture));
            const LocalTableRecognizer::Layout layout = LocalTableRecognizer::layout(LocalTableRecognizer::letterPicture(level));
            ASSERT_EQ(layout.grids.size(), 1u) << degrees;
            EXPECT_EQ(layout.grids.front().rowCount, 7) << degrees;
            EXPECT_EQ(layout.grids.front().columnCount, 4) << degrees;
        }
    }
}

TEST(TiltCorrection, KeepsTheOuterColumnsOfATiltedTable)
{
    LocalTableRecognizer recognizer;
    ASSERT_TRUE(recognizer.status().available()) << "tesseract-ocr-chi-sim and tesseract-ocr-eng are needed";
    const TableDrawing drawing = receipt();
    const QList<QStringList> want = drawing.expected().worksheet().value().rows;
    for (const double degrees : {1.5, -1.5}) {
        const QImage picture = tilted(drawing.draw(), degrees);
        const TableResult<QList<RecognizedTable>> result = recognizer.recognize(picture, {});
        ASSERT_TRUE(result.ok()) << degrees << " degrees: " << int(result.error().kind);
        ASSERT_EQ(result.value().size(), 1) << degrees;
        const QList<QStringList> got = levelledRows(result.value().first());
        ASSERT_EQ(got.size(), want.size()) << degrees << " degrees";
        // Every column, the outer ones too, with its text. (Whether the reader takes a
        // capital softened by the turn for a small letter, "Item" or "item", is its own
        // matter: CellReader.)
        for (qsizetype r = 0; r < want.size(); ++r) {
            ASSERT_EQ(got[r].size(), want[r].size()) << degrees << " degrees, row " << r;
            for (qsizetype c = 0; c < want[r].size(); ++c)
                EXPECT_EQ(got[r][c].toLower(), want[r][c].toLower()) << degrees << " degrees, row " << r;
        }
    }
}

// A photo of a table under a coloured header band with pale lines, turned level and
// softened by the turn. Across the middle of the band's bold white words the band used to
// be turned over only in part, its lines down broke there, and the header's cells ran
// together.
TEST(TiltCorrection, KeepsTheRowUnderATiltedHeaderBand)
{
    TableDrawing drawing = receipt();
    drawing.boldHeader = true;
    drawing.headerFill = QColor(0x21, 0x73, 0x46);
    drawing.headerInk = Qt::white;
    drawing.line = QColor(0xd4, 0xd4, 0xd4);
    for (const double degrees : {1.0, -1.5, 2.0}) {
        for (const int quality : {70, 100}) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            ASSERT_TRUE(tilted(drawing.draw(), degrees).save(&buffer, "JPG", quality));
            const QImage picture = QImage::fromData(bytes, "JPG");
            const QImage level = TiltCorrection::levelled(picture, LocalTableRecognizer::letterPicture(picture));
            const LocalTableRecognizer::Layout layout = LocalTableRecognizer::layout(LocalTableRecognizer::letterPicture(level));
            ASSERT_EQ(layout.grids.size(), 1u) << degrees << " degrees, quality " << quality;
            const TableGrid &grid = layout.grids.front();
            EXPECT_EQ(grid.rowCount, 7) << degrees << " degrees, quality " << quality;
            EXPECT_EQ(grid.columnCount, 4) << degrees << " degrees, quality " << quality;
            // Every cell a cell of its own: none over two rows.
            EXPECT_EQ(grid.cells.size(), 28u) << degrees << " degrees, quality " << quality;
        }
    }
}

// A web page's dark header band over rules alone, photographed at 2x and turned level. The
// turn leaves the band's top edge uneven at one corner: its flat slivers, past the part
// of the edge taken for a rule, used to stand as a line of text of their own, a row more
// that pushed every header word down into the first body row.
TEST(TiltCorrection, KeepsATiltedDarkHeaderBandOneRow)
{
    TableDrawing drawing = receipt();
    drawing.rules = Rules::horizontal;
    drawing.boldHeader = true;
    drawing.headerFill = QColor(0x21, 0x25, 0x29);
    drawing.headerInk = Qt::white;
    drawing.line = QColor(0xde, 0xe2, 0xe6);
    drawing.paddingX = 16;
    drawing.paddingY = 8;
    drawing.scale = 2;
    for (const double degrees : {-1.9, -0.8, 0.95, 1.3, 1.5, 1.97}) {
        const QImage picture = tilted(drawing.draw(), degrees);
        const QImage level = TiltCorrection::levelled(picture, LocalTableRecognizer::letterPicture(picture));
        const LocalTableRecognizer::Layout layout = LocalTableRecognizer::layout(LocalTableRecognizer::letterPicture(level));
        ASSERT_EQ(layout.grids.size(), 1u) << degrees << " degrees";
        EXPECT_EQ(layout.grids.front().rowCount, 7) << degrees << " degrees";
        EXPECT_EQ(layout.grids.front().columnCount, 4) << degrees << " degrees";
        // Every header word a cell of its own, none run into its neighbours.
        const auto header = std::count_if(layout.grids.front().cells.begin(), layout.grids.front().cells.end(),
                                          [](const TableGrid::Cell &cell) {
                                              return cell.rows.lower == 0 && cell.columns.lower == cell.columns.upper;
                                          });
        EXPECT_EQ(header, 4) << degrees << " degrees";
    }
}
