#pragma once

// Tables drawn with QPainter, as people screenshot them, for the table recogniser's
// tests, its end-to-end test and its benchmark: a table's cells and how it is drawn, the
// picture, and what a perfect recogniser reads from it. Header-only, so that the tests,
// the e2e helper program and the benchmarks share it.

#include "tables/RecognizedTable.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <QTransform>

#include <algorithm>
#include <random>

struct TableDrawing {
    struct Cell {
        QString text; // "\n" between the lines of a cell of several lines
        int row = 0;
        int column = 0;
        int rowSpan = 1;
        int columnSpan = 1;
    };
    enum class Rules {
        grid,       // every cell framed; merged cells have no lines inside
        horizontal, // a rule above, below the header row and below the table
        none,       // no lines at all
    };
    enum class Align { left, centre, right };

    int rows = 0;
    int columns = 0;
    QList<Cell> cells;
    Rules rules = Rules::grid;
    QString family = QStringLiteral("Noto Sans CJK SC");
    int pixelSize = 16;
    bool boldHeader = false;
    int paddingX = 10;
    int paddingY = 6;
    int lineWidth = 1;
    int margin = 20;
    Align align = Align::left;
    QColor paper = Qt::white;
    QColor ink = QColor(0x20, 0x20, 0x20);
    QColor line = QColor(0x60, 0x60, 0x60);
    QColor headerFill; // none when invalid
    QColor headerInk;  // the header's letters; `ink` when invalid
    int headerRows = 1; // the rows drawn as the header (bold, filled)
    bool boldBody = false;
    QColor stripe;      // the fill of every other body row; none when invalid
    // A screen of this many device pixels per pixel: everything drawn that much larger,
    // as a HiDPI screenshot shows it.
    qreal scale = 1;
    // The finished picture magnified this many times, smoothly, as a zoomed screenshot or
    // a picture pasted at a larger size shows it.
    qreal zoom = 1;

    // A plain table from rows of texts, every cell one position.
    // A ruled table of Chinese, English and digits with a header over two rows and one
    // over two columns.
    static TableDrawing mergedHeader()
    {
        TableDrawing d;
        d.rows = 5;
        d.columns = 4;
        d.pixelSize = 18;
        d.cells = {{QStringLiteral("地区 Region"), 0, 0, 2, 1}, {QStringLiteral("2024 销售额"), 0, 1, 1, 2},
                   {QStringLiteral("备注"), 0, 3, 2, 1},        {QStringLiteral("上半年"), 1, 1},
                   {QStringLiteral("下半年"), 1, 2},            {QStringLiteral("华东"), 2, 0},
                   {QStringLiteral("1,280"), 2, 1},             {QStringLiteral("1,516"), 2, 2},
                   {QStringLiteral("Shanghai"), 2, 3},          {QStringLiteral("华南"), 3, 0},
                   {QStringLiteral("964"), 3, 1},               {QStringLiteral("1,027"), 3, 2},
                   {QStringLiteral("Guangzhou"), 3, 3},         {QStringLiteral("合计"), 4, 0},
                   {QStringLiteral("2,244"), 4, 1},             {QStringLiteral("2,543"), 4, 2},
                   {QStringLiteral("Total"), 4, 3}};
        return d;
    }

    // White bold letters on a blue header band over pale blue stripes, as web pages style
    // a table of figures.
    static TableDrawing blueHeader()
    {
        TableDrawing d = plain({{"Item", "Q1", "Q2", "Total"}, {"Revenue", "3,545,196", "6,741,488", "10,286,684"},
                                {"Marketing", "9,134,157", "6,692,712", "15,826,869"},
                                {"Tax", "5,509,160", "7,058,146", "12,567,306"}});
        d.headerFill = QColor(0x44, 0x72, 0xc4);
        d.headerInk = Qt::white;
        d.boldHeader = true;
        d.stripe = QColor(0xd9, 0xe2, 0xf3);
        d.line = QColor(0xb4, 0xc6, 0xe7);
        d.pixelSize = 16;
        d.paddingY = 8;
        return d;
    }
    // `picture` turned by `degrees`, as a photo or a careless scan takes it, on white.
    static QImage turned(const QImage &picture, qreal degrees)
    {
        const QImage rotated = picture.transformed(QTransform().rotate(degrees), Qt::SmoothTransformation)
                                   .convertToFormat(QImage::Format_ARGB32);
        QImage out(rotated.size(), QImage::Format_RGB32);
        out.fill(Qt::white);
        QPainter(&out).drawImage(0, 0, rotated);
        return out;
    }
    // `text` drawn black on white, centred in a grey picture of `size`.
    static QImage textOnWhite(const QString &text, const QString &family, int pixels, QSize size)
    {
        QImage image(size, QImage::Format_Grayscale8);
        image.fill(255);
        QPainter painter(&image);
        QFont font(family);
        font.setPixelSize(pixels);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(image.rect(), Qt::AlignCenter, text);
        return image;
    }

