/*
 * Turns a seed into a list of table drawings whose cell texts and positions are known. `tables`
 * walks the kinds and letter sizes and calls `make`, which picks a random look, settles rows and
 * columns, adds the header and body cells, and last fits the drawing to the wanted letter size.
 * One random generator is passed by reference through these steps, so a draw that is added,
 * dropped or moved changes what is made after it. Rows and columns must be final before cells are
 * added, because the fillers loop up to them.
 */
#pragma once

// The tables the recognition benchmark measures on, made from their truth: every kind
// people copy (ruled, ruled with two header rows and merges, striped, without lines,
// without lines under a two-level header whose first cell spans two rows, rules above and
// below only, check marks with empty cells, identifiers, e-mail addresses and units, ten
// columns), in varied fonts, bold and regular, with letters 10 to 64 pixels tall as
// plain screenshots, 2x screenshots and zoomed pictures show them.
//
// Two sets from the same makers: the benchmark's own (`measured`), and one to try changes
// on (`tuning`), so that the figure is not taken on the tables the recogniser was tuned
// on. Only the benchmark uses these tables; the unit tests keep fixtures of their own.

#include "TableImages.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <random>

namespace TableRecognitionSet {

// A new kind also needs a case in `kindName` and in `make`, and a place in `kinds()`; without its
// case `make` would return a drawing with no cells.
enum class Kind {
    ruled,
    ruledTwoHeaderRows,
    striped,
    borderless,
    borderlessTwoLevelHeader,
    rulesOnly,
    checkMarks,
    identifiers,
    tenColumns,
};

inline const char *kindName(Kind kind)
{
    switch (kind) {
    case Kind::ruled: return "ruled";
    case Kind::ruledTwoHeaderRows: return "ruled, two header rows";
    case Kind::striped: return "striped";
    case Kind::borderless: return "borderless";
    case Kind::borderlessTwoLevelHeader: return "borderless, two-level header";
    case Kind::rulesOnly: return "rules above and below";
    case Kind::checkMarks: return "check marks";
    case Kind::identifiers: return "identifiers, e-mail, units";
    case Kind::tenColumns: return "ten columns";
    }
    // Reached only by a value outside the enum. The switch has no default, so compilers can warn
    // when a new kind has no name.
    return "";
}

// Whether the kind's target is that of tables without lines.
inline bool isBorderless(Kind kind)
{
    // Goes by the kind alone: striped tables, and check marks or ten columns that happen to be
    // drawn without rules, are not counted here.
    return kind == Kind::borderless || kind == Kind::borderlessTwoLevelHeader;
}

struct Table {
    Kind kind;
    // The size after any scaling, so it can differ from `drawing.pixelSize`: letters of 48 zoomed
    // four times have a `pixelSize` of 12.
    int letterPixels; // the letters' size in the picture
    TableDrawing drawing;
};

namespace detail {

inline QString pick(std::mt19937 &rng, const QStringList &list)
{
    // The list must not be empty, or this divides by zero. The draw chooses by position, so
    // reordering or extending a list changes the texts of both sets.
    return list[int(rng() % unsigned(list.size()))];
}

inline int number(std::mt19937 &rng, int lo, int hi)
{
    // Both ends are included: `lo` 1 and `hi` 12 give a remainder of 0 to 11, hence 1 to 12. `hi`
    // must not be below `lo`.
    return lo + int(rng() % unsigned(hi - lo + 1));
}

inline QString thousands(int value)
{
    QString digits = QString::number(value);
    // Commas go in from the right, so the places still to come do not shift: 1234567 becomes
    // 1234,567 and then 1,234,567. Three digits or fewer get none. A minus sign would count as a
    // digit, so values must not be negative.
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, u',');
    return digits;
}

inline const QStringList &chineseWords()
{
    static const QStringList words = {
        QStringLiteral("城市"),     QStringLiteral("增长率"),   QStringLiteral("赵敏"),     QStringLiteral("周一"),
        QStringLiteral("周二"),     QStringLiteral("华北"),     QStringLiteral("华南"),     QStringLiteral("季度"),
        QStringLiteral("销售额"),   QStringLiteral("成本"),     QStringLiteral("利润"),     QStringLiteral("部门"),
        QStringLiteral("姓名"),     QStringLiteral("备注"),     QStringLiteral("状态"),     QStringLiteral("已完成"),
        QStringLiteral("进行中"),   QStringLiteral("未开始"),   QStringLiteral("杭州"),     QStringLiteral("成都"),
        QStringLiteral("武汉"),     QStringLiteral("南京"),     QStringLiteral("西安"),     QStringLiteral("重庆"),
        QStringLiteral("人力资源"), QStringLiteral("技术支持"), QStringLiteral("采购"),     QStringLiteral("物流"),
        QStringLiteral("孙丽"),     QStringLiteral("周杰"),     QStringLiteral("吴昊"),     QStringLiteral("郑爽"),
        QStringLiteral("陈静"),     QStringLiteral("林涛"),     QStringLiteral("黄磊"),     QStringLiteral("高明"),
        QStringLiteral("面积"),     QStringLiteral("人口"),     QStringLiteral("预算"),     QStringLiteral("实际"),
        QStringLiteral("差额"),     QStringLiteral("合计"),     QStringLiteral("平均"),     QStringLiteral("单价"),
        QStringLiteral("数量"),     QStringLiteral("订单号"),   QStringLiteral("邮箱"),     QStringLiteral("负责人"),
        QStringLiteral("审核通过"), QStringLiteral("待处理"),   QStringLiteral("研发部"),   QStringLiteral("市场部"),
        QStringLiteral("第二季度"), QStringLiteral("年度目标"), QStringLiteral("完成率"),   QStringLiteral("客户名称")};
    return words;
}

inline const QStringList &englishWords()
{
    static const QStringList words = {
        QStringLiteral("Name"),      QStringLiteral("Intern"),     QStringLiteral("Manager"),  QStringLiteral("Region"),
        QStringLiteral("Quarter"),   QStringLiteral("Revenue"),    QStringLiteral("Cost"),     QStringLiteral("Profit"),
        QStringLiteral("Status"),    QStringLiteral("Done"),       QStringLiteral("Open"),     QStringLiteral("Closed"),
        QStringLiteral("Engineer"),  QStringLiteral("Designer"),   QStringLiteral("Analyst"),  QStringLiteral("Director"),
        QStringLiteral("Hangzhou"),  QStringLiteral("Chengdu"),    QStringLiteral("Wuhan"),    QStringLiteral("Nanjing"),
        QStringLiteral("Monday"),    QStringLiteral("Tuesday"),    QStringLiteral("Friday"),   QStringLiteral("Total"),
        QStringLiteral("Average"),   QStringLiteral("Budget"),     QStringLiteral("Actual"),   QStringLiteral("Variance"),
        QStringLiteral("Area"),      QStringLiteral("Population"), QStringLiteral("Order"),    QStringLiteral("Email"),
        QStringLiteral("Owner"),     QStringLiteral("Approved"),   QStringLiteral("Pending"),  QStringLiteral("Shipped"),
        QStringLiteral("Sales"),     QStringLiteral("Support"),    QStringLiteral("Finance"),  QStringLiteral("Legal")};
    return words;
}

// A text of the kind a body cell holds.
inline QString bodyText(std::mt19937 &rng, int column)
{
    // Each cell draws its own case, so one column mixes words, amounts, dates and percentages.
    // Chinese words hold two of the ten cases and come up twice as often as any other single form.
    switch ((rng() + unsigned(column) * 7u) % 10) {
    case 0:
    case 1: return pick(rng, chineseWords());
    case 2: return pick(rng, englishWords());
    case 3: return pick(rng, chineseWords()) + u' ' + pick(rng, englishWords());
    case 4: return thousands(number(rng, 100, 99999));
    // The second number is padded to two digits, so 7 and 5 give 7.05 and not 7.5.
    case 5: return QStringLiteral("%1.%2").arg(number(rng, 0, 999)).arg(number(rng, 0, 99), 2, 10, QLatin1Char('0'));
    // Tenths from 1 to 999 give 0.1% to 99.9%. The last percent sign has no digit after it, so
    // `arg` leaves it in the text.
    case 6: return QStringLiteral("%1%").arg(QString::number(number(rng, 1, 999) / 10.0, 'f', 1));
    case 7:
        // Days stop at 28, so the date exists in every month.
        return QStringLiteral("2025-%1-%2")
            .arg(number(rng, 1, 12), 2, 10, QLatin1Char('0'))
            .arg(number(rng, 1, 28), 2, 10, QLatin1Char('0'));
    case 8: return QStringLiteral("¥") + thousands(number(rng, 1000, 999999));
    default: return pick(rng, englishWords()) + u' ' + QString::number(number(rng, 1, 99));
    }
}

inline QString headerText(std::mt19937 &rng)
{
    return rng() % 2 ? pick(rng, chineseWords()) : pick(rng, englishWords());
}

inline QString identifier(std::mt19937 &rng, int column, int row)
{
    switch (column % 4) {
    // Numbers rise down the column and never repeat: row 1 gives 10237 to 10243, row 2 gives 10244
    // to 10250, because the random part stays below the step of 7.
    case 0: return QStringLiteral("SO-%1").arg(10230 + row * 7 + number(rng, 0, 6));
    case 1: {
        static const QStringList names = {QStringLiteral("user"), QStringLiteral("li.wei"), QStringLiteral("ops"),
                                          QStringLiteral("sales"), QStringLiteral("admin"), QStringLiteral("hr")};
        return pick(rng, names) + QString::number(number(rng, 1, 9)) + QStringLiteral("@example.com");
    }
    case 2: return QStringLiteral("%1 km²").arg(thousands(number(rng, 10, 16000)));
    // One letter from A to F, then four digits, as in INV-C4821.
    default: return QStringLiteral("INV-%1%2").arg(QChar(u'A' + number(rng, 0, 5))).arg(number(rng, 1000, 9999));
    }
}

// Fonts people's tables are drawn in that this machine has.
inline QString family(std::mt19937 &rng)
{
    static const QStringList families = {
        QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC"), QStringLiteral("DejaVu Sans"),
        QStringLiteral("DejaVu Serif"),     QStringLiteral("Nimbus Sans"),       QStringLiteral("Nimbus Roman"),
        QStringLiteral("Noto Sans Mono CJK SC")};
    return pick(rng, families);
}

// How a picture's letters come to be `pixels` tall: drawn so, drawn at half on a 2x
// screen, or drawn smaller and zoomed.
inline void sized(TableDrawing &d, int pixels, int way)
{
    // Way 0, and sizes too small for the way asked for, keep this value: way 1 at 16 pixels, or
    // way 2 at 24, is drawn plain.
    d.pixelSize = pixels;
    // Room round the letters grows with them, as in any program that draws tables.
    if (way == 0 && pixels > 16) {
        // Multiplying before dividing keeps the fraction's effect: a padding of 9 at 20 pixels
        // becomes 180 / 16 = 11, where 20 / 16 first would leave it at 9.
        d.paddingX = d.paddingX * pixels / 16;
        d.paddingY = d.paddingY * pixels / 16;
    }
    // From 20 up, the halved letters are still at least 10 pixels, the smallest size in
    // `letterSizes`.
    if (way == 1 && pixels >= 20) {
        d.scale = 2;
        d.pixelSize = pixels / 2;
    } else if (way == 2 && pixels >= 28) {
        // Large letters are zoomed four times, so they start small: 64 is drawn at 16 and 48 at
        // 12, while 40 is drawn at 20 and doubled. The division must come out even, or the letters
        // would miss the size recorded in the table; the listed sizes do.
        const int zoom = pixels >= 48 ? 4 : 2;
        d.zoom = zoom;
        d.pixelSize = pixels / zoom;
    }
}

inline void look(TableDrawing &d, std::mt19937 &rng)
{
    // These are starting values. `make` calls this first and then overrides what a kind fixes,
    // such as fill, bold or alignment.
    d.family = family(rng);
    d.paddingX = 8 + int(rng() % 10);
    d.paddingY = 4 + int(rng() % 8);
    // Relies on `Align` having values numbered 0 to 2.
    d.align = static_cast<TableDrawing::Align>(rng() % 3);
    d.boldHeader = rng() % 2 == 0;
    const QList<QColor> lines = {QColor(0x40, 0x40, 0x40), QColor(0xbb, 0xbb, 0xbb), QColor(0xd0, 0xd0, 0xd0),
                                 QColor(0x33, 0x66, 0x99), Qt::black};
    d.line = lines[int(rng() % unsigned(lines.size()))];
    d.lineWidth = rng() % 4 == 0 ? 2 : 1;
    if (rng() % 3 == 0)
        d.headerFill = rng() % 2 ? QColor(0xee, 0xf3, 0xf3) : QColor(0xdd, 0xe6, 0xf0);
}

// `first` is the number of header rows, so the cells start right below them.
inline void body(TableDrawing &d, std::mt19937 &rng, int first)
{
    for (int r = first; r < d.rows; ++r)
        for (int c = 0; c < d.columns; ++c)
            d.cells.append({bodyText(rng, c), r, c});
}

inline void header(TableDrawing &d, std::mt19937 &rng)
{
    QStringList used;
    for (int c = 0; c < d.columns; ++c) {
        QString text = headerText(rng);
        // Header texts within a table are kept distinct by drawing again. This ends because there
        // are far more words than the ten columns a table has at most; a column count above the
        // number of distinct words would loop forever.
        while (used.contains(text))
            text = headerText(rng);
        used.append(text);
        d.cells.append({text, 0, c});
    }
}

// Two header rows: the first column's name over both, two groups over two columns each,
// their parts below (the header of a table of quarters by region).
inline void twoLevelHeader(TableDrawing &d, std::mt19937 &rng)
{
    d.headerRows = 2;
    // The last two numbers are the rows and columns a cell spans. This one covers rows 0 and 1 of
    // column 0, so no cell is added at row 1, column 0.
    d.cells.append({rng() % 2 ? QStringLiteral("季度") : QStringLiteral("Quarter"), 0, 0, 2, 1});
    const QStringList groups = rng() % 2 ? QStringList{QStringLiteral("华北"), QStringLiteral("华南")}
                                         : QStringList{QStringLiteral("North"), QStringLiteral("South")};
    const QStringList parts = rng() % 2 ? QStringList{QStringLiteral("收入"), QStringLiteral("成本")}
                                        : QStringList{QStringLiteral("Sales"), QStringLiteral("Cost")};
    // The first group spans columns 1 and 2, the second 3 and 4, with one part under each. The
    // table must therefore have exactly five columns.
    for (int g = 0; g < 2; ++g) {
        d.cells.append({groups[g], 0, 1 + 2 * g, 1, 2});
        d.cells.append({parts[0], 1, 1 + 2 * g});
        d.cells.append({parts[1], 1, 2 + 2 * g});
    }
}

} // namespace detail

