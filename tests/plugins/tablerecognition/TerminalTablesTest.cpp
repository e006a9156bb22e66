// Tables a terminal prints (MySQL's "+---+" and "|", psql's box drawing with or without a
// frame), drawn as a terminal draws them in a monospace font: their rules are dashes and
// joints, their rows have no rules between them, and psql draws no sides; every character
// stands in a place of one width, drawn alike wherever it stands. And what commands print
// aligned by spaces without any rule (docker ps, df -h, ps aux, column -t), under the
// command line that asked for it.
#include "DashedLines.h"
#include "LocalTableRecognizer.h"
#include "PromptLines.h"
#include "StrayText.h"
#include "TableGrid.h"
#include "TerminalPlaces.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <map>
#include <optional>
#include <set>

namespace {

// `lines` printed in `family` at `pixels`, dark on light or light on dark, one line every
// `pitch` (a terminal sets its lines closer than a page does: the tails of "g" and "p"
// reach down to the next line's letters).
QImage printed(const QStringList &lines, int pixels, qreal pitch, bool dark,
               const QString &family = QStringLiteral("DejaVu Sans Mono"), bool bitmap = false)
{
    QFont font(family);
    font.setPixelSize(pixels);
    // As a bitmap font draws: every stroke a whole pixel wide, no grey beside it.
    if (bitmap)
        font.setStyleStrategy(QFont::NoAntialias);
    const QFontMetricsF metrics(font);
    qreal width = 0;
    for (const QString &line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    QImage image(int(width) + 24, int(pitch * lines.size()) + 24, QImage::Format_RGB32);
    image.fill(dark ? QColor(0x1e, 0x1e, 0x1e) : QColor(0xfa, 0xfa, 0xf8));
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(dark ? QColor(0xe0, 0xe0, 0xe0) : QColor(0x20, 0x20, 0x20));
    for (qsizetype i = 0; i < lines.size(); ++i)
        painter.drawText(QPointF(12, 12 + pitch * qreal(i) + metrics.ascent()), lines[i]);
    return image;
}

// The longest run of line down in `lines`, in any of its columns.
int longestRunDown(const cv::Mat &lines)
{
    int longest = 0;
    for (int x = 0; x < lines.cols; ++x) {
        int run = 0;
        for (int y = 0; y < lines.rows; ++y) {
            run = lines.at<uchar>(y, x) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    return longest;
}

const QStringList mysql = {
    QStringLiteral("mysql> SELECT * FROM packages;"),
    QStringLiteral("+-----+----------+---------+"),
    QStringLiteral("| id  | package  | version |"),
    QStringLiteral("+-----+----------+---------+"),
    QStringLiteral("| 321 | boost    | 8.26.4  |"),
    QStringLiteral("| 272 | grpc     | 0.5.18  |"),
    QStringLiteral("| 149 | protobuf | 6.8.3   |"),
    QStringLiteral("| 396 | gpg      | 2.22.9  |"),
    QStringLiteral("+-----+----------+---------+"),
    QStringLiteral("4 rows in set (0.00 sec)"),
};

// Chinese names take two of a terminal's places each.
const QStringList mysqlChinese = {
    QStringLiteral("mysql> SELECT * FROM orders;"),
    QStringLiteral("+-----+--------+------+---------+"),
    QStringLiteral("| id  | 客户   | 城市 | total   |"),
    QStringLiteral("+-----+--------+------+---------+"),
    QStringLiteral("| 142 | 贺霞   | 苏州 | 6522.75 |"),
    QStringLiteral("| 270 | 丁芬红 | 重庆 | 2946.31 |"),
    QStringLiteral("| 459 | 顾强   | 北京 | 4830.14 |"),
    QStringLiteral("+-----+--------+------+---------+"),
    QStringLiteral("3 rows in set (0.01 sec)"),
};

const QStringList psql = {
    QStringLiteral("shop=> SELECT * FROM jobs;"),
    QStringLiteral("   name    │   status   │ cpu_pct "),
    QStringLiteral("───────────┼────────────┼─────────"),
    QStringLiteral(" worker-2  │ restarting │    27.3"),
    QStringLiteral(" scheduler │ running    │     1.4"),
    QStringLiteral(" api       │ paging     │    26.1"),
    QStringLiteral(" redis     │ running    │    29.1"),
    QStringLiteral("(4 rows)"),
};

const QStringList psqlFramed = {
    QStringLiteral("┌───────────┬────────────┬─────────┐"),
    QStringLiteral("│   name    │   status   │ cpu_pct │"),
    QStringLiteral("├───────────┼────────────┼─────────┤"),
    QStringLiteral("│ worker-2  │ restarting │    27.3 │"),
    QStringLiteral("│ scheduler │ running    │     1.4 │"),
    QStringLiteral("│ api       │ paging     │    26.1 │"),
    QStringLiteral("│ redis     │ running    │    29.1 │"),
    QStringLiteral("└───────────┴────────────┴─────────┘"),
};

const QStringList services = {
    QStringLiteral("+----------+------------+---------+---------+"),
    QStringLiteral("| name     | status     | cpu_pct | uptime  |"),
    QStringLiteral("+----------+------------+---------+---------+"),
    QStringLiteral("| api      | restarting |    26.8 | 12d 23h |"),
    QStringLiteral("| worker-1 | running    |    75.6 | 34d 12h |"),
    QStringLiteral("| metrics  | running    |    59.3 | 17d 6h  |"),
    QStringLiteral("| nginx    | restarting |    70.6 | 20d 16h |"),
    QStringLiteral("| redis    | running    |    82.1 | 21d 18h |"),
    QStringLiteral("| postgres | running    |    78.2 | 31d 17h |"),
    QStringLiteral("| worker-2 | running    |     5.2 | 9d 4h   |"),
    QStringLiteral("+----------+------------+---------+---------+"),
};

// Command output as the tools set it: Go's tab writer (docker, kubectl) three spaces past
// each column's widest text, df and ps one space apart with figures set right, column -t two
// spaces. Statuses and headings of several words stand a space apart inside their column.
const QStringList dockerPs = {
    QStringLiteral("li@build-07:~$ docker ps"),
    QStringLiteral("CONTAINER ID   IMAGE          CREATED          STATUS                   NAMES"),
    QStringLiteral("b7e328d5770b   redis:7.2      2 hours ago      Up 2 hours               cache-1"),
    QStringLiteral("3b739ff46260   postgres:16    47 minutes ago   Exited (0) 9 hours ago   db-1"),
    QStringLiteral("25ab4a32e85a   nginx:1.25     3 days ago       Up 36 minutes            web-1"),
    QStringLiteral("13e872aec1a2   busybox:1.36   5 weeks ago      Exited (1) 5 hours ago   job-1"),
    QStringLiteral("0961e24d2c3b   traefik:v3.0   2 hours ago      Up 24 minutes            proxy-1"),
    QStringLiteral("li@build-07:~$"),
};

const QStringList dfH = {
    QStringLiteral("li@build-07:~$ df -h"),
    QStringLiteral("Filesystem      Size  Used Avail Use% Mounted on"),
    QStringLiteral("udev             16G     0   16G   0% /dev"),
    QStringLiteral("tmpfs           3.2G  2.1M  3.2G   1% /run"),
    QStringLiteral("/dev/nvme0n1p2  468G  201G  244G  46% /"),
    QStringLiteral("/dev/nvme0n1p1  511M  6.1M  505M   2% /boot/efi"),
    QStringLiteral("/dev/sda1       916G  402G  468G  47% /data"),
    QStringLiteral("tmpfs           3.2G   84K  3.2G   1% /run/user/1000"),
};

const QStringList csvColumns = {
    QStringLiteral("li@build-07:~$ column -t -s, sales.csv"),
    QStringLiteral("region   city       orders  revenue    updated"),
    QStringLiteral("north    Beijing    8887    613203.72  2025-01-12"),
    QStringLiteral("east     Hangzhou   9599    236567.98  2025-04-09"),
    QStringLiteral("south    Shenzhen   6373    790252.22  2025-02-11"),
    QStringLiteral("central  Wuhan      1648    652608.14  2025-06-17"),
};

const QStringList psAux = {
    QStringLiteral("li@build-07:~$ ps aux | head -n 5"),
    QStringLiteral("USER         PID %CPU %MEM     VSZ   RSS TTY      STAT START   TIME COMMAND"),
    QStringLiteral("root           1  0.0  0.1  168012 13156 ?        Ss   07:34   0:03 /sbin/init splash"),
    QStringLiteral("postgres    3716  8.3  0.2   75625 25425 ?        Ss   09:30   9:45 postgres: checkpointer"),
    QStringLiteral("li          6687 19.3 10.7 1050364 29401 pts/0    Ss   09:50   4:02 bash"),
    QStringLiteral("www-data    9846 11.2 12.9  252857 24945 ?        S    08:04  12:04 nginx: worker process"),
};

// What each cell of the table holds, by its row and column.
QString truthAt(int row, int column)
{
    const QStringList body = {services[1], services[3], services[4], services[5], services[6],
                              services[7], services[8], services[9]};
    return body[row].split(u'|', Qt::SkipEmptyParts)[column].trimmed();
}

} // namespace

TEST(TerminalTables, FindsTheGridOfEveryRowAndColumnATerminalPrints)
{
    const struct Case {
        const char *name;
        QStringList lines;
        int pixels;
        qreal pitch;
        bool dark;
        int rows, columns;
        QString family = QStringLiteral("DejaVu Sans Mono");
        bool bitmap = false;
        // Every position a cell of its own: no row or column merged into another (the
        // command lines a layout keeps as rows hold fewer).
        bool everyPosition = true;
    } cases[] = {
        {"mysql, light, 1x", mysql, 13, 16, false, 5, 3},
        {"mysql, dark, 2x", mysql, 26, 32, true, 5, 3},
        {"mysql, tight lines", mysql, 14, 16, false, 5, 3},
        {"psql without sides", psql, 13, 16, false, 5, 3},
        {"psql without sides, 2x", psql, 26, 33, false, 5, 3},
        {"psql framed", psqlFramed, 13, 16, false, 5, 3},
        {"psql framed, dark", psqlFramed, 16, 20, true, 5, 3},
        // Letters this small are laid out enlarged, where the font's dashes are thicker than
        // a rule.
        {"mysql, Nimbus Mono PS, small", mysql, 15, 18, true, 5, 3, QStringLiteral("Nimbus Mono PS")},
        // This font sets its "+" higher than its "-": the rule runs on through the joints.
        {"mysql, Noto Sans Mono CJK, 2x", mysqlChinese, 30, 36, true, 4, 4, QStringLiteral("Noto Sans Mono CJK SC")},
        // A terminal's bitmap font, its letters too small to be laid out as they are: enlarged,
        // its "|" and the arms of its "+" are as thick as its strokes, thicker than a rule.
        {"mysql, bitmap font, dark", mysql, 11, 13, true, 5, 3, QStringLiteral("DejaVu Sans Mono"), true},
        {"mysql, bitmap font, light", mysql, 10, 12, false, 5, 3, QStringLiteral("DejaVu Sans Mono"), true},
        // Output aligned by spaces. A command line whose words run across the gaps where the
        // output parts its columns stays out of the rows (the docker one falls into its
        // columns by chance: it is known by what it reads, as the next prompt is); a gap
        // inside a column of several words parts nothing.
        {"docker ps: statuses of several words", dockerPs, 14, 18, true, 8, 5, QStringLiteral("DejaVu Sans Mono"), false,
         false},
        {"docker ps, 2x", dockerPs, 28, 36, false, 8, 5, QStringLiteral("DejaVu Sans Mono"), false, false},
        {"df -h: a heading of two words over short paths", dfH, 14, 18, false, 8, 6, QStringLiteral("DejaVu Sans Mono"),
         false, false},
        {"column -t", csvColumns, 14, 18, false, 5, 5},
        {"column -t, 2x", csvColumns, 28, 36, true, 5, 5},
        {"ps aux", psAux, 14, 18, true, 5, 11},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage picture = printed(c.lines, c.pixels, c.pitch, c.dark, c.family, c.bitmap);
        const LocalTableRecognizer::Layout layout =
            LocalTableRecognizer::readableLayout(LocalTableRecognizer::letterPicture(picture));
        ASSERT_EQ(layout.grids.size(), 1u);
        EXPECT_EQ(layout.grids.front().rowCount, c.rows);
        EXPECT_EQ(layout.grids.front().columnCount, c.columns);
        if (c.everyPosition) {
            EXPECT_EQ(layout.grids.front().cells.size(), size_t(c.rows * c.columns));
        }
    }
}

TEST(DashedLines, RunsALineDownThroughTheJointsOfAnAsciiTable)
{
    // The "|" of every row and the "+" where the rules cross stand one under the other;
    // a "+" is shorter than a "|", so the room beside it is wider.
    const QImage picture = printed(mysql.mid(1, 8), 13, 16, false);
    cv::Mat ink = LocalTableRecognizer::inkOf(LocalTableRecognizer::letterPicture(picture), 12);
    const cv::Mat lines = DashedLines::joined(ink, 10);
    // The first line down, from the top rule to the bottom one, unbroken.
    EXPECT_GE(longestRunDown(lines.colRange(0, 30)), 16 * 6);
}

TEST(DashedLines, JoinsDashesAsThickAsAnEnlargedFontsButNoLetters)
{
    // Pieces set at an even pitch along one line, each { width, height }, for letters 20
    // pixels tall.
    const struct Case {
        const char *what;
        int width, height;
        bool line;
        int letters = 20;
    } cases[] = {
        {"a rule's dashes", 15, 2, true},
        // A small font enlarged twice: its dashes four pixels thick, still flat.
        {"an enlarged font's dashes", 15, 4, true},
        // Larger than a quarter of a letter, or half a letter tall: blocks, letters' strokes.
        {"squares", 6, 6, false},
        {"half a letter tall", 15, 10, false},
        // The round dots of a dotted rule on a screen of three times the density.
        {"large round dots", 5, 5, true, 29},
        {"squares larger than a quarter letter", 9, 9, false, 29},
        // 2 px dots at twice the density under letters of a 14 px font (22 pixels): a
        // quarter of a letter and less, at 1.25x no taller than three pixels.
        {"round dots at twice the density", 4, 4, true, 22},
        {"dots at 1.25x", 4, 3, true, 14},
        // Two dots run together where two cells' rules meet, each starting afresh.
        {"two dots run together", 9, 4, true, 22},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        cv::Mat ink = cv::Mat::zeros(60, 400, CV_8U);
        for (int x = 10; x + c.width < 390; x += c.width + 4)
            ink(cv::Rect(x, 30, c.width, c.height)).setTo(255);
        const cv::Mat lines = DashedLines::joined(ink, c.letters);
        // Drawn through the rooms between the pieces.
        EXPECT_EQ(lines.at<uchar>(31, 10 + c.width + 2) != 0, c.line);
    }
}

TEST(DashedLines, JoinsRoundDotsThatTouchASolidRuleOrLookLikeJoints)
{
    // Dots drawn round at 1.25x (a pixel across their middle, four across below: a "+"
    // of a terminal's table in shape, but a quarter of a letter tall), and 5 pixel dots
    // of a last row's rule standing right on the frame's bottom (3x), touching it.
    const struct Case {
        const char *what;
        int letters;
        int size;
        bool onFrame;
    } cases[] = {
        {"plus-shaped dots", 14, 3, false},
        {"dots on the frame", 30, 5, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        cv::Mat ink = cv::Mat::zeros(80, 600, CV_8U);
        for (int x = 20; x + c.size < 580; x += 2 * c.size) {
            ink(cv::Rect(x, 30, c.size + 1, c.size)).setTo(255);
            ink.at<uchar>(30, x) = ink.at<uchar>(30, x + c.size) = 0;
            ink.at<uchar>(30 + c.size - 1, x) = ink.at<uchar>(30 + c.size - 1, x + c.size) = 0;
        }
        if (c.onFrame)
            ink(cv::Rect(10, 30 + c.size, 580, 4)).setTo(255);
        const cv::Mat lines = DashedLines::joined(ink, c.letters);
        // Drawn through the rooms between the dots, all along.
        for (const int x : {100, 300, 500})
            EXPECT_NE(cv::countNonZero(lines.col(x).rowRange(30, 30 + c.size)), 0) << x;
    }
}

TEST(DashedLines, JoinsADottedRuleAcrossTheLinesDownItCrosses)
{
    // Dots a pixel wide a pixel apart along y 30 (a Calc print's dotted rule at 96 dpi);
    // where a line down crosses it, the dots beside the line are the line's ink.
    const struct Case {
        const char *what;
        std::vector<int> down; // the lines down's x
        std::vector<int> rooms; // the rooms between the dots, repeated
        bool line;
    } cases[] = {
        {"dots alone", {}, {1}, true},
        {"dots crossed by lines down", {100, 200, 300}, {1}, true},
        // Grain's specks stand at uneven rooms.
        {"specks", {}, {1, 7, 2, 5, 1, 8, 3}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        cv::Mat ink = cv::Mat::zeros(60, 400, CV_8U);
        size_t k = 0;
        for (int x = 10; x < 390; x += 1 + c.rooms[k++ % c.rooms.size()])
            ink.at<uchar>(30, x) = 255;
        for (const int x : c.down)
            ink.col(x).setTo(255);
        const cv::Mat lines = DashedLines::joined(ink, 12);
        for (const int x : {50, 150, 250, 350})
            EXPECT_EQ(lines.at<uchar>(30, x) != 0, c.line) << x;
    }
}

TEST(DashedLines, TakesNoColumnOfLettersForALineDown)
{
    // Letters one under the other, each drawn as the layout sees it: a serif "1" stands on
    // a foot inked all across, which is no "+" of an ASCII table; a bitmap font enlarged
    // draws its "(" and its stems as thick as a "|", but they bend or stand between no
    // rules.
    const struct Case {
        const char *what;
        QStringList lines;
        int pixels;
        QString family;
        bool bitmap;
    } cases[] = {
        {"serif ones", {QStringLiteral("14655"), QStringLiteral("13526"), QStringLiteral("10061"), QStringLiteral("16504"),
                        QStringLiteral("13467"), QStringLiteral("15104")},
         20, QStringLiteral("Nimbus Mono PS"), false},
        {"negatives in brackets, bitmap font",
         {QStringLiteral("(35,120.50)"), QStringLiteral("(4,310.00)"), QStringLiteral("(812.75)"),
          QStringLiteral("(1,204.30)"), QStringLiteral("(96.10)"), QStringLiteral("(7,000.00)")},
         11, QStringLiteral("DejaVu Sans Mono"), true},
        {"stems, bitmap font",
         {QStringLiteral("l1Il"), QStringLiteral("lI1l"), QStringLiteral("Il1l"), QStringLiteral("l1Il"),
          QStringLiteral("1lIl"), QStringLiteral("Il1l")},
         11, QStringLiteral("DejaVu Sans Mono"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int pitch = c.pixels * 6 / 5;
        cv::Mat gray = LocalTableRecognizer::letterPicture(printed(c.lines, c.pixels, pitch, false, c.family, c.bitmap));
        if (c.bitmap)
            cv::resize(gray, gray, {}, 2, 2, cv::INTER_CUBIC);
        const int scale = c.bitmap ? 2 : 1;
        const int letters = c.pixels * scale * 7 / 10;
        const cv::Mat lines = DashedLines::joined(LocalTableRecognizer::inkOf(gray, letters), letters);
        EXPECT_LT(longestRunDown(lines), pitch * scale * 2);
    }
}

// A terminal's table read with the faults readers make in it, put right by the places
// every character of a terminal stands in: a character read otherwise than the same
// character drawn elsewhere, a full stop read as a comma, a raised digit taken off a
// letter's end, a character read where the ink has none. A proportional font's table fits
// no places and keeps its readings.
TEST(TerminalPlaces, PutsRightWhatTheReadersMisreadInATerminalsPlaces)
{
    const struct Font {
        const char *what;
        QString family;
        int pixels;
        qreal pitch;
        bool bitmap;
    } fonts[] = {
        {"a bitmap font at 1x", QStringLiteral("DejaVu Sans Mono"), 13, 15, true},
        {"a bitmap font on a screen of twice the density", QStringLiteral("DejaVu Sans Mono"), 26, 30, true},
        {"a serif monospace font, smoothed", QStringLiteral("Nimbus Mono PS"), 15, 17, false},
    };
    // Each reading as a reader gave it, and what the places make of it.
    const struct Reading {
        int row, column;
        QString read;
        QString expected;
        bool doubted = false;
        std::optional<QString> smoothed = std::nullopt; // what a smoothed font gives, where it differs
    } readings[] = {
        // The same "7" reads "7" in "75.6", "70.6" and "78.2". A smoothed serif font's "1"
        // reaches into the place after it, and no "7" after a "1" there is read surely: the
        // reading is kept, as it fits its places.
        {3, 3, QStringLiteral("1?d 6h"), QStringLiteral("17d 6h"), false, QStringLiteral("1?d 6h")},
        {4, 2, QStringLiteral("#0.6"), QStringLiteral("70.6")},
        // Most of the column's full stops read as commas: a comma's tail turns to a side.
        {1, 2, QStringLiteral("26,8"), QStringLiteral("26.8")},
        {5, 2, QStringLiteral("82,1"), QStringLiteral("82.1")},
        {6, 2, QStringLiteral("78,2"), QStringLiteral("78.2")},
        {7, 2, QStringLiteral("5,2"), QStringLiteral("5.2")},
        // A raised digit no place holds; a stroke where the ink has none.
        {0, 3, QStringLiteral("uptime⁷"), QStringLiteral("uptime")},
        {5, 1, QStringLiteral("running ~"), QStringLiteral("running")},
        // A figure drawn nowhere else, and a character where there is no ink: nothing to
        // read it from, so it is doubted.
        {7, 3, QStringLiteral("9d 4h 1"), QStringLiteral("9d 4h 1"), true},
    };
    for (const Font &font : fonts) {
        SCOPED_TRACE(font.what);
        const QImage picture = printed(services, font.pixels, font.pitch, true, font.family, font.bitmap);
        const LocalTableRecognizer::Layout layout =
            LocalTableRecognizer::readableLayout(LocalTableRecognizer::letterPicture(picture));
        ASSERT_EQ(layout.grids.size(), 1u);
        const TableGrid &grid = layout.grids.front();
        ASSERT_EQ(grid.rowCount, 8);
        ASSERT_EQ(grid.columnCount, 4);
        std::vector<TerminalPlaces::Cell> cells;
        std::map<std::pair<int, int>, size_t> at;
        for (const TableGrid::Cell &cell : grid.cells) {
            at[{cell.rows.lower, cell.columns.lower}] = cells.size();
            cells.push_back({.box = cell.box, .text = truthAt(cell.rows.lower, cell.columns.lower), .row = cell.rows.lower});
        }
        for (const Reading &r : readings)
            cells[at[{r.row, r.column}]].text = r.read;
        TerminalPlaces::putRight(layout.textInk, cells);
        for (const Reading &r : readings) {
            const TerminalPlaces::Cell &cell = cells[at[{r.row, r.column}]];
            EXPECT_EQ(cell.text, font.bitmap ? r.expected : r.smoothed.value_or(r.expected)) << r.read.toStdString();
            EXPECT_EQ(cell.doubted, r.doubted) << r.read.toStdString();
        }
        // The cells read right stay as they were, undoubted.
        for (const auto &[place, index] : at) {
            if (std::none_of(std::begin(readings), std::end(readings),
                             [&](const Reading &r) { return r.row == place.first && r.column == place.second; })) {
                EXPECT_EQ(cells[index].text, truthAt(place.first, place.second));
                EXPECT_FALSE(cells[index].doubted);
            }
        }
    }
}

namespace {

// `lines` as a terminal draws them in DejaVu Sans Mono at 14 pixels: each character at a
// whole pixel in its place, nine apart, a Chinese one centred over two places.
QImage inPlaces(const QStringList &lines, bool dark)
{
    QImage picture(lines.front().size() * 9 + 80, 18 * int(lines.size()) + 24, QImage::Format_RGB32);
    picture.fill(dark ? QColor(0x1e, 0x1e, 0x1e) : QColor(0xfa, 0xfa, 0xf8));
    QPainter painter(&picture);
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(14);
    painter.setFont(font);
    painter.setPen(dark ? QColor(0xe0, 0xe0, 0xe0) : QColor(0x20, 0x20, 0x20));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        int place = 0;
        for (const QChar c : lines[i]) {
            const bool wide = c.unicode() >= 0x2E80;
            const qreal shift = wide ? (18 - QFontMetricsF(font).horizontalAdvance(c)) / 2 : 0;
            painter.drawText(QPointF(12 + 9 * place + shift, 12 + 18 * qreal(i) + 14), QString(c));
            place += wide ? 2 : 1;
        }
    }
    return picture;
}

} // namespace

// df's sizes at small letters: the readers take most of the unit "G" after a figure for a
// "0", and read a few of them right. The places drawn like those G's read "0" most often,
// but no reader writes a G for a 0: a cell whose G was read either way is read right or
// doubted, never passed on as another number unseen. A letter readers do write
// for a digit ("B" for 8) is put right as before, and the cells without a G keep their
// readings undoubted.
TEST(TerminalPlaces, KeepsAUnitsLetterTheReadersMostlyTookForADigit)
{
    const QStringList lines = {
        QStringLiteral("Filesystem      Size  Used Avail Use% Mounted on"),
        QStringLiteral("udev             50G   41G    9G  82% /dev"),
        QStringLiteral("tmpfs            16M   16M    0M 100% /run"),
        QStringLiteral("/dev/nvme0n1p2  627G  264G  363G  42% /"),
        QStringLiteral("/dev/nvme0n1p1   65G   25G   40G  38% /boot/efi"),
        QStringLiteral("/dev/sda1       319G  125G  194G  39% /data"),
        QStringLiteral("tmpfs            76G   64G   12G  84% /run/user/1000"),
    };
    const auto truth = [&](int row, int column) {
        QStringList parts = lines[row].split(u' ', Qt::SkipEmptyParts);
        if (row == 0)
            parts = parts.mid(0, 5) << parts.mid(5).join(u' ');
        return parts[column];
    };
    const auto sized = [&](int row, int column) { return column >= 1 && column <= 3 && truth(row, column).endsWith(u'G'); };
    // Every G read "0" but three.
    const std::set<std::pair<int, int>> readRight = {{3, 1}, {3, 2}, {5, 2}};
    const auto reading = [&](int row, int column) {
        if (row == 6 && column == 4)
            return QStringLiteral("B4%");
        QString text = truth(row, column);
        if (sized(row, column) && !readRight.contains({row, column}))
            text.back() = u'0';
        return text;
    };
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const LocalTableRecognizer::Layout layout =
            LocalTableRecognizer::readableLayout(LocalTableRecognizer::letterPicture(inPlaces(lines, dark)));
        ASSERT_EQ(layout.grids.size(), 1u);
        ASSERT_EQ(layout.grids.front().rowCount, 7);
        ASSERT_EQ(layout.grids.front().columnCount, 6);
        std::vector<TerminalPlaces::Cell> cells;
        std::map<std::pair<int, int>, size_t> at;
        for (const TableGrid::Cell &cell : layout.grids.front().cells) {
            at[{cell.rows.lower, cell.columns.lower}] = cells.size();
            cells.push_back({.box = cell.box, .text = reading(cell.rows.lower, cell.columns.lower), .row = cell.rows.lower});
        }
        ASSERT_TRUE(TerminalPlaces::placesOf(layout.textInk, cells));
        TerminalPlaces::putRight(layout.textInk, cells);
        for (const auto &[place, index] : at) {
            const auto [row, column] = place;
            const TerminalPlaces::Cell &cell = cells[index];
            if (sized(row, column)) {
                EXPECT_TRUE(cell.text == truth(row, column) || cell.doubted) << row << "," << column << " " << cell.text.toStdString();
            } else {
                EXPECT_EQ(cell.text, truth(row, column)) << row << "," << column;
                EXPECT_FALSE(cell.doubted) << row << "," << column;
            }
        }
    }
}

// A Chinese character takes two of a terminal's places: readings of Latin headings and
// codes as Chinese ("TTY" as "工工并", "S+" as "已十", as the readers gave them in a serif
// monospace font at 2x), one character over each place, cannot be what the terminal drew,
// and are read again from their places or doubted. A file name in Chinese, each character
// over two places, is kept as read.
TEST(TerminalPlaces, DoubtsChineseReadOverPlacesOneWideEach)
{
    const QStringList lines = {
        QStringLiteral("USER       PID TTY      STAT COMMAND"),
        QStringLiteral("root       766 pts/1    Ss   /sbin/init"),
        QStringLiteral("li        5159 pts/0    S+   vim 笔记.md"),
        QStringLiteral("www-data  3371 ?        S    nginx"),
        QStringLiteral("li        9163 pts/1    Sl+  python3"),
        QStringLiteral("postgres 12007 ?        Ss   postgres"),
    };
    const auto truth = [&](int row, int column) {
        const QStringList parts = lines[row].split(u' ', Qt::SkipEmptyParts);
        return column < 4 ? parts[column] : parts.mid(4).join(u' ');
    };
    const std::map<std::pair<int, int>, QString> misread = {
        {{0, 2}, QStringLiteral("工工并")},
        {{2, 3}, QStringLiteral("已十")},
    };
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const LocalTableRecognizer::Layout layout =
            LocalTableRecognizer::readableLayout(LocalTableRecognizer::letterPicture(inPlaces(lines, dark)));
        ASSERT_EQ(layout.grids.size(), 1u);
        ASSERT_EQ(layout.grids.front().rowCount, 6);
        ASSERT_EQ(layout.grids.front().columnCount, 5);
        std::vector<TerminalPlaces::Cell> cells;
        std::map<std::pair<int, int>, size_t> at;
        for (const TableGrid::Cell &cell : layout.grids.front().cells) {
            const std::pair<int, int> place{cell.rows.lower, cell.columns.lower};
            at[place] = cells.size();
            cells.push_back({.box = cell.box, .text = misread.contains(place) ? misread.at(place) : truth(place.first, place.second),
                             .row = cell.rows.lower});
        }
        ASSERT_TRUE(TerminalPlaces::placesOf(layout.textInk, cells));
        TerminalPlaces::putRight(layout.textInk, cells);
        for (const auto &[place, index] : at) {
            const auto [row, column] = place;
            const TerminalPlaces::Cell &cell = cells[index];
            if (misread.contains(place)) {
                EXPECT_TRUE(cell.text == truth(row, column) || cell.doubted) << row << "," << column << " " << cell.text.toStdString();
            } else {
                EXPECT_EQ(cell.text, truth(row, column)) << row << "," << column;
                EXPECT_FALSE(cell.doubted) << row << "," << column;
            }
        }
    }
}

TEST(TerminalPlaces, LeavesATableInAProportionalFontAsRead)
{
    // The same table's cells in a proportional font: its figures stand at even widths,
    // its letters do not.
    QStringList lines;
    for (const QString &line : services)
        lines.append(line.startsWith(u'+') ? QString() : line.split(u'|', Qt::SkipEmptyParts).join(QStringLiteral("   ")));
    lines.removeAll(QString());
    const QImage picture = printed(lines, 14, 18, true, QStringLiteral("DejaVu Sans"));
    const LocalTableRecognizer::Layout layout =
        LocalTableRecognizer::readableLayout(LocalTableRecognizer::letterPicture(picture));
    ASSERT_EQ(layout.grids.size(), 1u);
    std::vector<TerminalPlaces::Cell> cells;
    for (const TableGrid::Cell &cell : layout.grids.front().cells)
        cells.push_back({.box = cell.box, .text = truthAt(cell.rows.lower, cell.columns.lower), .row = cell.rows.lower});
    ASSERT_EQ(cells.size(), 32u);
    EXPECT_FALSE(TerminalPlaces::placesOf(layout.textInk, cells));
    cells[5].text = QStringLiteral("running ~");
    TerminalPlaces::putRight(layout.textInk, cells);
    EXPECT_EQ(cells[5].text, QStringLiteral("running ~"));
    EXPECT_FALSE(cells[5].doubted);
}

namespace {

// psql's postings as a terminal that draws Chinese wider than the two places it counts for
// them prints them: the header's bars stand off the body's (here three places further
// right), and every voucher number starts with the same character, a place apart from its
// dash. A terminal draws its bars and its rule's dashes the whole height and width of their
// places, so that they run on as lines.
const QStringList postings = {
    QStringLiteral("books=> SELECT * FROM postings;"),
    QStringLiteral("   凭证号     |    科目     |    外币    "),
    QStringLiteral("----------+---------+-------------"),
    QStringLiteral(" 记 -049  | 销售费用 |  $33,067.03"),
    QStringLiteral(" 记 -133  | 库存商品 | -$37,206.83"),
    QStringLiteral(" 记 -295  | 库存商品 |  $29,771.52"),
    QStringLiteral(" 记 -009  | 管理费用 |  $45,334.79"),
    QStringLiteral(" 记 -369  | 应付账款 | -$34,926.16"),
    QStringLiteral("(5 rows)"),
};

QImage printedPostings(bool dark)
{
    const int pixels = 13;
    const qreal pitch = 17;
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(pixels);
    const QFontMetricsF metrics(font);
    QImage image(360, int(pitch * postings.size()) + 24, QImage::Format_RGB32);
    image.fill(dark ? QColor(0x1e, 0x1e, 0x1e) : QColor(0xfa, 0xfa, 0xf8));
    QPainter painter(&image);
    painter.setFont(font);
    const QColor ink = dark ? QColor(0xe0, 0xe0, 0xe0) : QColor(0x20, 0x20, 0x20);
    painter.setPen(QPen(ink, 1));
    for (qsizetype i = 0; i < postings.size(); ++i) {
        const qreal top = 12 + pitch * qreal(i);
        QString text = postings[i];
        for (qsizetype k = 0; k < text.size(); ++k) {
            const QChar c = text[k];
            if (c != u'|' && !(i == 2 && (c == u'-' || c == u'+')))
                continue;
            const qreal left = 12 + metrics.horizontalAdvance(text.left(k));
            const qreal width = metrics.horizontalAdvance(c);
            const int middle = int(left + width / 2);
            // The header's own bars, a line tall; the body's from the top of its place to
            // the bottom; the rule's dashes across their places, its crosses down to the
            // bottom of theirs.
            if (c == u'|' && i == 1)
                painter.drawLine(middle, int(top + 2), middle, int(top + pitch - 3));
            else if (c == u'|')
                painter.drawLine(middle, int(top), middle, int(top + pitch));
            if (c == u'-' || c == u'+')
                painter.drawLine(int(left), int(top + pitch / 2), int(left + width), int(top + pitch / 2));
            if (c == u'+')
                painter.drawLine(middle, int(top + pitch / 2), middle, int(top + pitch));
            text[k] = u' ';
        }
        painter.drawText(QPointF(12, top + metrics.ascent()), text);
    }
    return image;
}

} // namespace

// A character every row starts with, a place apart from the dash after it, is the code's
// first character, no row icon: its cell keeps it.
TEST(TerminalTables, TakesNoCharacterBeforeADashForARowIcon)
{
    const QImage picture = printedPostings(false);
    LocalTableRecognizer::Layout layout = LocalTableRecognizer::readableLayout(LocalTableRecognizer::letterPicture(picture));
    ASSERT_EQ(layout.grids.size(), 1u);
    TableGrid grid = layout.grids.front();
    // Read as the program does: the header row taken first, then the icons looked for.
    std::vector<TableGrid> grids = {grid};
    StrayText::place(layout.textInk, grids, layout.textHeight);
    grid = grids.front();
    const TableGrid before = grid;
    TableGrid::leaveOutRowIcons(grid, layout.textInk, layout.textHeight);
    ASSERT_EQ(grid.cells.size(), before.cells.size());
    for (size_t i = 0; i < grid.cells.size(); ++i)
        EXPECT_EQ(grid.cells[i].box, before.cells[i].box) << "row " << grid.cells[i].rows.lower << " column " << grid.cells[i].columns.lower;
}

TEST(CommandOutput, KeepsTheCommandLineAndTheNextPromptOutOfTheTable)
{
    LocalTableRecognizer recognizer;
    ASSERT_TRUE(recognizer.status().available());
    const TableResult<QList<RecognizedTable>> result = recognizer.recognize(printed(dockerPs, 24, 30, true), {});
    ASSERT_TRUE(result.ok()) << int(result.error().kind);
    ASSERT_EQ(result.value().size(), 1);
    const RecognizedTable &table = result.value().first();
    // As read: a reader may take the "@" for a letter.
    ASSERT_FALSE(table.header.isEmpty());
    EXPECT_TRUE(PromptLines::isPrompt(table.header.last())) << table.header.last().toStdString();
    EXPECT_TRUE(table.header.last().endsWith(QStringLiteral(" docker ps"))) << table.header.last().toStdString();
    ASSERT_FALSE(table.footer.isEmpty());
    EXPECT_TRUE(PromptLines::isPrompt(table.footer.first())) << table.footer.first().toStdString();
    const TableResult<RecognizedTable::Worksheet> sheet = table.worksheet();
    ASSERT_TRUE(sheet.ok());
    const QList<QStringList> rows = sheet.value().rows.mid(table.header.size(), 6);
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[0], (QStringList{"CONTAINER ID", "IMAGE", "CREATED", "STATUS", "NAMES"}));
    EXPECT_EQ(rows[2][3], QStringLiteral("Exited (0) 9 hours ago"));
    EXPECT_EQ(rows[3][3], QStringLiteral("Up 36 minutes"));
}

TEST(PromptLines, KnowsAShellsOrAClientsPromptFromARowsText)
{
    const struct Case {
        const char *line;
        bool prompt;
    } cases[] = {
        {"li@build-07:~$ docker ps", true},
        {"root@db:/var/lib# ls -l", true},
        {"li@mac ~ % ls", true},
        {"[li@host ~]$ kubectl get pods", true},
        {"$ df -h", true},
        {"❯ ps aux", true},
        {"PS C:\\Users\\li> dir", true},
        {"mysql> SELECT * FROM t;", true},
        {"shop=> SELECT 1;", true},
        {"shop=# \\dt", true},
        {"li@build-07:~$", true},
        // The git branch after the folder, as git's prompt script sets it; a reading that
        // parted the folder from the user's name.
        {"li@devbox:~/src/vastel (main)$ free -h", true},
        {"li@devbox: ~/src/vastel (main)$ free -h -t", true},
        {"li@devbox:~/src/vastel (feature/tables *)$", true},
        // A reading that lost the "@" keeps the folder's colon.
        {"LiGbuiLd-97:~$ df -h", true},
        // Rows of tables: never a prompt.
        {"# Name Score", false},
        {"C# 12.3%", false},
        {"US$ 1,200.00", false},
        {"$18,089.55", false},
        {"li@corp.cn 管理员 启用", false},
        {"li@corp.cn 12 %", false},
        {"12:30 > 11:00", false},
        {"a:b$c", false},
        {"li@corp.cn (admin) $120", false},
        {"Total (USD)$ 1,200", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PromptLines::isPrompt(QString::fromUtf8(c.line)), c.prompt) << c.line;
}

TEST(PromptLines, TakesAPromptRowOutAndMovesTheRowsUp)
{
    const auto cell = [](const char *text, int row, int column, int lastRow = -1) {
        return RecognizedCell{QString::fromUtf8(text), {row, lastRow < 0 ? row : lastRow}, {column, column}};
    };
    RecognizedTable table;
    table.cells = {cell("li@build-07:~$", 0, 0), cell("docker ps", 0, 1), cell("ID", 1, 0), cell("NAME", 1, 1),
                   cell("b7e3", 2, 0), cell("web-1", 2, 1), cell("3b73", 3, 0), cell("db-1", 3, 1),
                   cell("li@build-07:~$", 4, 0)};
    table.unread = {{0, 1}, {2, 1}, {4, 0}};
    const PromptLines::Taken taken = PromptLines::takeOut(table);
    EXPECT_EQ(taken.above, QStringLiteral("li@build-07:~$ docker ps"));
    EXPECT_EQ(taken.below, QStringLiteral("li@build-07:~$"));
    const QList<RecognizedCell> rows = {cell("ID", 0, 0), cell("NAME", 0, 1), cell("b7e3", 1, 0), cell("web-1", 1, 1),
                                        cell("3b73", 2, 0), cell("db-1", 2, 1)};
    EXPECT_EQ(table.cells, rows);
    EXPECT_EQ(table.unread, (QList<RecognizedTable::Position>{{1, 1}}));

    // A first row whose cell reaches down into the next is a row of the table, and a table
    // keeps two rows at least.
    RecognizedTable merged;
    merged.cells = {cell("$ ls", 0, 0, 1), cell("a", 0, 1), cell("b", 1, 1), cell("c", 2, 0), cell("d", 2, 1)};
    const RecognizedTable mergedBefore = merged;
    EXPECT_TRUE(PromptLines::takeOut(merged).above.isEmpty());
    EXPECT_EQ(merged, mergedBefore);
    RecognizedTable small;
    small.cells = {cell("$ ls", 0, 0), cell("a", 1, 0), cell("b", 1, 1)};
    const RecognizedTable smallBefore = small;
    PromptLines::takeOut(small);
    EXPECT_EQ(small, smallBefore);
}
