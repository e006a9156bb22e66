// One cell followed through the reader's steps, each on a picture where its own work
// shows: the cut, the raised digits, the first reading, the second look in one language,
// the reading other ways, the Latin script, the marks, the line network, the signs, and
// the judgement of how sure the figures are.
#include "CellReader.h"
#include "InkShapes.h"
#include "LocalTableRecognizer.h"
#include "TableImages.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>
#include <omp.h>
#include <opencv2/imgproc.hpp>
#include <tesseract/baseapi.h>

#include <thread>

namespace {

struct Drawn {
    cv::Mat gray;
    cv::Mat ink;
    cv::Rect box;
};

// `text` drawn black on white in a cell of `size`, with the ink the recogniser would find.
Drawn drawnCell(const QString &text, int pixels, QSize size = {320, 90}, const QString &family = QStringLiteral("DejaVu Sans"))
{
    const QImage image = TableDrawing::textOnWhite(text, family, pixels, size);
    Drawn d;
    d.gray = cv::Mat(image.height(), image.width(), CV_8U);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(d.gray.ptr(y), image.constScanLine(y), size_t(image.width()));
    d.ink = LocalTableRecognizer::inkOf(d.gray, pixels);
    d.box = cv::Rect(0, 0, size.width(), size.height());
    return d;
}

std::unique_ptr<CellReader> reader()
{
    static std::shared_ptr<CellReader::Others> others = std::make_shared<CellReader::Others>();
    return CellReader::open(nullptr, others);
}

} // namespace

TEST(CellReaderSteps, CutsTheLettersOutAndSizesThemForReading)
{
    const Drawn line = drawnCell(QStringLiteral("订单 2025"), 16);
    const std::optional<CellReader::Cut> cut = CellReader::cut(line.gray, line.ink, line.box, 12);
    ASSERT_TRUE(cut);
    EXPECT_TRUE(cut->inked);
    EXPECT_FALSE(cut->block);
    // The line is brought to the height Tesseract reads best.
    EXPECT_NEAR(cut->lineHeight * cut->scale, CellReader::readingLineHeight, 4);
    EXPECT_EQ(cv::countNonZero(cut->letters < 128) > 0, true);

    const Drawn twoLines = drawnCell(QStringLiteral("第一行\n第二行"), 16);
    EXPECT_TRUE(CellReader::cut(twoLines.gray, twoLines.ink, twoLines.box, 12)->block);

    // No ink, no cell; a speck is ink not worth reading.
    const Drawn empty = drawnCell(QString(), 16);
    EXPECT_FALSE(CellReader::cut(empty.gray, empty.ink, empty.box, 12));
    Drawn speck = drawnCell(QString(), 16);
    speck.gray(cv::Rect(100, 40, 2, 2)).setTo(0);
    speck.ink(cv::Rect(100, 40, 2, 2)).setTo(255);
    const std::optional<CellReader::Cut> specked = CellReader::cut(speck.gray, speck.ink, speck.box, 12);
    ASSERT_TRUE(specked);
    EXPECT_FALSE(specked->inked);
}