    static TableDrawing plain(const QList<QStringList> &texts, Rules rules = Rules::grid)
    {
        TableDrawing drawing;
        drawing.rules = rules;
        drawing.rows = int(texts.size());
        for (int r = 0; r < texts.size(); ++r) {
            drawing.columns = std::max(drawing.columns, int(texts[r].size()));
            for (int c = 0; c < texts[r].size(); ++c)
                drawing.cells.append({texts[r][c], r, c});
        }
        return drawing;
    }

    bool isHeader(int row) const { return row < headerRows; }

    QFont font(bool header) const
    {
        QFont f(family);
        f.setPixelSize(pixelSize);
        f.setBold(header ? boldHeader : boldBody);
        f.setHintingPreference(QFont::PreferFullHinting);
        return f;
    }

    struct Geometry {
        QList<int> x; // columns + 1 boundaries
        QList<int> y; // rows + 1 boundaries
        QSize size;
    };

    Geometry geometry() const
    {
        QList<int> widths(columns, 2 * paddingX + pixelSize);
        QList<int> heights(rows, 0);
        const auto measure = [&](const Cell &cell) {
            const QFontMetrics metrics(font(isHeader(cell.row)));
            int width = 0;
            const QStringList lines = cell.text.split(u'\n');
            for (const QString &line : lines)
                width = std::max(width, metrics.horizontalAdvance(line));
            return QSize(width + 2 * paddingX, int(lines.size()) * metrics.lineSpacing() + 2 * paddingY);
        };
        for (const Cell &cell : cells) {
            const QSize need = measure(cell);
            if (cell.columnSpan == 1)
                widths[cell.column] = std::max(widths[cell.column], need.width());
            if (cell.rowSpan == 1)
                heights[cell.row] = std::max(heights[cell.row], need.height());
        }
        for (int &h : heights)
            h = std::max(h, QFontMetrics(font(false)).lineSpacing() + 2 * paddingY);
        // Spanning cells widen their columns evenly where they need more room.
        for (const Cell &cell : cells) {
            const QSize need = measure(cell);
            int have = 0;
            for (int c = cell.column; c < cell.column + cell.columnSpan; ++c)
                have += widths[c];
            for (int c = cell.column; have < need.width() && c < cell.column + cell.columnSpan; ++c) {
                const int more = (need.width() - have + cell.columnSpan - 1) / cell.columnSpan;
                widths[c] += more;
                have += more;
            }
        }
        Geometry g;
        g.x.append(margin);
        for (int w : widths)
            g.x.append(g.x.last() + w);
        g.y.append(margin);
        for (int h : heights)
            g.y.append(g.y.last() + h);
        g.size = QSize(g.x.last() + margin, g.y.last() + margin);
        return g;
    }