// One table of `kind` with letters `pixels` tall, drawn the `way`th way (0 plain, 1 on a
// 2x screen, 2 zoomed).
inline Table make(Kind kind, int pixels, int way, std::mt19937 &rng)
{
    using namespace detail;
    using Rules = TableDrawing::Rules;
    TableDrawing d;
    look(d, rng);
    // Four to eight rows, header included, and three to five columns. Some kinds replace these
    // below, before adding cells.
    d.rows = 4 + int(rng() % 5);
    d.columns = 3 + int(rng() % 3);
    switch (kind) {
    case Kind::ruled:
        d.rules = Rules::grid;
        header(d, rng);
        body(d, rng, 1);
        break;
    case Kind::ruledTwoHeaderRows:
        d.rules = Rules::grid;
        d.columns = 5;
        // With two header rows, at least three are left for the body.
        d.rows = std::max(d.rows, 5);
        twoLevelHeader(d, rng);
        body(d, rng, 2);
        break;
    case Kind::striped:
        d.rules = Rules::none;
        // Without vertical lines only the gap separates columns, so the sides get 8 more pixels.
        // The other kinds without vertical lines do the same.
        d.paddingX += 8;
        d.stripe = rng() % 2 ? QColor(0xf2, 0xf2, 0xf2) : QColor(0xe8, 0xf0, 0xfa);
        d.headerFill = QColor(0xdd, 0xe6, 0xf0);
        header(d, rng);
        body(d, rng, 1);
        break;
    case Kind::borderless:
        d.rules = Rules::none;
        d.paddingX += 8;
        // Clears the fill that `look` may have chosen, so no coloured band marks the header; bold
        // type does instead.
        d.headerFill = QColor();
        d.boldHeader = true;
        header(d, rng);
        body(d, rng, 1);
        break;
    case Kind::borderlessTwoLevelHeader:
        d.rules = Rules::none;
        d.paddingX += 8;
        d.headerFill = QColor();
        d.columns = 5;
        d.rows = std::max(d.rows, 5);
        // Centred, so a group's name stands over the middle of its two columns.
        d.align = TableDrawing::Align::centre;
        twoLevelHeader(d, rng);
        body(d, rng, 2);
        break;
    case Kind::rulesOnly:
        d.rules = Rules::horizontal;
        d.paddingX += 8;
        header(d, rng);
        body(d, rng, 1);
        break;
    case Kind::checkMarks:
        d.rules = rng() % 2 ? Rules::grid : Rules::none;
        if (d.rules == Rules::none)
            d.paddingX += 8;
        d.boldHeader = true;
        d.cells.append({QStringLiteral("姓名"), 0, 0});
        // Five weekdays are listed, enough for the four columns that can follow the first.
        for (int c = 1; c < d.columns; ++c)
            d.cells.append({QStringList{QStringLiteral("周一"), QStringLiteral("周二"), QStringLiteral("周三"),
                                        QStringLiteral("周四"), QStringLiteral("周五")}[c - 1],
                            0, c});
        for (int r = 1; r < d.rows; ++r) {
            d.cells.append({pick(rng, {QStringLiteral("赵敏"), QStringLiteral("孙丽"), QStringLiteral("周杰"),
                                       QStringLiteral("Alice"), QStringLiteral("Bob"), QStringLiteral("陈静")}),
                            r, 0});
            for (int c = 1; c < d.columns; ++c) {
                // About three cells in five get a mark. For the others no cell is added at all,
                // which is how an empty cell is recorded.
                if (rng() % 5 < 3)
                    d.cells.append({QStringLiteral("✓"), r, c});
            }
        }
        break;
    case Kind::identifiers:
        d.rules = rng() % 3 ? Rules::grid : Rules::horizontal;
        if (d.rules != Rules::grid)
            d.paddingX += 8;
        // Matches the four forms `identifier` cycles through, so each column holds the form its
        // heading names.
        d.columns = 4;
        d.cells.append({QStringLiteral("订单号"), 0, 0});
        d.cells.append({QStringLiteral("Email"), 0, 1});
        d.cells.append({QStringLiteral("面积 Area"), 0, 2});
        d.cells.append({QStringLiteral("Invoice"), 0, 3});
        for (int r = 1; r < d.rows; ++r)
            for (int c = 0; c < d.columns; ++c)
                d.cells.append({identifier(rng, c, r), r, c});
        break;
    case Kind::tenColumns:
        d.rules = rng() % 2 ? Rules::grid : Rules::none;
        if (d.rules == Rules::none)
            d.paddingX += 8;
        d.columns = 10;
        header(d, rng);
        body(d, rng, 1);
        break;
    }
    // Must come after the padding changes above, as plain large letters scale the padding they
    // find.
    sized(d, pixels, way);
    return {kind, pixels, d};
}