TEST(CellReaderSteps, FollowsOneCellThroughTheReadingSteps)
{
    std::unique_ptr<CellReader> cells = reader();
    ASSERT_TRUE(cells);
    // Raised digits are read alone and whited out of the letters.
    {
        const Drawn d = drawnCell(QStringLiteral("12 km²"), 24);
        std::optional<CellReader::Cut> cut = CellReader::cut(d.gray, d.ink, d.box, 18);
        ASSERT_TRUE(cut);
        const int before = cv::countNonZero(cut->letters < 128);
        cells->takeSuperscripts(*cut);
        EXPECT_EQ(cut->raised, QStringLiteral("²"));
        EXPECT_LT(cv::countNonZero(cut->letters < 128), before);
        EXPECT_FALSE(cut->picture.empty());
        CellReader::Reading reading = cells->firstReading(*cut);
        EXPECT_EQ(reading.text, QStringLiteral("12 km"));
        // Put back after the reading.
        CellReader::NetReading net = cells->withLineNet(*cut, reading.text);
        EXPECT_EQ(cells->withSignsAsDrawn(*cut, net), QStringLiteral("12 km²"));
    }
    // A tick is a tick whatever the first reading made of it.
    {
        const Drawn d = drawnCell(QStringLiteral("✓"), 24, {80, 60});
        std::optional<CellReader::Cut> cut = CellReader::cut(d.gray, d.ink, d.box, 18);
        ASSERT_TRUE(cut);
        cells->takeSuperscripts(*cut);
        CellReader::Reading reading = cells->firstReading(*cut);
        EXPECT_EQ(cells->inOneLanguage(*cut, reading), QStringLiteral("✓"));
    }
    // A comma the ink does not end in is dropped; one it ends in stays.
    {
        const Drawn d = drawnCell(QStringLiteral("周杰"), 24);
        std::optional<CellReader::Cut> cut = CellReader::cut(d.gray, d.ink, d.box, 18);
        ASSERT_TRUE(cut);
        cells->takeSuperscripts(*cut);
        EXPECT_EQ(cells->withMarksAsDrawn(*cut, QStringLiteral("周杰，")), QStringLiteral("周杰"));
        const Drawn comma = drawnCell(QStringLiteral("1,2,"), 24);
        std::optional<CellReader::Cut> ending = CellReader::cut(comma.gray, comma.ink, comma.box, 18);
        cells->takeSuperscripts(*ending);
        EXPECT_EQ(cells->withMarksAsDrawn(*ending, QStringLiteral("1,2,")), QStringLiteral("1,2,"));
    }
    // A code Tesseract's Latin script model reads better replaces an unsure reading that
    // keeps its digits; a number alone is not read again.
    {
        const Drawn d = drawnCell(QStringLiteral("2,487"), 20);
        std::optional<CellReader::Cut> cut = CellReader::cut(d.gray, d.ink, d.box, 14);
        cells->takeSuperscripts(*cut);
        CellReader::Reading reading{QStringLiteral("2,481"), {{QStringLiteral("2,481"), 40}}};
        EXPECT_EQ(cells->inLatinScript(*cut, reading, reading.text), QStringLiteral("2,481"));
    }
    // Ink that reads as nothing the first time is read other ways.
    {
        const Drawn d = drawnCell(QStringLiteral("Total"), 22);
        std::optional<CellReader::Cut> cut = CellReader::cut(d.gray, d.ink, d.box, 16);
        cells->takeSuperscripts(*cut);
        EXPECT_EQ(cells->readOtherWays(*cut), QStringLiteral("Total"));
    }
}

// Whichever thread reads, Tesseract reads on it alone: its own team of threads spinning beside
// the other readers made a few cells take minutes on a busy machine.
TEST(CellReaderSteps, ReadsOnTheCallingThreadAloneWhicheverThreadItIs)
{
    std::unique_ptr<CellReader> cells = reader();
    ASSERT_TRUE(cells);
    const Drawn d = drawnCell(QStringLiteral("Total 12"), 22);
    int levels = -1;
    QString text;
    std::thread([&] {
        text = cells->read(d.gray, d.ink, d.box, 16).text;
        levels = omp_get_max_active_levels();
    }).join();
    EXPECT_EQ(text, QStringLiteral("Total 12"));
    EXPECT_EQ(levels, 0);
}

// Every line of a block is spaced on its own: a space the picture shows between a word and
// a number, Chinese and a figure or Chinese and Latin stays, a date's turns set close stay
// joined, whichever line comes first; no line starts with a space.
TEST(CellReaderSteps, SpacesEachLineOfABlockByItsOwnTurns)
{
    std::unique_ptr<CellReader> cells = reader();
    ASSERT_TRUE(cells);
    for (const char *drawn : {"Total 62\n订单 2025", "订单 2025\nTotal 62", "2025年6月\n订单 2025", "型号B\n高明 Wuhan"}) {
        const Drawn d = drawnCell(QString::fromUtf8(drawn), 22, {360, 110});
        std::optional<CellReader::Cut> cut = CellReader::cut(d.gray, d.ink, d.box, 16);
        ASSERT_TRUE(cut) << drawn;
        ASSERT_TRUE(cut->block) << drawn;
        cells->takeSuperscripts(*cut);
        const CellReader::Reading reading = cells->firstReading(*cut);
        EXPECT_EQ(reading.text, QString::fromUtf8(drawn));
        // Every word read is kept, in order, with how sure Tesseract was of it.
        QString words;
        for (const CellReader::Word &word : reading.words) {
            words += word.text;
            EXPECT_GT(word.confidence, 0) << drawn;
        }
        EXPECT_EQ(words, QString(reading.text).remove(u' ').remove(u'\n')) << drawn;
    }
}