    QImage draw() const
    {
        const Geometry g = geometry();
        QImage image((QSizeF(g.size) * scale).toSize(), QImage::Format_RGB32);
        image.fill(paper);
        QPainter painter(&image);
        painter.scale(scale, scale);
        painter.setRenderHint(QPainter::TextAntialiasing);
        if (headerFill.isValid()) {
            const int last = std::min(headerRows, rows);
            painter.fillRect(QRect(QPoint(g.x.first(), g.y[0]), QPoint(g.x.last() - 1, g.y[last] - 1)), headerFill);
        }
        if (stripe.isValid()) {
            for (int r = headerRows + 1; r < rows; r += 2)
                painter.fillRect(QRect(QPoint(g.x.first(), g.y[r]), QPoint(g.x.last() - 1, g.y[r + 1] - 1)), stripe);
        }
        for (const Cell &cell : cells) {
            const QRect box(QPoint(g.x[cell.column], g.y[cell.row]),
                            QPoint(g.x[cell.column + cell.columnSpan] - 1, g.y[cell.row + cell.rowSpan] - 1));
            painter.setFont(font(isHeader(cell.row)));
            painter.setPen(isHeader(cell.row) && headerInk.isValid() ? headerInk : ink);
            const int horizontal = align == Align::left ? Qt::AlignLeft : align == Align::right ? Qt::AlignRight
                                                                                                 : Qt::AlignHCenter;
            // Spanning header cells are centred, as people draw them.
            const int flags = Qt::AlignVCenter | (cell.columnSpan > 1 ? int(Qt::AlignHCenter) : horizontal);
            painter.drawText(box.adjusted(paddingX, paddingY, -paddingX, -paddingY), flags, cell.text);
        }
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(line, lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        const auto horizontalLine = [&](int y) { painter.drawLine(g.x.first(), y, g.x.last(), y); };
        switch (rules) {
        case Rules::grid: {
            // Every cell framed, the positions no cell covers too.
            QList<QList<bool>> covered(rows, QList<bool>(columns, false));
            for (const Cell &cell : cells) {
                painter.drawRect(QRect(QPoint(g.x[cell.column], g.y[cell.row]),
                                       QPoint(g.x[cell.column + cell.columnSpan], g.y[cell.row + cell.rowSpan])));
                for (int r = cell.row; r < cell.row + cell.rowSpan; ++r)
                    for (int c = cell.column; c < cell.column + cell.columnSpan; ++c)
                        covered[r][c] = true;
            }
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c)
                    if (!covered[r][c])
                        painter.drawRect(QRect(QPoint(g.x[c], g.y[r]), QPoint(g.x[c + 1], g.y[r + 1])));
            break;
        }
        case Rules::horizontal:
            horizontalLine(g.y.first());
            horizontalLine(g.y[std::min(headerRows, rows)]);
            horizontalLine(g.y.last());
            break;
        case Rules::none:
            break;
        }
        painter.end();
        if (zoom != 1)
            return image.scaled((QSizeF(image.size()) * zoom).toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return image;
    }

    // What a perfect recogniser reads: one cell per drawn cell, the positions no cell
    // covers as empty cells (a ruled table shows them framed).
    RecognizedTable expected() const
    {
        RecognizedTable table;
        QList<QList<bool>> covered(rows, QList<bool>(columns, false));
        for (const Cell &cell : cells) {
            table.cells.append({cell.text, {cell.row, cell.row + cell.rowSpan - 1},
                                {cell.column, cell.column + cell.columnSpan - 1}});
            for (int r = cell.row; r < cell.row + cell.rowSpan; ++r)
                for (int c = cell.column; c < cell.column + cell.columnSpan; ++c)
                    covered[r][c] = true;
        }
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                if (!covered[r][c])
                    table.cells.append({QString(), {r, r}, {c, c}});
        std::sort(table.cells.begin(), table.cells.end(), [](const RecognizedCell &a, const RecognizedCell &b) {
            return std::pair(a.rows.lower, a.columns.lower) < std::pair(b.rows.lower, b.columns.lower);
        });
        return table;
    }

    // ---- tables of every kind, for the accuracy figure

    static QStringList families()
    {
        return {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC"), QStringLiteral("DejaVu Sans"),
                QStringLiteral("DejaVu Serif"), QStringLiteral("Noto Sans Mono CJK SC")};
    }

    // A text of the kind table cells hold: Chinese, English, both, numbers, money,
    // percentages, dates, codes.
    static QString cellText(std::mt19937 &rng, int column)
    {
        static const QStringList chinese = {
            QStringLiteral("北京"), QStringLiteral("上海分公司"), QStringLiteral("销售额"), QStringLiteral("已完成"),
            QStringLiteral("进行中"), QStringLiteral("华东区"), QStringLiteral("产品经理"), QStringLiteral("苹果"),
            QStringLiteral("财务部"), QStringLiteral("第一季度"), QStringLiteral("研发中心"), QStringLiteral("合计"),
            QStringLiteral("广州"), QStringLiteral("深圳"), QStringLiteral("市场推广"), QStringLiteral("客户服务"),
            QStringLiteral("张伟"), QStringLiteral("王芳"), QStringLiteral("李娜"), QStringLiteral("刘洋"),
            QStringLiteral("年度预算"), QStringLiteral("库存数量"), QStringLiteral("正常"), QStringLiteral("待审核")};
        static const QStringList english = {
            QStringLiteral("Revenue"), QStringLiteral("Beijing"), QStringLiteral("Total"), QStringLiteral("Marketing"),
            QStringLiteral("Product A"), QStringLiteral("Q3 Report"), QStringLiteral("Shanghai"), QStringLiteral("Status"),
            QStringLiteral("Sales Team"), QStringLiteral("Approved"), QStringLiteral("Pending"), QStringLiteral("Apple"),
            QStringLiteral("Budget"), QStringLiteral("North Region"), QStringLiteral("Owner"), QStringLiteral("Notes")};
        const auto pick = [&](const QStringList &list) { return list[int(rng() % list.size())]; };
        const auto number = [&](int lo, int hi) { return lo + int(rng() % unsigned(hi - lo + 1)); };
        switch ((rng() + unsigned(column)) % 9) {
        case 0:
        case 1: return pick(chinese);
        case 2: return pick(english);
        case 3: return pick(english) + u' ' + pick(chinese);
        case 4: return QString::number(number(1, 99999));
        case 5: return QStringLiteral("%1.%2").arg(number(0, 9999)).arg(number(0, 99), 2, 10, QLatin1Char('0'));
        case 6: return QStringLiteral("%1%").arg(number(1, 100));
        case 7: return QStringLiteral("2024-%1-%2").arg(number(1, 12), 2, 10, QLatin1Char('0')).arg(number(1, 28), 2, 10, QLatin1Char('0'));
        default: return QStringLiteral("¥%1,%2").arg(number(1, 999)).arg(number(0, 999), 3, 10, QLatin1Char('0'));
        }
    }

    // One table of `rules` with the look chosen by `rng`: font, size, padding, colours,
    // 3 to 10 rows and 2 to 6 columns, and now and then a header over two columns.
    static TableDrawing random(std::mt19937 &rng, Rules rules)
    {
        TableDrawing d;
        d.rules = rules;
        const QStringList fonts = families();
        d.family = fonts[int(rng() % fonts.size())];
        d.pixelSize = 13 + int(rng() % 12);
        d.boldHeader = rng() % 2 == 0;
        d.paddingX = 8 + int(rng() % 10);
        d.paddingY = 4 + int(rng() % 8);
        if (rules != Rules::grid) {
            // Without lines, columns stand apart by their gaps; merged cells could not be
            // told from empty ones, so there are none.
            d.paddingX += 8;
        }
        d.lineWidth = rng() % 4 == 0 ? 2 : 1;
        d.align = static_cast<Align>(rng() % 3);
        const QList<QColor> lines = {QColor(0x40, 0x40, 0x40), QColor(0xbb, 0xbb, 0xbb), QColor(0x33, 0x66, 0x99),
                                     QColor(0x00, 0x00, 0x00)};
        d.line = lines[int(rng() % lines.size())];
        if (rng() % 3 == 0)
            d.headerFill = rng() % 2 == 0 ? QColor(0xee, 0xf3, 0xf3) : QColor(0xdd, 0xe6, 0xf0);
        d.rows = 3 + int(rng() % 8);
        d.columns = 2 + int(rng() % 5);
        int firstBody = 1;
        if (rules == Rules::grid && d.columns >= 3 && rng() % 3 == 0) {
            // A merged header over the last two columns, their names below it.
            d.cells.append({cellText(rng, 0), 0, 0, 2, 1});
            for (int c = 1; c < d.columns - 2; ++c)
                d.cells.append({cellText(rng, c), 0, c, 2, 1});
            d.cells.append({cellText(rng, d.columns - 2), 0, d.columns - 2, 1, 2});
            d.cells.append({cellText(rng, d.columns - 2), 1, d.columns - 2});
            d.cells.append({cellText(rng, d.columns - 1), 1, d.columns - 1});
            firstBody = 2;
            d.rows = std::max(d.rows, 4);
        } else {
            for (int c = 0; c < d.columns; ++c)
                d.cells.append({cellText(rng, c), 0, c});
        }
        for (int r = firstBody; r < d.rows; ++r)
            for (int c = 0; c < d.columns; ++c)
                d.cells.append({cellText(rng, c), r, c});
        return d;
    }
};
