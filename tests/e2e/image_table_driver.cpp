// Draws the tables of the image-table end-to-end tests.
//
//   image_table_driver draw KIND OUT.png   draws a table ("ruled": a grid with headers over
//                                          two rows and two columns, Chinese, English and
//                                          digits; "borderless": no lines) and prints what
//                                          a reader must find in it:
//                                          {"rows": [[...]], "merges": [...]}
//                                          ("long": 100 rows of 6 cells, read for seconds;
//                                          "bold": a bold header; "4x": a screenshot of a
//                                          screen of four device pixels per pixel)
#include "TableImages.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <random>

namespace {

TableDrawing drawing(const QString &kind)
{
    if (kind == QLatin1String("long")) {
        // Long enough to read that its progress shows and can be cancelled.
        std::mt19937 rng(100);
        TableDrawing d;
        d.rows = 100;
        d.columns = 6;
        for (int r = 0; r < d.rows; ++r)
            for (int c = 0; c < d.columns; ++c)
                d.cells.append({TableDrawing::cellText(rng, c), r, c});
        return d;
    }
    if (kind == QLatin1String("borderless")) {
        TableDrawing d = TableDrawing::plain({{"产品 Product", "数量", "单价"}, {"苹果 Apple", "12", "3.50"},
                                              {"北京 Beijing", "7", "2.00"}, {"合计 Total", "19", "5.50"}},
                                             TableDrawing::Rules::none);
        d.paddingX = 18;
        d.pixelSize = 18;
        return d;
    }
    if (kind == QLatin1String("bold")) {
        TableDrawing d = TableDrawing::plain({{"姓名", "部门", "Name", "金额"}, {"王敏", "财务", "Wang", "2,400"},
                                              {"刘强", "技术", "Liu", "3,150"}, {"陈红", "市场", "Chen", "1,875"}});
        d.boldHeader = true;
        d.pixelSize = 16;
        return d;
    }
    if (kind == QLatin1String("4x")) {
        TableDrawing d = TableDrawing::mergedHeader();
        d.pixelSize = 14;
        d.scale = 4;
        d.line = QColor(0xbb, 0xbb, 0xbb);
        return d;
    }
    TableDrawing d = TableDrawing::mergedHeader();
    d.headerFill = QColor(0xee, 0xf3, 0xf3);
    d.boldHeader = true;
    return d;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 4 || args[1] != QLatin1String("draw")) {
        std::fprintf(stderr, "usage: image_table_driver draw ruled|borderless|long|bold|4x OUT.png\n");
        return 2;
    }
    const TableDrawing d = drawing(args[2]);
    if (!d.draw().save(args[3], "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args[3]));
        return 1;
    }
    const RecognizedTable::Worksheet sheet = d.expected().worksheet().value();
    QJsonArray rows;
    for (const QStringList &row : sheet.rows)
        rows.append(QJsonArray::fromStringList(row));
    const QJsonObject printed{{QStringLiteral("rows"), rows},
                              {QStringLiteral("merges"), QJsonArray::fromStringList(sheet.merges)}};
    std::printf("%s\n", QJsonDocument(printed).toJson(QJsonDocument::Compact).constData());
    return 0;
}