// A cell of several lines is read a line at a time, each with every look a cell of one
// line gets (the line network reads the Chinese Tesseract misreads in a block); its lines
// stay in order, and a line read as nothing leaves the cell marked, not silently short.
TEST(CellReaderSteps, ReadsACellOfSeveralLinesLineByLine)
{
    std::unique_ptr<CellReader> cells = reader();
    ASSERT_TRUE(cells);
    for (const char *drawn : {"10:00-22:00\n节假日照常", "潘彬\n产品", "完成 80%\n待测试", "第一行\n第二行\n第三行"}) {
        const Drawn d = drawnCell(QString::fromUtf8(drawn), 15, {200, 90}, QStringLiteral("Noto Sans CJK SC"));
        const std::optional<CellReader::Cut> cut = CellReader::cut(d.gray, d.ink, d.box, 11);
        ASSERT_TRUE(cut) << drawn;
        EXPECT_EQ(cut->lines.size(), size_t(QString::fromUtf8(drawn).count(u'\n') + 1)) << drawn;
        const CellReader::Result read = cells->read(d.gray, d.ink, d.box, 11);
        EXPECT_EQ(read.text, QString::fromUtf8(drawn));
        EXPECT_FALSE(read.unread) << drawn;
    }
    // A second line of a blot no reading gives text for: the first line's text, and the
    // cell marked or the blot's reading kept, never silently one line short.
    Drawn d = drawnCell(QStringLiteral("节假日照常"), 15, {200, 90}, QStringLiteral("Noto Sans CJK SC"));
    std::vector<cv::Point> points;
    cv::findNonZero(d.ink, points);
    const cv::Rect line = cv::boundingRect(points);
    const cv::Rect blot(line.x, line.y + line.height + 8, 4, 8);
    d.gray(blot).setTo(0);
    d.ink(blot).setTo(255);
    const CellReader::Result read = cells->read(d.gray, d.ink, d.box, 11);
    EXPECT_TRUE(read.text.startsWith(QStringLiteral("节假日照常"))) << qPrintable(read.text);
    EXPECT_TRUE(read.digitConfidence == 0 || read.text.contains(u'\n')) << qPrintable(read.text);
}

TEST(CellReaderSteps, JudgesTheFiguresByBothReadingsAndTheInk)
{
    const Drawn d = drawnCell(QStringLiteral("LGPL-2.1"), 22);
    std::optional<CellReader::Cut> cut = CellReader::cut(d.gray, d.ink, d.box, 16);
    ASSERT_TRUE(cut);
    const CellReader::Reading reading{QStringLiteral("LGPL-2.1"), {{QStringLiteral("LGPL-2.1"), 95, 0.5, true, 99}}};
    // Both readings agree: sure.
    CellReader::NetReading agreeing{QStringLiteral("LGPL-2.1"), QStringLiteral("LGPL-2.1"), false, QStringLiteral("LGPL-2.1"), 0.9f, 0, false, false, {}};
    CellReader::Result sure = CellReader::judged(*cut, reading, QStringLiteral("LGPL-2.1"), agreeing);
    EXPECT_EQ(sure.digitConfidence, 95);
    EXPECT_FALSE(sure.markMissing);
    // The network reads another figure: one of them changed a number.
    CellReader::NetReading other = agreeing;
    other.second = QStringLiteral("LGPL-2.7");
    EXPECT_EQ(CellReader::judged(*cut, reading, QStringLiteral("LGPL-2.1"), other).digitConfidence, 0);
    // The ink shows a dash the text has not.
    EXPECT_TRUE(CellReader::judged(*cut, reading, QStringLiteral("LGPL2.1"), agreeing).markMissing);
    // Ink read as nothing is unread, never silently empty.
    EXPECT_TRUE(CellReader::judged(*cut, {}, QString(), {}).unread);
    // A space the network's reading was given between two Chinese characters on a blank
    // that does not stand out among the others may be a narrow character's side: marked.
    CellReader::NetReading spacedChinese = agreeing;
    spacedChinese.taken = true;
    spacedChinese.turns.doubtfulSpace = true;
    EXPECT_EQ(CellReader::judged(*cut, reading, QStringLiteral("LGPL-2.1"), spacedChinese).digitConfidence, 0);
}