// The letter sizes every kind is drawn at.
inline const QList<int> &letterSizes()
{
    // `tables` steps through this list by threes, so its length must not be a multiple of 3, or
    // only a third of the sizes would be reached.
    static const QList<int> sizes = {10, 12, 14, 16, 20, 24, 32, 40, 48, 64};
    return sizes;
}

inline QList<Kind> kinds()
{
    return {Kind::ruled,     Kind::ruledTwoHeaderRows, Kind::striped,     Kind::borderless, Kind::borderlessTwoLevelHeader,
            Kind::rulesOnly, Kind::checkMarks,         Kind::identifiers, Kind::tenColumns};
}

// `perKind` tables of every kind, their sizes and ways of drawing spread over the list.
inline QList<Table> tables(unsigned seed, int perKind)
{
    std::mt19937 rng(seed);
    QList<Table> out;
    const QList<int> &sizes = letterSizes();
    // The seed also sets the first size: a seed of 7 starts at the eighth, 40 pixels.
    int index = int(seed % unsigned(sizes.size()));
    for (const Kind kind : kinds()) {
        for (int i = 0; i < perKind; ++i) {
            const int pixels = sizes[index % sizes.size()];
            const int way = int(rng() % 3);
            out.append(make(kind, pixels, way, rng));
            // Runs on across kinds, so each kind starts at another size than the one before. From
            // 7 the places are 7, 0, 3, 6, 9, 2, and the next kind starts at 5; all ten come up
            // before one repeats.
            index += 3;
        }
    }
    return out;
}

inline QList<Table> measured()
{
    // Six tables for each of nine kinds make 54. Another seed means other tables, so figures taken
    // before and after such a change cannot be compared.
    return tables(20261215u, 6);
}

inline QList<Table> tuning()
{
    // Must differ from the seed in `measured`, or both sets would hold the same tables.
    return tables(7u, 6);
}

} // namespace TableRecognitionSet
