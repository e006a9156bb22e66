// What a column tells of its cells' readings: the misreads it shows up and puts right, the
// cells whose reading it doubts (marked for the user to check, as an unread cell is), and
// the doubts of Tesseract's it answers.
#include "ColumnCheck.h"
#include "LocalTableRecognizer.h"

#include <gtest/gtest.h>

namespace {

using Marks = QList<bool>;
using Positions = QList<RecognizedTable::Position>;

// A table of `rows`, one cell a text.
RecognizedTable tableOfRows(const QList<QStringList> &rows)
{
    RecognizedTable table;
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c)
            table.cells.append({rows[r][c], {r, r}, {c, c}});
    }
    return table;
}

// A table of one column of `texts`, one cell a row, beside a column of row names.
RecognizedTable oneColumnTable(const QStringList &texts)
{
    QList<QStringList> rows;
    for (int r = 0; r < texts.size(); ++r)
        rows.append({QStringLiteral("R%1").arg(r), texts[r]});
    return tableOfRows(rows);
}

} // namespace

TEST(ColumnDoubts, DoubtsACellOfAnotherKindThanItsColumns)
{
    const struct Case {
        const char *what;
        QStringList column;
        Marks doubtful;
    } cases[] = {
        // Chinese characters Tesseract took for Latin letters.
        {"letters among places", {"地点", "1号厅", "SANE", "B座5楼", "线上"}, {false, false, true, false, false}},
        {"letters among names", {"负责人", "沈彬", "袁玉", "RIK", "于思"}, {false, false, false, true, false}},
        {"too few others to tell by", {"负责人", "沈彬", "Tom", "于思"}, {false, false, false, false}},
        {"a word for none", {"备注", "加急", "N/A", "到付", "线上"}, {false, false, false, false, false}},
        {"the column's name in letters", {"Room", "1号厅", "3楼会议室", "线上", "B座5楼"},
         {false, false, false, false, false}},
        {"a mark that is no letter", {"备注", "加急", "-", "到付", "线上"}, {false, false, false, false, false}},
        {"marks say nothing of the words", {"地点", "wr", "A座201", "=", "3楼会议室", "B座5楼"},
         {false, true, false, false, false, false}},
        {"an English name among Chinese ones", {"负责人", "沈彬", "Tom", "于思", "Anna", "袁玉"},
         {false, false, false, false, false, false}},
        // Spaces Tesseract puts between Chinese characters and digits.
        {"a space a date of its shape has not",
         {"更新日期", "2025年1月9日", "2024年10月 8日", "2024年12月4日", "2025年8月 7 日"},
         {false, false, true, false, true}},
        {"spaced alike throughout", {"发布", "2020年 2 月", "2021年 1 月", "2022年 9 月"}, {false, false, false, false}},
        {"a room spaced off unlike its like", {"地点", "A座 201", "A座201", "B座 5楼", "线上"},
         {false, true, false, false, false}},
        // A digit a letter looks like, among a word's letters.
        {"a one for an l", {"Package", "libpng", "sqlite", "1z4", "boost", "expat"}, {false, false, false, true, false, false}},
        {"digits ending names", {"Package", "pcre2", "zlib", "harfbuzz", "icu", "lz4"},
         {false, false, false, false, false, false}},
        {"a column of codes", {"Code", "a1b2", "c3d4", "e5f6", "x9y8"}, {false, false, false, false, false}},
        // Standard forms of one number are no other shape: an accountant's negatives in
        // brackets, figures grouped by thousands or not.
        {"negatives in brackets", {"2025", "1,204,310.00", "(35,120.50)", "980,114.25", "(2,408.00)", "12,550.75"},
         {false, false, false, false, false, false}},
        {"grouped and not", {"Total", "964", "1,280", "24,870,895", "17"}, {false, false, false, false, false}},
        {"a bracket round no number", {"2025", "1,204.00", "(35,120.5", "980.25", "12,550.75"}, {false, false, true, false, false}},
        // A letter a digit looks like, among a number's digits, in a column of no one shape.
        {"an O for a zero", {"Detail", "120㎡", "1O5kg", "¥3,999", "2.5m³"}, {false, false, true, false, false}},
        {"an S after a separator", {"Detail", "120㎡", "±0.5%", "¥2,4S6", "2.5m³"}, {false, false, false, true, false}},
        {"letters among digits in codes", {"Chip", "ESP32S3", "ESP32C3", "RP2O40", "STM32F4"}, {false, false, false, false, false}},
        {"a unit after a number", {"Size", "12.5MB", "3GB", "512KB", "1.5GB"}, {false, false, false, false, false}},
        // A letter after a digit where the column's codes of that length hold digits: a
        // zero whose right side a thumbnail dropped reads "C". Codes whose letters stand in
        // places of their own are not doubted.
        {"zeros cut short in codes", {"SKU", "SKU-8899-C", "SKU-1931-B", "SKU-836C-B", "SKU-7693-A", "SKU-795C-A"},
         {false, false, false, true, false, true}},
        {"codes with letters in their own places", {"Part", "AB12C", "XY34D", "QR56B", "ZZ78G"},
         {false, false, false, false, false}},
        // Amounts are written alike from their end, whatever their length: a small 8 of the
        // cents read as B.
        {"a cent read as a letter",
         {"实付", "¥543.73", "-¥783.17", "¥4,919.88", "-¥5,668.93", "¥5,895.0B", "-¥31,635.98", "¥29.90"},
         {false, false, false, false, false, true, false, false}},
        {"sizes with their units", {"Size", "3GB", "12MB", "15GB", "512KB", "640B"}, {false, false, false, false, false, false}},
        {"a unit among figures of other kinds", {"规格", "红蓝黑", "64GB", "76x76", "70g 500张", "24/6"},
         {false, false, false, false, false, false}},
        // Gains and losses are one shape of figure; a plus-minus is not a plus.
        {"signs of change", {"同比", "-32.7%", "+38.2%", "-31.2%", "-36.3%"}, {false, false, false, false, false}},
        {"a plus read for a plus-minus", {"精度", "±0.2%", "±0.1%", "+0.1%", "±0.5%"}, {false, false, false, true, false}},
        // The raised digit of a power is what a reading drops.
        {"square metres without their power", {"面积", "243㎡", "130m²", "99m"}, {false, false, false, true}},
        {"square kilometres without theirs", {"Area", "86km²", "685km²", "516 km"}, {false, false, false, true}},
        {"lengths", {"长度", "5m", "12m", "3.5m"}, {false, false, false, false}},
        {"one area among lengths", {"尺寸", "20㎡", "5m", "7m"}, {false, false, false, false}},
        {"metres beside square kilometres", {"Size", "86km²", "685km²", "516m"}, {false, false, false, false}},
        // An area is never in plain metres, a volume never in square ones, whatever most read.
        {"metres under an area's name", {"Area", "86km²", "685km²", "516m"}, {false, false, false, true}},
        {"an area's metres all without their power", {"建筑面积", "128m", "121m", "200㎡"}, {false, true, true, false}},
        {"square metres misread as letters", {"建筑面积", "289mi", "204nî", "91㎡", "5亩"}, {false, true, true, false, false}},
        {"a volume read in square metres", {"容积", "17.6m³", "18.2m²", "8.0m³"}, {false, false, true, false}},
        {"a length beside square metres", {"长度", "5m", "12m", "20㎡"}, {false, false, false, false}},
        // A unit read in another case than its like, or raised to a power no measure has.
        {"kilograms read with a capital", {"重量", "58.4kg", "86.4kg", "41.3Kg"}, {false, false, false, true}},
        {"units of their own case", {"Rate", "12Mb", "40MB", "8MB", "100Mb"}, {false, false, false, false, false}},
        {"a power no measure has", {"Detail", "10.2m⁵", "2.5m³", "120㎡"}, {false, true, false, false}},
        {"powers of ten", {"Count", "3.2×10⁶", "4.1×10⁶", "9.9×10⁵"}, {false, false, false, false}},
        // A plus-minus loses its bar in most cells of a row as readily as in one.
        {"most plus-minus signs read as plus", {"测量精度", "+0.2%", "±1.0%", "+0.2%"}, {false, true, false, true}},
        {"gains without a plus-minus", {"同比", "+0.2%", "+1.0%", "-0.2%"}, {false, false, false, false}},
        // A column parts its fractions by one mark; a small font draws a point and a comma
        // all but alike, and a reading of either may be the misread one.
        {"points and commas between figures", {"cpu_pct", "26.8", "75,6", "59.3", "70,6", "82,1"},
         {false, true, true, true, true, true}},
        {"commas alike", {"Preis", "12,50", "3,99", "7,25"}, {false, false, false, false}},
        {"thousands grouped beside points", {"Total", "1,280.50", "964.25", "24,870.00"}, {false, false, false, false}},
        // Figures of one frame (as many runs of digits, each after the first as long) part
        // them by the same marks: a small font's colon, two specks, is read as a dash, a
        // point, a degree or nothing, a date's dash as a point.
        {"a colon read as other marks", {"时间", "19:55", "14:49", "18-41", "18°13", "14 48", "14.49", "13:21"},
         {false, false, false, true, true, true, true, false}},
        {"hours of one digit or two", {"Start", "9:05", "18:41", "7.30", "12:15"}, {false, false, false, true, false}},
        {"a date's dash read as a point", {"日期", "2026-01-06", "2026-05-26", "2026.04-07", "2026-12-17"},
         {false, false, false, true, false}},
        {"dates parted alike", {"Date", "2025-01-02", "2025-11-30", "2024-07-18"}, {false, false, false, false}},
        {"times with seconds and without", {"Time", "18:41", "18:41:05", "09:12", "10:00:30"},
         {false, false, false, false, false}},
        {"two ways as often", {"Score", "3-2", "1:0", "2-2", "0:1"}, {false, false, false, false, false}},
        {"too few alike to tell", {"Time", "18:41", "18-41", "7.5"}, {false, false, false, false}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ColumnCheck::doubtful(c.column), c.doubtful) << c.what;
}

TEST(ColumnDoubts, WritesACrossAmongTicksAsOne)
{
    const struct Case {
        QStringList line;
        QStringList want;
    } cases[] = {
        {{"专业版", "✓", "X", "✓", "x", "×"}, {"专业版", "✓", "✗", "✓", "✗", "✗"}},
        // Without a tick beside it a letter stays a letter (a size, a name).
        {{"尺码", "S", "M", "X", "XL"}, {"尺码", "S", "M", "X", "XL"}},
        {{"Model", "X", "✓"}, {"Model", "✗", "✓"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ColumnCheck::crossesAmongTicks(c.line), c.want) << c.line.join(u' ').toStdString();
}

TEST(ColumnDoubts, WritesATimesSignWhereTheColumnWritesOne)
{
    const struct Case {
        QStringList line;
        QStringList want;
    } cases[] = {
        {{"规格", "3840×1440", "16x", "45x33x7 cm", "37 x"}, {"规格", "3840×1440", "16×", "45×33×7 cm", "37 ×"}},
        {{"倍数", "16×", "8x", "2X"}, {"倍数", "16×", "8×", "2×"}},
        // Without a times sign between figures elsewhere, a letter stays a letter.
        {{"Zoom", "16x", "8x", "4x"}, {"Zoom", "16x", "8x", "4x"}},
        {{"Size", "1920×1080", "x86", "0x1F", "Box 3"}, {"Size", "1920×1080", "x86", "0x1F", "Box 3"}},
        {{"Size", "1920×1080", "3 xl", "10 x 20"}, {"Size", "1920×1080", "3 xl", "10 × 20"}},
        {{"3840×1440"}, {"3840×1440"}},
        {{}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ColumnCheck::timesSignsAlike(c.line), c.want) << c.line.join(u' ').toStdString();
}

// A small print draws a thousands comma as a dot with a pale tail, and the readers give a
// point: where another cell of the line groups by commas, a point standing where a comma
// groups is one, and the column marks every number it so changed.
TEST(ColumnDoubts, WritesACommaWhereTheLineGroupsByCommas)
{
    const struct Case {
        QStringList line;
        QStringList want;
    } cases[] = {
        {{"预算", "567.000", "392.000", "2,315,000"}, {"预算", "567,000", "392,000", "2,315,000"}},
        {{"金额", "¥24.410.58", "¥7,365.93", "¥23,134.77", "¥4,415.19"}, {"金额", "¥24,410.58", "¥7,365.93", "¥23,134.77", "¥4,415.19"}},
        {{"Total", "1.234.567", "2,000,000"}, {"Total", "1,234,567", "2,000,000"}},
        // Fractions, versions and shapes no comma-grouped cell has stay as read.
        {{"Rate", "12.5", "0.125", "1,250"}, {"Rate", "12.5", "0.125", "1,250"}},
        {{"金额", "¥24.410.58", "¥567.000", "¥7,365.93"}, {"金额", "¥24,410.58", "¥567.000", "¥7,365.93"}},
        {{"Version", "2.100.3", "1,200"}, {"Version", "2.100.3", "1,200"}},
        // Without a cell grouped by commas no point is taken for one.
        {{"重量", "567.000", "392.000", "354.000"}, {"重量", "567.000", "392.000", "354.000"}},
        // Grouped by points and parted by a comma, as written in Europe.
        {{"Betrag", "1.234,56", "2,315,000"}, {"Betrag", "1.234,56", "2,315,000"}},
        {{}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ColumnCheck::commasAlike(c.line), c.want) << c.line.join(u' ').toStdString();

    // In a table: put right and marked, the cell that read right no longer doubted.
    RecognizedTable table = oneColumnTable({"预算", "567.000", "392.000", "354.000", "2,315,000"});
    LocalTableRecognizer::checkColumns(table);
    EXPECT_EQ(table.cells[3].text, QStringLiteral("567,000"));
    EXPECT_EQ(table.cells[9].text, QStringLiteral("2,315,000"));
    EXPECT_EQ(table.unread, (Positions{{1, 1}, {2, 1}, {3, 1}}));
}

TEST(ColumnDoubts, PutsRightASignReadAsAnotherAndLeavesTheColumnsName)
{
    const struct Case {
        const char *what;
        QStringList column;
        QStringList corrected;
    } cases[] = {
        {"ten for a plus", {"同比", "-32.7%", "十38.0%", "+38.2%", "-31.2%", "-36.3%"},
         {"同比", "-32.7%", "+38.0%", "+38.2%", "-31.2%", "-36.3%"}},
        {"a plus for a plus-minus", {"精度", "±0.2%", "+0.1%", "±0.5%", "±1.0%"}, {"精度", "±0.2%", "±0.1%", "±0.5%", "±1.0%"}},
        {"a character for a plus-minus", {"Mean ± SD", "47.0 ± 0.2", "61.2 士 1.7", "67.7 ± 3.3", "88.3 ± 3.2"},
         {"Mean ± SD", "47.0 ± 0.2", "61.2 ± 1.7", "67.7 ± 3.3", "88.3 ± 3.2"}},
        {"gains stay gains", {"同比", "-32.7%", "+38.2%", "-31.2%", "±0.0%"}, {"同比", "-32.7%", "+38.2%", "-31.2%", "±0.0%"}},
        // The column's name gives no letters up to the shape of its cells.
        {"a quarter over counts", {"Q1", "12", "7", "30", "45"}, {"Q1", "12", "7", "30", "45"}},
        {"an identifier's name", {"ID", "1", "2", "3", "4"}, {"ID", "1", "2", "3", "4"}},
        {"a misread first cell keeps its letters", {"A-1O5", "A-201", "A-317", "A-422"}, {"A-105", "A-201", "A-317", "A-422"}},
        {"ten in words stays", {"月份", "十月", "九月", "八月", "七月"}, {"月份", "十月", "九月", "八月", "七月"}},
        {"ten as a number's name stays", {"数量", "十个", "三个", "五个", "七个"}, {"数量", "十个", "三个", "五个", "七个"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ColumnCheck::corrected(c.column), c.corrected) << c.what;
}

TEST(ColumnDoubts, TellsSignsNoReadingHas)
{
    const struct Case {
        const char *text;
        bool stray;
    } cases[] = {
        {"] 号厅", true},      {"2020年1]1月", true}, {"107km?", true},   {"{a", true},
        {"[注] 见附表", false}, {"Area (km²)", false}, {"What?", false}, {"12.5%", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ColumnCheck::hasStraySign(QString::fromUtf8(c.text)), c.stray) << c.text;
}

// A reading can make a form no one writes; the forms people write stay unmarked, however
// unusual: European grouping, a version's or an address's points, a date, a bracketed
// negative, an address in a sentence.
TEST(ColumnDoubts, TellsFormsOnlyAReadingMakes)
{
    const struct Case {
        const char *text;
        bool broken;
    } cases[] = {
        // A point read for a thousands comma, or a comma for a point.
        {"¥24.410.58", true}, {"1,234.567,89", true}, {"$1.234.5", true}, {"12,345.678,9 元", true},
        {"¥24,410.58", false}, {"1.234.567,89", false}, {"€1.234", false}, {"¥1.234.567", false},
        {"192.168.1.10", false}, {"v2.4.1", false}, {"2025.10.10", false}, {"(35,120.50)", false},
        // A mark whose fraction was lost.
        {"1.%", true}, {"3,,5", true}, {"1.9%", false}, {"第1.", false},
        // A bracket opened after a figure, never closed: a stroke read as one.
        {"2025-10-1(C", true}, {"（G.652", true}, {"（G.652）", false}, {"Area (km²)", false}, {"1) 首页", false},
        // A Chinese bracket or title mark alone beside figures: a small euro sign read "《".
        {"《726.34", true}, {"-《792,710.21", true}, {"【2】号楼", false}, {"《2025年报》", false}, {"《年报", false},
        // A date or a time no calendar or clock has: a zero of the month, the day or the
        // minutes read as 6, 8 or 9.
        {"2625-69-19", true}, {"2025-06-61", true}, {"2025/13/1", true}, {"2025年8月36日", true}, {"9月0日", true},
        {"16.13.2025", true}, {"36/08/2025", true}, {"18:71", true}, {"09:15:68", true},
        {"2025-09-19", false}, {"2024-02-29 18:45", false}, {"2025年12月31日", false}, {"8月16日", false},
        {"2025年13期", false}, {"16.08.2025", false}, {"08/16/2025", false}, {"23:59:59", false},
        {"比分 98:76", false}, {"1:100", false}, {"192.168.10.200", false}, {"v2025.13.1", false},
        {"2:9.0.1378", false}, {"7.0.1234", false},
        // A letter alone before an amount grouped by thousands: a currency sign read as one.
        {"-E694,640.81", true}, {"E694,640.81", true}, {"余额 S1,234", true},
        {"E4524", false}, {"SKU-1,200", false}, {"AB1,234.00", false}, {"x1.5", false}, {"A1", false},
        // An address with a space in it.
        {"ops2 @example.com", true}, {"user5@examp le. com", true}, {"hr6@examp le . com", true},
        {"ops2@example.com", false}, {"ops2@example.com (主)", false}, {"邮件 ops2@example.com", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ColumnCheck::hasBrokenForm(QString::fromUtf8(c.text)), c.broken) << c.text;
}

// A zero standing with capitals is an O as often: where the whole column reads it alike,
// every cell is marked; where the column shows the letter, it is put right and unmarked.
TEST(ColumnDoubts, MarksAZeroAmongACodesCapitals)
{
    const struct Case {
        const char *what;
        QStringList column;
        QString last; // the last cell, as the table keeps it
        Positions marked;
    } cases[] = {
        {"every cell reads the zero", {"订单号", "S0-10237", "S0-10248", "S0-10251"}, "S0-10251", {{1, 1}, {2, 1}, {3, 1}}},
        {"the column shows the letter", {"订单号", "SO-10237", "SO-10248", "SO-10251", "S0-10259"}, "SO-10259", {}},
        {"a zero among the digits", {"Sample", "S03-B", "S07-A", "S10-C"}, "S10-C", {}},
        {"a zero among letters", {"Box", "B0X-7", "BOX-9", "B0X-12"}, "B0X-12", {{1, 1}, {3, 1}}},
        {"a zero ending a code", {"优先级", "P0", "P1", "P0"}, "P0", {}},
        {"no capitals beside it", {"版本", "v0.9", "v1.0", "INV-A3046"}, "INV-A3046", {}},
    };
    for (const Case &c : cases) {
        RecognizedTable table = oneColumnTable(c.column);
        LocalTableRecognizer::checkColumns(table);
        EXPECT_EQ(table.cells.last().text, c.last) << c.what;
        EXPECT_EQ(table.unread, c.marked) << c.what;
    }
}

// Tesseract can be unsure of a word whose digits it read surely: of a comma, of a letter
// beside them. Where the column has the word's shape it vouches for the rest, and the
// mark comes off; where the column does not, or a column check changed the word, it stays.
TEST(ColumnDoubts, TakesOffTheMarkOfSureDigitsItsColumnVouchesFor)
{
    const struct Case {
        const char *what;
        QStringList column;
        int row; // of the cell Tesseract was unsure of, and sure of its digits
        QString read; // as read, before any check
        Positions marked;
    } cases[] = {
        {"a figure of its column's shape", {"Q2", "7,686,369", "2,314,421", "3,544,194", "1,376,996"}, 1, "7,686,369", {}},
        {"a code of its column's shape", {"Sample", "S37-C", "S03-B", "S57-A", "S90-B"}, 1, "S37-C", {}},
        {"a point for a comma", {"Total", "9,985", "12,040", "18.500", "3,310"}, 3, "18.500", {{3, 1}}},
        {"a column of no one shape", {"Detail", "120㎡", "±0.5%", "¥3,999", "2.5m³"}, 2, "±0.5%", {{2, 1}}},
        // Most of the column misread alike ("SO-" as "50-"): it would put the right reading
        // wrong and vouch for that.
        {"put right by the column", {"订单号", "50-17034", "50-55376", "50-60529", "SO-39300"}, 4, "SO-39300", {{4, 1}}},
        // Text of a neighbour the layout gave the same place, added to the cell.
        {"another text than read", {"Q2", "7,686,369 2,314,421", "2,314,421", "3,544,194", "1,376,996"}, 1, "7,686,369",
         {{1, 1}}},
    };
    for (const Case &c : cases) {
        RecognizedTable table = oneColumnTable(c.column);
        table.unread = {{c.row, 1}};
        LocalTableRecognizer::checkColumns(table, {{{c.row, 1}, c.read, true}});
        EXPECT_EQ(table.unread, c.marked) << c.what;
    }
    // A mark of another cause (the cell unread, a mark the reading dropped) is not Tesseract's
    // doubt of a word: it stays.
    RecognizedTable table = oneColumnTable({"Q2", "7,686,369", "2,314,421", "3,544,194", "1,376,996"});
    table.unread = {{2, 1}};
    LocalTableRecognizer::checkColumns(table, {{{1, 1}, "7,686,369", true}});
    EXPECT_EQ(table.unread, (Positions{{2, 1}}));
    // Digits Tesseract was unsure of as well: the column vouches for the shape, not for them.
    table.unread = {{1, 1}};
    LocalTableRecognizer::checkColumns(table, {{{1, 1}, "7,686,369", false}});
    EXPECT_EQ(table.unread, (Positions{{1, 1}}));
}

// A label of a series is vouched for by the labels beside it, whatever Tesseract made of
// its digits; one that breaks the series, or one beside a single other, is not.
TEST(ColumnDoubts, TakesOffTheMarkOfALabelItsSeriesCarriesOn)
{
    const struct Case {
        const char *what;
        QStringList header;
        QString read;
        Positions marked;
    } cases[] = {
        {"the first of quarters", {"Item", "Q1", "Q2", "Q3", "Q4", "Total"}, "Q1", {}},
        {"one of months", {"地区", "6月", "7月", "8月", "9月"}, "7月", {}},
        {"a label that breaks the series", {"Item", "Q7", "Q2", "Q3", "Q4", "Total"}, "Q7", {{0, 1}}},
        {"two labels could be so by chance", {"Item", "Q1", "Q2", "Total"}, "Q1", {{0, 1}}},
        {"amounts are no labels", {"Item", "¥12", "¥13", "¥14"}, "¥13", {{0, 2}}},
    };
    for (const Case &c : cases) {
        QStringList body;
        for (qsizetype i = 0; i < c.header.size(); ++i)
            body.append(QString::number(100 + i));
        RecognizedTable table = tableOfRows({c.header, body, body, body});
        const int column = int(c.header.indexOf(c.read));
        table.unread = {{0, column}};
        LocalTableRecognizer::checkColumns(table, {{{0, column}, c.read, false}});
        EXPECT_EQ(table.unread, c.marked) << c.what;
    }
    // Down a column as well.
    RecognizedTable timetable = tableOfRows({{"节次", "课程"}, {"第1节", "语文"}, {"第2节", "数学"}, {"第3节", "英语"}});
    timetable.unread = {{2, 0}};
    LocalTableRecognizer::checkColumns(timetable, {{{2, 0}, "第2节", false}});
    EXPECT_EQ(timetable.unread, Positions{});
}

// A table whose like cells stand in rows (a data sheet: a row for each property, a column
// for each model) has its figures and spaces doubted along them; a table whose columns
// hold like figures does not have its rows' figures doubted, of as many shapes as its
// columns.
TEST(ColumnDoubts, DoubtsAlongARowOfLikeCells)
{
    RecognizedTable sheet = tableOfRows({{"参数", "型号A", "型号B", "型号C", "型号D"},
                                         {"上市时间", "2024年5月", "2021年 11月", "2020年2月", "2023年8月"},
                                         {"建筑面积", "243㎡", "130m²", "99㎡", "120㎡"},
                                         {"参考价格", "¥96,777.00", "¥32,678.61", "¥37,044.96", "¥8,120.00"},
                                         {"增长率", "11.4%", "20.7%", "-3.5%", "+6.1%"}});
    LocalTableRecognizer::checkColumns(sheet);
    EXPECT_EQ(sheet.unread, (Positions{{1, 2}, {2, 2}}));

    RecognizedTable kpis = tableOfRows({{"指标", "Q1", "Q2", "Q3", "同比"},
                                        {"客单价", "¥372.49", "¥418.42", "¥736.54", "-1.9%"},
                                        {"退货率", "32.8%", "30.4%", "15.3%", "+29.9%"},
                                        {"活跃用户", "278,396", "584,843", "704,706", "+15.9%"},
                                        {"毛利率", "46.7%", "28.5%", "59.5%", "-20.9%"}});
    LocalTableRecognizer::checkColumns(kpis);
    EXPECT_EQ(kpis.unread, Positions{});
}

// A column most of whose cells are misread alike puts a right reading wrong as surely as it
// puts a wrong one right: where it makes digits of what was read as none, the cell is
// marked; letters made of digits, and signs put right, change no number.
TEST(ColumnDoubts, MarksANumberTheColumnChanged)
{
    const struct Case {
        const char *what;
        QStringList column;
        QString corrected; // the last cell, put right
        Positions marked;
    } cases[] = {
        {"letters made digits", {"订单号", "50-17034", "50-55376", "50-60529", "SO-39300"}, "50-39300", {{4, 1}}},
        {"digits made letters", {"订单号", "SO-35963", "SO-37961", "SO-51912", "S0-59974"}, "SO-59974", {}},
        {"a sign put right", {"同比", "-32.7%", "-38.8%", "+38.2%", "十38.0%"}, "+38.0%", {}},
    };
    for (const Case &c : cases) {
        RecognizedTable table = oneColumnTable(c.column);
        LocalTableRecognizer::checkColumns(table);
        EXPECT_EQ(table.cells.last().text, c.corrected) << c.what;
        EXPECT_EQ(table.unread, c.marked) << c.what;
    }
}

// A figure and its unit are spaced alike down a column or along a data sheet's row: a
// space Tesseract saw after a narrow digit goes, one it lost before a narrow letter comes
// back. Where the line has no way most of its cells share, it stays as read.
TEST(ColumnDoubts, SpacesUnitsAsTheirLineDoes)
{
    const struct Case {
        const char *what;
        QStringList line, want;
    } cases[] = {
        {"a space seen after a 1", {"覆盖面积", "59km²", "271 km²", "794km²"}, {"覆盖面积", "59km²", "271km²", "794km²"}},
        {"a space lost", {"Size", "57.9 MB", "8.4MB", "12.5 MB"}, {"Size", "57.9 MB", "8.4 MB", "12.5 MB"}},
        {"a percent sign", {"12.5%", "3.1%", "7 %"}, {"12.5%", "3.1%", "7%"}},
        {"no way the most", {"5 kg", "12kg", "7 kg", "9kg"}, {"5 kg", "12kg", "7 kg", "9kg"}},
        {"one cell alone is no way", {"59km²", "271 km²"}, {"59km²", "271 km²"}},
        {"other units are not counted", {"59km²", "794km²", "3 MB"}, {"59km²", "794km²", "3 MB"}},
        {"no figure before the letters", {"v2 beta", "Model A", "12kg", "15kg"}, {"v2 beta", "Model A", "12kg", "15kg"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ColumnCheck::unitsSpacedAlike(c.line), c.want) << c.what;

    // Along a data sheet's row, whose columns hold figures of many kinds; a table of
    // like columns is not respaced along its rows.
    RecognizedTable sheet = tableOfRows({{"参数", "型号A", "型号B", "型号C"},
                                         {"覆盖面积", "59km²", "271 km²", "794km²"},
                                         {"额定功率", "2800W", "800W", "3500W"},
                                         {"重量", "92.6kg", "63.1kg", "70.2kg"}});
    LocalTableRecognizer::checkColumns(sheet);
    EXPECT_EQ(sheet.cells[6].text, QStringLiteral("271km²"));
    RecognizedTable plain = tableOfRows({{"Item", "Weight", "Length", "Width"},
                                         {"A", "5 kg", "12m", "3m"},
                                         {"B", "7 kg", "9m", "4m"},
                                         {"C", "2 kg", "1m", "8 m"}});
    LocalTableRecognizer::checkColumns(plain);
    EXPECT_EQ(plain.cells[15].text, QStringLiteral("8m")); // down its column
    EXPECT_EQ(plain.cells[13].text, QStringLiteral("2 kg"));
}

TEST(ColumnDoubts, ShapesByCaseForCodesAndByScriptForFigures)
{
    // A code's shape tells capitals from small letters and keeps each space.
    EXPECT_EQ(ColumnCheck::shape(QStringLiteral("SO-97180")), ColumnCheck::shape(QStringLiteral("PK-2")));
    EXPECT_NE(ColumnCheck::shape(QStringLiteral("SO-97180")), ColumnCheck::shape(QStringLiteral("So-97180")));
    EXPECT_NE(ColumnCheck::shape(QStringLiteral("4 KB")), ColumnCheck::shape(QStringLiteral("4  KB")));
    // A figure's by script runs digits, letters of any case, Chinese and spaces together.
    EXPECT_EQ(ColumnCheck::scriptShape(QStringLiteral("77,538.72")), ColumnCheck::scriptShape(QStringLiteral("9,688.31")));
    EXPECT_EQ(ColumnCheck::scriptShape(QStringLiteral("373.6 KB")), ColumnCheck::scriptShape(QStringLiteral("2.8 kB")));
    EXPECT_EQ(ColumnCheck::scriptShape(QStringLiteral("4 KB")), ColumnCheck::scriptShape(QStringLiteral("4  KB")));
    EXPECT_EQ(ColumnCheck::scriptShape(QStringLiteral("12 月份")), ColumnCheck::scriptShape(QStringLiteral("3 季度")));
    EXPECT_NE(ColumnCheck::scriptShape(QStringLiteral("2024")), ColumnCheck::scriptShape(QStringLiteral("1,234.50")));
    EXPECT_NE(ColumnCheck::scriptShape(QStringLiteral("163 bytes")), ColumnCheck::scriptShape(QStringLiteral("373.6 KB")));
    EXPECT_NE(ColumnCheck::scriptShape(QStringLiteral("12 月")), ColumnCheck::scriptShape(QStringLiteral("12 M")));
}

// Money keeps its cents whatever the amount: an amount of a column whose other amounts all
// have two decimals, with three ("¥2,400.606" for ¥2,400.00, both readers reading a small
// 0 as 6 and a blot after it as a digit) or with its point lost, is marked for checking.
// Rates and measures keep the decimals each needs.
TEST(ColumnDoubts, MarksAnAmountWithoutItsColumnsCents)
{
    const struct Case {
        const char *what;
        QStringList column;
        Positions marked;
    } cases[] = {
        {"a third decimal", {"余额", "¥964.00", "¥2,400.606", "¥5,668.93", "¥31,635.98"}, {{2, 1}}},
        {"a third decimal in a negative", {"Amount", "12.50", "(1,043.31)", "-1,043.316", "7.05"}, {{3, 1}}},
        {"one decimal", {"Amount", "$12.50", "$1,043.3", "$8.00", "$7.05"}, {{2, 1}}},
        {"a year for the column's name", {"2025", "1,204,310.00", "980,114.25", "2,408.00", "12,550.75"}, {}},
        {"too few to tell", {"Amount", "$12.50", "$1,043.316", "$7.05"}, {}},
        {"two without cents", {"Amount", "$12.50", "$1,043.316", "$7.05", "$3.5", "$8.25"}, {}},
        {"rates of four places", {"Rate", "0.9207", "0.92074", "1.0841", "0.8562"}, {}},
        {"measures as each needs", {"Length", "12.25", "3.5", "7.125", "10.00"}, {}},
    };
    for (const Case &c : cases) {
        RecognizedTable table = oneColumnTable(c.column);
        LocalTableRecognizer::checkColumns(table);
        EXPECT_EQ(table.unread, c.marked) << c.what;
    }
}

TEST(ColumnDoubts, MarksAnIconReadBeforeEachRowsText)
{
    const struct Case {
        const char *what;
        QStringList column;
        Positions marked;
    } cases[] = {
        // A list's icon before each row's code or time, read as a letter or a sign that
        // changes from row to row.
        {"icons read as letters", {"代码", "B 568789", "D 136346", "B 539283", "B 149018"}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        {"icons read as signs and characters", {"Invoice", "« INV-2026183", "a INV-2026216", "图 INV-2026174", "« INV-2026190"},
         {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        {"icons glued to times, some lost", {"时间", "11:00", "会09:00", "党10:00", "17:00"}, {{2, 1}, {3, 1}}},
        // Words written before a column's figures are read alike, or are words.
        {"one currency before every amount", {"金额", "$ 60.00", "$ 90.00", "$ 345.00"}, {}},
        {"signs before some figures", {"Offset", "+07:00", "08:00", "-03:30", "+05:45"}, {}},
        {"one word before every number", {"节次", "第1节", "第2节", "第3节"}, {}},
        {"a colour before each count", {"规格", "灰色 1 只装", "蓝色 2 件套", "红色 3 件套"}, {}},
        {"names with no figures", {"姓名", "A 张", "B 王", "C 李"}, {}},
        {"too few alike to tell", {"代码", "B 568789", "D 136346"}, {}},
    };
    for (const Case &c : cases) {
        RecognizedTable table = oneColumnTable(c.column);
        LocalTableRecognizer::checkColumns(table);
        EXPECT_EQ(table.unread, c.marked) << c.what;
    }
}