// A unit's small s read as the 5 it looks like in a small print is the letter the ink
// shows; a number's own last 5 stands as tall as its other digits and stays.
TEST(CellReaderSteps, TakesASmallFiveAfterANumberForTheUnitItIs)
{
    struct Case {
        const char *drawn;
        const char *read;
        const char *want;
    };
    const Case cases[] = {
        {"37.6 s", "37.6 5", "37.6 s"},
        {"13 s", "13 5", "13 s"},
        {"47.45", "47.45", "47.45"},
        {"12 5", "12 5", "12 5"},
    };
    for (const int pixels : {11, 13, 20}) {
        for (const Case &c : cases) {
            const Drawn d = drawnCell(QString::fromUtf8(c.drawn), pixels, {200, 60});
            const std::optional<CellReader::Cut> cut = CellReader::cut(d.gray, d.ink, d.box, pixels * 3 / 4);
            ASSERT_TRUE(cut) << c.drawn;
            EXPECT_EQ(InkShapes::asDrawn(QString::fromUtf8(c.read), cut->letterInk), QString::fromUtf8(c.want))
                << c.drawn << " at " << pixels << " px";
        }
    }
    // Its space lost as well: the s standing apart from the figure before it.
    const Drawn d = drawnCell(QStringLiteral("47.4s"), 20, {200, 60});
    const std::optional<CellReader::Cut> cut = CellReader::cut(d.gray, d.ink, d.box, 15);
    ASSERT_TRUE(cut);
    EXPECT_EQ(InkShapes::asDrawn(QStringLiteral("47.45"), cut->letterInk), QStringLiteral("47.4s"));
}

// The second readers in one language are loaded from their model's file mapped into memory,
// the readers in two from the files Tesseract reads itself: a model loaded either way reads
// every line alike, word for word and just as surely.
TEST(CellReaderSteps, AModelLoadedFromItsMappedFileReadsAsOneTesseractLoadedItself)
{
    // One thread per reading, as the recogniser reads (OpenMP's spinning team is slow on a
    // busy machine).
    omp_set_max_active_levels(0);
    tesseract::TessBaseAPI own;
    own.SetVariable("debug_file", "/dev/null");
    ASSERT_EQ(own.Init(QFile::encodeName(CellReader::dataPath()).constData(), "eng", tesseract::OEM_LSTM_ONLY), 0);
    own.SetVariable("classify_enable_learning", "0");
    own.SetVariable("tessedit_do_invert", "0");
    const auto read = [](tesseract::TessBaseAPI &api, const QImage &line) {
        api.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
        api.SetImage(line.constBits(), line.width(), line.height(), 1, int(line.bytesPerLine()));
        api.SetSourceResolution(300);
        const std::unique_ptr<char[]> text(api.GetUTF8Text());
        const QString out = QString::fromUtf8(text.get()) + QStringLiteral(" @%1").arg(api.MeanTextConf());
        api.Clear();
        return out;
    };
    CellReader::Others others;
    for (const char *text : {"Invoice 2026-12-16", "SO-97180", "Total 1,280.50", "yaml-cpp 0.8", "Ql 3.5 kg"}) {
        const QImage line = TableDrawing::textOnWhite(QString::fromUtf8(text), QStringLiteral("DejaVu Sans"), 32, {480, 60});
        const QString mapped = others.read(CellReader::Others::english, [&](tesseract::TessBaseAPI &api) { return read(api, line); });
        EXPECT_FALSE(mapped.isEmpty()) << text;
        EXPECT_EQ(mapped, read(own, line)) << text;
    }
    own.End();
}
