// The second reader of table cells, PaddleOCR's text-line network run by ONNX Runtime from
// the folder scripts/install-line-reader.sh fills: what it reads that Tesseract misreads,
// how its reading and Tesseract's are put together, and the recogniser without it.
#include "CellReader.h"
#include "CellText.h"
#include "LocalTableRecognizer.h"
#include "OnnxRuntime.h"
#include "TableImages.h"
#include "InstalledLineNet.h"
#include "ScreenLine.h"
#include "TextLineNet.h"
#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <cstring>
#include <future>

namespace {

// A folder with the installed reader's files, one of them replaced by `bytes`.
void copyReaderWith(const QDir &installed, const QString &folder, const QString &replaced, const QByteArray &bytes)
{
    for (const QString &name : {QStringLiteral("libonnxruntime.so.1"), QStringLiteral("text-line.onnx"),
                                QStringLiteral("text-line-keys.txt")}) {
        const QString to = QDir(folder).filePath(name);
        if (name == replaced) {
            QFile file(to);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        else
            ASSERT_TRUE(QFile::link(installed.filePath(name), to));
    }
}

} // namespace

TEST(TextLineNet, ReadsChineseAtScreenSizeWhereTesseractFails)
{
    // Each of these Tesseract's Debian models misread at this size ("黎洗", "mB", "RIK",
    // "8A", "20234 115", "WS A", "ANE").
    const char *const lines[] = {"黎浩", "熊霞", "梁杰", "胡晨", "龙彬", "袁超芬", "8月", "2023年11月", "型号A", "3楼会议室"};
    for (const int pixels : {12, 13, 16}) {
        for (const char *line : lines) {
            const TextLineNet::Reading reading = installedNet().read(screenLine(QString::fromUtf8(line), pixels));
            EXPECT_EQ(reading.text, QString::fromUtf8(line)) << pixels << " px";
            EXPECT_GE(reading.leastSure, CellReader::netTakenFrom) << line << " at " << pixels << " px";
        }
    }
}

TEST(TextLineNet, ReadsNothingFromAPictureWithoutALine)
{
    EXPECT_EQ(installedNet().read(cv::Mat()).text, QString());
    EXPECT_EQ(installedNet().read(cv::Mat(1, 40, CV_8U, cv::Scalar(255))).text, QString());
    const TextLineNet::Reading blank = installedNet().read(cv::Mat(30, 200, CV_8U, cv::Scalar(255)));
    EXPECT_EQ(blank.text, QString());
    EXPECT_EQ(blank.leastSure, 0);
    // A line far longer than a cell: cut to what the network reads, not a crash.
    const TextLineNet::Reading longLine = installedNet().read(screenLine(QString(300, u'测'), 13));
    EXPECT_LE(longLine.text.size(), 300);
}

TEST(TextLineNet, WritesSignsAsATableHoldsThem)
{
    const struct {
        const char *read, *written;
    } cases[] = {
        {"￥1,280", "¥1,280"},
        {"-40~74°℃", "-40~74℃"},
        {"℃", "℃"},
        {"20°C", "20°C"}, // two signs read as two stay two
        {"黎浩", "黎浩"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TextLineNet::asTableText(QString::fromUtf8(c.read)), QString::fromUtf8(c.written)) << c.read;
}

TEST(TextLineNet, ReadsOnSeveralThreadsAtOnce)
{
    const QList<QString> lines = {QStringLiteral("黎浩"), QStringLiteral("2023年11月"), QStringLiteral("型号A"),
                                  QStringLiteral("陆嘉浩")};
    const TextLineNet &net = installedNet();
    std::vector<std::future<QStringList>> readers;
    for (int t = 0; t < 4; ++t) {
        readers.push_back(std::async(std::launch::async, [&] {
            QStringList read;
            for (int round = 0; round < 3; ++round) {
                for (const QString &line : lines)
                    read.append(net.read(screenLine(line, 13)).text);
            }
            return read;
        }));
    }
    const QStringList expected = lines + lines + lines;
    for (std::future<QStringList> &reader : readers)
        EXPECT_EQ(reader.get(), expected);
}

TEST(TextLineNet, WithoutSoundFilesThereIsNoneAndTheRecogniserReadsWithTesseract)
{
    const struct {
        const char *what;
        QString replaced;
        QByteArray bytes;
        const char *error;
    } cases[] = {
        {"no folder", {}, {}, "no line reader in"},
        {"a damaged network", QStringLiteral("text-line.onnx"), QByteArray(4096, '\x5a'), "could not load"},
        {"an empty network", QStringLiteral("text-line.onnx"), QByteArray(), "could not load"},
        {"a library that is none", QStringLiteral("libonnxruntime.so.1"), QByteArray("not a library"), "libonnxruntime"},
    };
    const QDir installed(TextLineNet::folder());
    for (const auto &c : cases) {
        QTemporaryDir folder;
        const QString path = c.replaced.isNull() ? folder.filePath(QStringLiteral("missing")) : folder.path();
        if (!c.replaced.isNull())
            copyReaderWith(installed, path, c.replaced, c.bytes);
        qputenv("VASTEL_LINE_READER", QFile::encodeName(path));
        QString error;
        const std::unique_ptr<TextLineNet> net = TextLineNet::open(&error);
        EXPECT_FALSE(net) << c.what;
        EXPECT_TRUE(error.contains(QLatin1String(c.error))) << c.what << ": " << error.toStdString();
        if (!c.replaced.isNull() && c.replaced != QStringLiteral("text-line.onnx"))
            continue;
        // Without it, a table is still read, by Tesseract alone.
        LocalTableRecognizer recognizer;
        const TableResult<QList<RecognizedTable>> result = recognizer.recognize(TableDrawing::mergedHeader().draw(), {});
        ASSERT_TRUE(result.ok()) << c.what;
        ASSERT_EQ(result.value().size(), 1);
        EXPECT_EQ(result.value().first().cells, TableDrawing::mergedHeader().expected().cells) << c.what;
    }
    qunsetenv("VASTEL_LINE_READER");
}

TEST(OnnxRuntime, SaysWhyItCannotOpenALibraryOrModel)
{
    QTemporaryDir folder;
    const QString model = QDir(TextLineNet::folder()).filePath(QStringLiteral("text-line.onnx"));
    const QString library = QDir(TextLineNet::folder()).filePath(QStringLiteral("libonnxruntime.so.1"));
    QString error;
    EXPECT_FALSE(OnnxRuntime::open(library, folder.filePath(QStringLiteral("none.onnx")), 1, &error));
    EXPECT_TRUE(error.contains(QLatin1String("no model at"))) << error.toStdString();
    // A real library that is not ONNX Runtime.
    error.clear();
    EXPECT_FALSE(OnnxRuntime::open(QStringLiteral("libz.so.1"), model, 1, &error));
    EXPECT_TRUE(error.contains(QLatin1String("is not ONNX Runtime"))) << error.toStdString();

    const std::unique_ptr<OnnxRuntime> runtime = OnnxRuntime::open(library, model, 1, &error);
    ASSERT_TRUE(runtime) << error.toStdString();
    EXPECT_FALSE(runtime->version().isEmpty());
    // A tensor of the wrong shape is refused with the runtime's reason, and the session
    // still runs afterwards.
    std::vector<float> wrong(2 * 10 * 10, 0.0f);
    std::vector<float> output;
    std::vector<int64_t> shape;
    error.clear();
    EXPECT_FALSE(runtime->run(wrong, {1, 2, 10, 10}, output, shape, &error));
    EXPECT_FALSE(error.isEmpty());
    std::vector<float> blank(3 * 48 * 320, 1.0f);
    EXPECT_TRUE(runtime->run(blank, {1, 3, 48, 320}, output, shape, &error)) << error.toStdString();
    ASSERT_EQ(shape.size(), 3u);
    EXPECT_EQ(size_t(shape[0] * shape[1] * shape[2]), output.size());
}

TEST(CellReaderAndNet, TakesTheSpacesOfTheReadingThatMeasuredThem)
{
    const struct {
        const char *text, *spaced, *want;
    } cases[] = {
        {"订单号Director", "订单号 Director", "订单号 Director"},
        {"2023年11月", "20234 115", "2023年11月"},  // the other reading changes script unalike often
        {"第1节", "第 1 节", "第 1 节"},            // the picture showed gaps there
        {"第 1 节", "第1节", "第1节"},
        {"吴昊Revenue", "吴吴 Revenue", "吴昊 Revenue"},
        {"黎浩", "黎洗", "黎浩"},
        {"型号A", "WS A", "型号A"},
        {"Friday 81", "Friday81", "Friday 81"}, // no Chinese: its own spaces stay
    };
    for (const auto &c : cases)
        EXPECT_EQ(CellText::withSpacesOf(QString::fromUtf8(c.text), QString::fromUtf8(c.spaced)), QString::fromUtf8(c.want))
            << c.text << " spaced as " << c.spaced;
}

// The network sets no space where Chinese meets Chinese, Latin letters or digits: the
// spaces typed there are measured on the picture, where it saw each character.
TEST(CellReaderAndNet, SpacesItsReadingAsThePictureShows)
{
    const TextLineNet &net = installedNet();
    static std::shared_ptr<CellReader::Others> others = std::make_shared<CellReader::Others>();
    const std::unique_ptr<CellReader> cells = CellReader::open(nullptr, others);
    ASSERT_TRUE(cells);
    const char *cases[] = {
        "Type-C 数据线 2米", "黑色 标准版", "USB-C 扩展坞 8合1", "小米 14 Pro 钢化膜", "白色 Pro 版",
        "蓝色2件套", "型号B", "2025年6月", "订单号 Director",
    };
    for (const int pixels : {15, 24}) {
        for (const char *text : cases) {
            const QString drawn = QString::fromUtf8(text);
            const cv::Mat line = screenLine(drawn, pixels, QStringLiteral("DejaVu Sans"));
            const cv::Mat ink = LocalTableRecognizer::inkOf(line, pixels);
            std::optional<CellReader::Cut> cut = CellReader::cut(line, ink, cv::Rect(0, 0, line.cols, line.rows), pixels * 3 / 4);
            ASSERT_TRUE(cut) << text;
            cells->takeSuperscripts(*cut);
            const TextLineNet::Reading reading = net.read(cut->letters);
            ASSERT_EQ(reading.middles.size(), reading.text.size()) << text;
            EXPECT_TRUE(std::is_sorted(reading.middles.begin(), reading.middles.end())) << text;
            ASSERT_EQ(QString(reading.text).remove(u' '), QString(drawn).remove(u' ')) << text << " at " << pixels;
            // Tesseract's reading has no say where the picture shows the room.
            EXPECT_EQ(CellReader::spacedAsDrawn(*cut, reading, QString()), drawn) << text << " at " << pixels;
        }
    }
    // A word processor's room (a quarter of a character, drawn here as U+2005) between
    // Chinese and figures and letters, a typed space added to it before a word: the turn
    // to the figure is its room alone. Typed at both turns, both stay.
    const struct {
        const char *drawn;
        const char *read;
    } rooms[] = {
        {"4\u2005层 \u2005B234", "4层 B234"},
        {"第\u200512\u2005层 \u2005Apple", "第12层 Apple"},
        {"4 层 B234", "4 层 B234"},
    };
    for (const int pixels : {15, 20}) {
        for (const auto &c : rooms) {
            const QString drawn = QString::fromUtf8(c.drawn);
            const cv::Mat line = screenLine(drawn, pixels, QStringLiteral("Noto Sans CJK SC"));
            const cv::Mat ink = LocalTableRecognizer::inkOf(line, pixels);
            std::optional<CellReader::Cut> cut = CellReader::cut(line, ink, cv::Rect(0, 0, line.cols, line.rows), pixels * 3 / 4);
            ASSERT_TRUE(cut) << c.drawn;
            cells->takeSuperscripts(*cut);
            const TextLineNet::Reading reading = net.read(cut->letters);
            if (QString(reading.text).remove(u' ') != QString::fromUtf8(c.read).remove(u' '))
                continue; // a case about what the network reads otherwise
            EXPECT_EQ(CellReader::spacedAsDrawn(*cut, reading, QString()), QString::fromUtf8(c.read)) << c.drawn << " at " << pixels;
        }
    }
    // A Chinese font's space is narrower, a little under the room a word's characters may
    // leave; it stands out among a cell's other turns between two characters all the same.
    const char *chinese[] = {"黑色 标准版", "黑色标准版", "复习资料", "周一至周日", "一日三餐"};
    for (const int pixels : {15, 20, 24}) {
        for (const char *text : chinese) {
            const QString drawn = QString::fromUtf8(text);
            const cv::Mat line = screenLine(drawn, pixels);
            const cv::Mat ink = LocalTableRecognizer::inkOf(line, pixels);
            std::optional<CellReader::Cut> cut = CellReader::cut(line, ink, cv::Rect(0, 0, line.cols, line.rows), pixels * 3 / 4);
            ASSERT_TRUE(cut) << text;
            cells->takeSuperscripts(*cut);
            const TextLineNet::Reading reading = net.read(cut->letters);
            if (QString(reading.text).remove(u' ') != QString(drawn).remove(u' '))
                continue; // a case about what the network reads otherwise
            EXPECT_EQ(CellReader::spacedAsDrawn(*cut, reading, QString()), drawn) << text << " at " << pixels;
        }
    }
}

// Where the two read the same letters otherwise: a fixed-width font's "l" has a foot and
// passes for "L" with Tesseract, which also drops underscores and times signs; a letter
// whose cases differ only in size is as tall as the ink shows it.
TEST(CellReaderAndNet, TakesTheLettersTesseractConfusesAsTheNetworkAndTheInkShowThem)
{
    const TextLineNet &net = installedNet();
    static std::shared_ptr<CellReader::Others> others = std::make_shared<CellReader::Others>();
    const std::unique_ptr<CellReader> cells = CellReader::open(nullptr, others);
    ASSERT_TRUE(cells);
    const QString mono = QStringLiteral("DejaVu Sans Mono");
    const QString sans = QStringLiteral("DejaVu Sans");
    const struct {
        const char *drawn, *tesseract;
        QString family;
        const char *want;
        bool unsettled;
    } cases[] = {
        {"license", "License", mono, "license", false},
        {"libpng", "Libpng", mono, "libpng", false},
        {"Zlib", "ZLib", mono, "Zlib", false},   // the network reads "zlib": the ink shows a capital
        {"size_mb", "size mb", mono, "size_mb", false},
        {"10.7 s", "10.7 S", sans, "10.7 s", false},
        {"54.0 S", "54.0 s", sans, "54.0 S", false},
        {"33×16×4 cm", "33x16x4 cm", sans, "33×16×4 cm", false},
        {"Item", "item", sans, "item", true},    // neither ink nor reader settles an I
        {"Wuhan", "Wuhan", sans, "Wuhan", false},
    };
    int compared = 0;
    for (const int pixels : {16, 24}) {
        for (const auto &c : cases) {
            const QString drawn = QString::fromUtf8(c.drawn);
            const cv::Mat line = screenLine(drawn, pixels, c.family);
            const cv::Mat ink = LocalTableRecognizer::inkOf(line, pixels);
            std::optional<CellReader::Cut> cut = CellReader::cut(line, ink, cv::Rect(0, 0, line.cols, line.rows), pixels * 3 / 4);
            ASSERT_TRUE(cut) << c.drawn;
            cells->takeSuperscripts(*cut);
            const TextLineNet::Reading reading = net.read(cut->letters);
            if (reading.text.compare(drawn, Qt::CaseInsensitive) != 0 && !reading.text.contains(u'×'))
                continue; // a case about what the network reads otherwise
            ++compared;
            bool unsettled = false;
            EXPECT_EQ(CellReader::withNetLetters(*cut, QString::fromUtf8(c.tesseract), reading, &unsettled), QString::fromUtf8(c.want))
                << c.drawn << " at " << pixels << ", the network read " << reading.text.toStdString();
            EXPECT_EQ(unsettled, c.unsettled) << c.drawn << " at " << pixels;
        }
    }
    EXPECT_GE(compared, 14) << "the network read most of the lines";
}

TEST(CellReaderAndNet, TakesAMicroSignTheNetworkSeesWhereTheInkIsOpen)
{
    // Tesseract reads a micro sign as the letter it looks like; the network reads a Greek
    // mu, written as the micro sign a unit has. Where the letter read closes a bowl (a
    // p), the network's mu is not taken and the cell stays unsettled.
    static std::shared_ptr<CellReader::Others> others = std::make_shared<CellReader::Others>();
    const std::unique_ptr<CellReader> cells = CellReader::open(nullptr, others);
    ASSERT_TRUE(cells);
    const struct {
        const char *drawn, *tesseract, *network, *want;
        bool unsettled;
    } cases[] = {
        {"613 µs", "613 ps", "613 μs", "613 µs", false},
        {"467µs", "4671s", "467μs", "467µs", false},
        {"100 ps", "100 ps", "100 μs", "100 ps", true}, // the p's bowl is closed
        {"12 pcs", "12 pcs", "12 μcs", "12 pcs", false}, // no unit after it: not the same letters
    };
    for (const QString &family : {QStringLiteral("DejaVu Serif"), QStringLiteral("DejaVu Sans")}) {
        for (const int pixels : {15, 22}) {
            for (const auto &c : cases) {
                const QString drawn = QString::fromUtf8(c.drawn);
                const cv::Mat line = screenLine(drawn, pixels, family);
                const cv::Mat ink = LocalTableRecognizer::inkOf(line, pixels);
                std::optional<CellReader::Cut> cut = CellReader::cut(line, ink, cv::Rect(0, 0, line.cols, line.rows), pixels * 3 / 4);
                ASSERT_TRUE(cut) << c.drawn;
                cells->takeSuperscripts(*cut);
                // The network's own places of its characters, under the reading the case
                // asks about.
                TextLineNet::Reading reading = installedNet().read(cut->letters);
                reading.text = QString::fromUtf8(c.network);
                reading.leastSure = 0.8f;
                ASSERT_EQ(reading.middles.size(), reading.text.size())
                    << c.drawn << " in " << family.toStdString() << " at " << pixels << ": the network saw otherwise";
                bool unsettled = false;
                EXPECT_EQ(CellReader::withNetLetters(*cut, QString::fromUtf8(c.tesseract), reading, &unsettled),
                          QString::fromUtf8(c.want))
                    << c.drawn << " in " << family.toStdString() << " at " << pixels;
                EXPECT_EQ(unsettled, c.unsettled) << c.drawn << " in " << family.toStdString() << " at " << pixels;
            }
        }
    }
}

TEST(CellReaderAndNet, KnowsLettersTesseractLostAtAWordsEnds)
{
    const struct {
        const char *first, *second;
        bool lost;
    } cases[] = {
        {"Depreciati", "Depreciation", true},
        {"tem", "Item", true},
        {"cost of", "Cost of sales", true},
        {"Depreciation", "Depreciation", false}, // nothing lost
        {"Icu", "icu", false},                   // case alone
        {"1,280", "1,2805", false},              // a digit is no lost letter
        {"grpe", "grpc", false},                 // a letter changed
        {"", "Item", false},                     // nothing read: not a lost end
        {"Total", "Totals2", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CellText::lostLetters(QString::fromUtf8(c.first), QString::fromUtf8(c.second)), c.lost)
            << c.first << " / " << c.second;
}

TEST(CellReaderAndNet, KnowsLettersTesseractMisread)
{
    const struct {
        const char *first, *second;
        bool misread;
    } cases[] = {
        {"grpe", "grpc", true},
        {"kem", "Item", true},     // bold white on a band
        {"ttem", "Item", true},
        {"spdiog", "spdlog", true}, // a small i is no l
        {"Cost of saies", "Cost of sales", true},
        {"lz4", "Iz4", false},            // I and l: both readers confuse them
        {"Icu", "icu", false},            // case alone
        {"Zürich", "Zurich", false},      // accents alone
        {"Other income", "Otherincome", false}, // spaces alone
        {"Cost of saies", "Costofsales", false}, // words run together: not taken
        {"lz4", "1z4", false},            // a digit is the figures' check's
        {"Mean + SD", "Mean ± SD", false}, // a sign is the ink's
        {"刘容", "刘睿", false},           // Chinese is taken on its own terms
        {"Q", "O", false},                // too short to tell
    };
    for (const auto &c : cases)
        EXPECT_EQ(CellText::misreadLetters(QString::fromUtf8(c.first), QString::fromUtf8(c.second)), c.misread)
            << c.first << " / " << c.second;
}

TEST(CellReaderAndNet, MarksANameReadWhereTheNetworkSawAnotherCharacterAsLikely)
{
    // A cell of a browser's screenshot at 1x (14 px): both readers take its 睿 for 容. The
    // reading may be either; a reading otherwise than drawn must be marked for checking.
    static std::shared_ptr<CellReader::Others> others = std::make_shared<CellReader::Others>();
    const std::unique_ptr<CellReader> cells = CellReader::open(nullptr, others);
    ASSERT_TRUE(cells);
    const QImage picture(QStringLiteral(VASTEL_SOURCE_DIR "/tests/data/tables/name-read-alike-1x.png"));
    ASSERT_FALSE(picture.isNull());
    const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
    cv::Mat line(gray.height(), gray.width(), CV_8U);
    for (int y = 0; y < gray.height(); ++y)
        std::memcpy(line.ptr(y), gray.constScanLine(y), size_t(gray.width()));
    const cv::Mat ink = LocalTableRecognizer::inkOf(line, 14);
    const CellReader::Result result = cells->read(line, ink, cv::Rect(0, 0, line.cols, line.rows), 10);
    ASSERT_FALSE(result.text.isEmpty());
    if (result.text != QStringLiteral("付睿佳")) {
        EXPECT_LT(result.digitConfidence, LocalTableRecognizer::doubtedBelow) << result.text.toStdString() << ", unmarked";
    }

    // The rival is told with the network's reading; a clear reading has none to speak of.
    std::optional<CellReader::Cut> cut = CellReader::cut(line, ink, cv::Rect(0, 0, line.cols, line.rows), 10);
    ASSERT_TRUE(cut);
    const TextLineNet::Reading alike = installedNet().read(cut->letters);
    if (alike.text != QStringLiteral("付睿佳")) {
        EXPECT_GE(alike.chineseRival, CellReader::chineseRivalDoubted) << alike.text.toStdString();
    }
    for (const char *name : {"王伟", "汤芳佳", "陈晓明"}) {
        const TextLineNet::Reading plain = installedNet().read(screenLine(QString::fromUtf8(name), 14));
        EXPECT_EQ(plain.text, QString::fromUtf8(name));
        EXPECT_LT(plain.chineseRival, CellReader::chineseRivalDoubted) << name;
    }
    EXPECT_EQ(installedNet().read(screenLine(QStringLiteral("Total"), 24)).chineseRival, 0) << "no Chinese read";
}

TEST(CellReaderAndNet, MarksChineseCharactersTheTwoReadersDisagreeOnInASmallPrint)
{
    // Cells of Calc prints at 60 and 68 dpi (Chinese characters 8 and 9 px): two
    // characters run together, which the network read as one ("硒 CF230A"), and a bold
    // heading on a dark band the network was unsure of and Tesseract read as another
    // character ("名门"). Whatever they are read as, a reading otherwise than drawn is marked.
    static std::shared_ptr<CellReader::Others> others = std::make_shared<CellReader::Others>();
    const std::unique_ptr<CellReader> cells = CellReader::open(nullptr, others);
    ASSERT_TRUE(cells);
    const struct Case {
        const char *file;
        const char *drawn;
        int textHeight;
    } cases[] = {
        {"characters-run-together-60dpi.png", "硒鼓 CF230A", 6},
        {"heading-on-band-68dpi.png", "部门", 9},
    };
    for (const Case &c : cases) {
        const QImage picture(QStringLiteral(VASTEL_SOURCE_DIR "/tests/data/tables/") + QLatin1String(c.file));
        ASSERT_FALSE(picture.isNull()) << c.file;
        const cv::Mat gray = LocalTableRecognizer::letterPicture(picture);
        const cv::Mat ink = LocalTableRecognizer::inkOf(gray, c.textHeight);
        const CellReader::Result result = cells->read(gray, ink, cv::Rect(0, 0, gray.cols, gray.rows), c.textHeight);
        ASSERT_FALSE(result.text.isEmpty()) << c.file;
        if (result.text != QString::fromUtf8(c.drawn)) {
            EXPECT_LT(result.digitConfidence, LocalTableRecognizer::doubtedBelow) << result.text.toStdString() << ", unmarked";
        }
    }

    // How the readings are judged: the network's reading taken with a character fewer
    // than Tesseract saw, or its unsure reading left for Tesseract's of as many other
    // characters, is doubted; readings agreeing on the characters, the network taken for
    // as many characters as Tesseract saw, or its unsure guess at letters, are not.
    const cv::Mat gray = LocalTableRecognizer::letterPicture(
        QImage(QStringLiteral(VASTEL_SOURCE_DIR "/tests/data/tables/heading-on-band-68dpi.png")));
    const std::optional<CellReader::Cut> cut =
        CellReader::cut(gray, LocalTableRecognizer::inkOf(gray, 9), cv::Rect(0, 0, gray.cols, gray.rows), 9);
    ASSERT_TRUE(cut);
    const struct Judged {
        const char *what;
        CellReader::NetReading net;
        const char *text;
        bool doubted;
    } judged[] = {
        {"taken, a character fewer", {"硒 CF230A", "三页 CF230A", true, "硒CF230A", 0.54f, 0.11f, false, false, {}},
         "硒 CF230A", true},
        {"taken, as many characters", {"部门", "名门", true, "部门", 0.9f, 0, false, false, {}}, "部门", false},
        {"taken where Tesseract read letters", {"销售额", "BEM", true, "销售额", 0.9f, 0, false, false, {}}, "销售额",
         false},
        {"unsure, other characters", {"名门", "名门", false, "部门", 0.28f, 0.27f, false, false, {}}, "名门", true},
        {"unsure, the same characters", {"部门", "部门", false, "部门", 0.4f, 0, false, false, {}}, "部门", false},
        {"unsure, no Chinese", {"Total", "Total", false, "Totai", 0.3f, 0, false, false, {}}, "Total", false},
        {"unsure, Chinese where Tesseract reads letters", {"λ = 780 nm", "λ = 780 nm", false, "入=780nm", 0.3f, 0, false, false, {}},
         "λ = 780 nm", false},
    };
    for (const Judged &j : judged) {
        const CellReader::Reading reading{QString::fromUtf8(j.text), {{QString::fromUtf8(j.text), 95, 1, true, 100}}};
        EXPECT_EQ(CellReader::judged(*cut, reading, QString::fromUtf8(j.text), j.net).digitConfidence == 0, j.doubted) << j.what;
    }
}

TEST(CellReaderAndNet, TellsHowLikelyAnotherDigitWasWhereItReadOne)
{
    // Digits drawn plainly leave another digit far less likely than the one read; a line
    // without digits has no rival at all.
    for (const char *figure : {"¥18,000.00", "2025-03-14", "579", "$405,999.49", "-¥220,108.63"}) {
        for (const int pixels : {14, 24}) {
            const TextLineNet::Reading plain =
                installedNet().read(screenLine(QString::fromUtf8(figure), pixels, QStringLiteral("DejaVu Sans Mono")));
            EXPECT_EQ(plain.text, QString::fromUtf8(figure));
            EXPECT_LT(plain.digitRival, CellReader::digitRivalDoubted) << figure << " at " << pixels << " px";
        }
    }
    EXPECT_EQ(installedNet().read(screenLine(QStringLiteral("Total"), 24)).digitRival, 0) << "no digit read";
    // Digits too small to tell (an 8 at 5 px read as 5, a 5 at 7 px as 3): where a digit is
    // read otherwise than drawn, another was nearly as likely, and the two readers' agreeing
    // on such a figure proves nothing: the cell is marked for checking.
    for (const auto &[figure, pixels] : {std::pair{"8", 5}, {"5", 7}, {"0", 5}, {"6", 5}}) {
        const TextLineNet::Reading small =
            installedNet().read(screenLine(QString::fromUtf8(figure), pixels, QStringLiteral("DejaVu Sans Mono")));
        if (small.text != QString::fromUtf8(figure)) {
            EXPECT_GE(small.digitRival, CellReader::digitRivalDoubted) << figure << " read " << small.text.toStdString();
        }
    }
}

TEST(CellReaderAndNet, KnowsACodesLettersTesseractTookForDigits)
{
    const struct {
        const char *first, *second;
        bool misread;
    } cases[] = {
        {"90-60751", "SO-60751", true},
        {"590-65130", "SO-65130", true},
        {"$0-94047", "SO-94047", true},
        {"1z4", "lz4", true},
        {"SO-60751", "SO-60751", false},  // alike
        {"lz4", "Iz4", false},            // letters for letters: no digit was made of one
        {"90-60752", "SO-60751", false},  // the figures differ beyond the prefix
        {"123490-60751", "SO-60751", false}, // more read before it than letters stand there
        {"90-60751", "60751", false},     // no letters to take
        {"90 60751", "SO 60751", false},  // not one code
    };
    for (const auto &c : cases)
        EXPECT_EQ(CellText::misreadPrefix(QString::fromUtf8(c.first), QString::fromUtf8(c.second)), c.misread)
            << c.first << " / " << c.second;
}

// A small figure's last digit with a faint side ("0" read "(C" or "C"), or one Tesseract
// lost, is the network's digit; the cell stays marked, as the figures of the two readings
// differ.
TEST(CellReaderAndNet, TakesTheDigitsTesseractReadAsStrokes)
{
    const struct {
        const char *first, *second;
        bool broken;
    } cases[] = {
        {"2025-10-1(C", "2025-10-10", true},
        {"¥17,140.0C", "¥17,140.00", true},
        {"1.%", "1.9%", true},            // a digit lost after a point
        {"1?d 6h", "17d 6h", true},
        {"2025-10-10", "2025-10-10", false}, // alike
        {"2025-10-18", "2025-10-10", false}, // a digit for a digit: a figure changed
        {"¥17,140.00", "¥17,140.0", false},  // a digit the network lost
        {"SO-123", "50-123", false},       // letters starting a code
        {"Q1 总", "Q10总", false},          // a space or Chinese is no stroke
        {"12 kg", "12345 kg", false},      // more than two digits
    };
    for (const auto &c : cases)
        EXPECT_EQ(CellText::brokenDigits(QString::fromUtf8(c.first), QString::fromUtf8(c.second)), c.broken)
            << c.first << " / " << c.second;

    const cv::Mat line = screenLine(QStringLiteral("2025-10-10"), 12);
    const std::optional<CellReader::Cut> cut =
        CellReader::cut(line, LocalTableRecognizer::inkOf(line, 9), cv::Rect(0, 0, line.cols, line.rows), 9);
    ASSERT_TRUE(cut);
    CellReader::NetReading taken{QStringLiteral("2025-10-10"), QStringLiteral("2025-10-1(C"), true, QStringLiteral("2025-10-10"), 0.97f, 0, false, false, {}};
    const CellReader::Reading reading{QStringLiteral("2025-10-1(C"), {{QStringLiteral("2025-10-1(C"), 95, 0.5, true, 99}}};
    EXPECT_EQ(CellReader::judged(*cut, reading, taken.text, taken).digitConfidence, 0);
}

// Tesseract's question mark for a mark it could not read is the network's character
// there; a question mark both read, or one the network reads as a space, stays.
TEST(CellReaderAndNet, TakesTheMarkTesseractCouldNotRead)
{
    const struct {
        const char *first, *second;
        bool taken;
    } cases[] = {
        {"Area (km?)", "Area (km²)", true},
        {"?C", "℃", false},                 // not as many characters
        {"Why?", "Why?", false},            // alike
        {"Area (km?)", "Area (km ²)", false}, // more than the mark differs
        {"a?b", "a b", false},              // a space is no mark
        {"Area (km²)", "Area (km?)", false}, // the network's doubt is no reading
    };
    for (const auto &c : cases)
        EXPECT_EQ(CellText::unreadMarkRead(QString::fromUtf8(c.first), QString::fromUtf8(c.second)), c.taken)
            << c.first << " / " << c.second;
}

TEST(CellReaderAndNet, WritesTheChineseDegreeSignInTablesWrittenInChinese)
{
    const struct {
        QStringList cells, want;
    } cases[] = {
        {{"工作温度", "-40~74°C", "-22~44 °C"}, {"工作温度", "-40~74℃", "-22~44℃"}},
        {{"Temperature", "-40~74°C"}, {"Temperature", "-40~74°C"}}, // no Chinese: as read
        {{"型号", "°Cx", "°C", "20°Cabc"}, {"型号", "°Cx", "°C", "20°Cabc"}}, // not after a figure
    };
    for (const auto &c : cases) {
        QStringList cells = c.cells;
        QList<QString *> texts;
        for (QString &cell : cells)
            texts.append(&cell);
        CellText::useChineseDegrees(texts);
        EXPECT_EQ(cells, c.want);
    }
}

TEST(RecognizerWithNet, ReadsChineseNamesAtScreenSize)
{
    TableDrawing drawing = TableDrawing::plain({{QStringLiteral("姓名"), QStringLiteral("部门"), QStringLiteral("日期")},
                                                {QStringLiteral("黎浩"), QStringLiteral("3楼会议室"), QStringLiteral("2023年11月")},
                                                {QStringLiteral("熊霞"), QStringLiteral("线上"), QStringLiteral("8月")},
                                                {QStringLiteral("梁杰"), QStringLiteral("1号厅"), QStringLiteral("2024年5月")}});
    drawing.pixelSize = 13;
    LocalTableRecognizer recognizer;
    const TableResult<QList<RecognizedTable>> result = recognizer.recognize(drawing.draw(), {});
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(result.value().size(), 1);
    const RecognizedTable &table = result.value().first();
    EXPECT_EQ(table.cells, drawing.expected().cells);
    // Figures Tesseract read otherwise ("20234 115") may be marked for checking; names,
    // holding none, are not.
    for (const RecognizedTable::Position &at : table.unread)
        EXPECT_NE(at.column, 0) << "row " << at.row;
}

// Typed spaces between Chinese and figures stand alike at every turn of a cell, as a word
// processor's own room does; a table where some turn all but touches has no such room, and
// its wide turns are typed spaces. A table spaced alike everywhere keeps to the room.
TEST(RecognizerWithNet, KeepsTypedSpacesAtTurnsWhereTheTableShowsNoRoomOfItsOwn)
{
    const auto texts = [](const QList<QStringList> &rows) {
        QStringList all;
        for (const QStringList &row : rows)
            all += row;
        return all;
    };
    const auto read = [](const QList<QStringList> &rows) {
        TableDrawing drawing = TableDrawing::plain(rows);
        drawing.family = QStringLiteral("DejaVu Sans");
        drawing.pixelSize = 15;
        LocalTableRecognizer recognizer;
        const TableResult<QList<RecognizedTable>> result = recognizer.recognize(drawing.draw(), {});
        QStringList got;
        if (result.ok() && result.value().size() == 1) {
            for (const RecognizedCell &cell : result.value().first().cells)
                got.append(cell.text);
        }
        return got;
    };
    const QList<QStringList> typed = {{QStringLiteral("商品"), QStringLiteral("规格")},
                                      {QStringLiteral("蓝色2件套"), QStringLiteral("灰色 1 只装")},
                                      {QStringLiteral("USB-C 扩展坞 8合1"), QStringLiteral("白色 3 件套")}};
    EXPECT_EQ(read(typed), texts(typed));
    const QList<QStringList> roomy = {{QStringLiteral("节次"), QStringLiteral("内容")},
                                      {QStringLiteral("第 1 节"), QStringLiteral("复习")},
                                      {QStringLiteral("第 2 节"), QStringLiteral("练习")}};
    EXPECT_EQ(read(roomy), texts({{QStringLiteral("节次"), QStringLiteral("内容")},
                                  {QStringLiteral("第1节"), QStringLiteral("复习")},
                                  {QStringLiteral("第2节"), QStringLiteral("练习")}}));
}

TEST(CellText, PutsASpaceIntoEachPairInOrder)
{
    const struct {
        const char *text;
        QStringList pairs;
        const char *want;
    } cases[] = {
        {"灰色1只装", {QStringLiteral("色1"), QStringLiteral("1只")}, "灰色 1 只装"},
        {"第1节第1节", {QStringLiteral("第1"), QStringLiteral("第1")}, "第 1节第 1节"},
        {"蓝色2件套", {QStringLiteral("色3")}, "蓝色2件套"}, // a pair the text no longer holds
        {"", {}, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CellText::spacedAt(QString::fromUtf8(c.text), c.pairs), QString::fromUtf8(c.want)) << c.text;
}
