// Draws the tables of the image-table end-to-end tests.
//
//   image_table_driver draw KIND OUT.png   draws a table ("ruled": a grid with headers over
//                                          two rows and two columns, Chinese, English and
//                                          digits; "borderless": no lines) and prints what
//                                          a reader must find in it:
//                                          {"rows": [[...]], "merges": [...]}
//                                          ("long": 100 rows of 6 cells, read for seconds;
//                                          "bold": a bold header; "4x": a screenshot of a
//                                          screen of four device pixels per pixel;
//                                          "blue-header": white bold letters on a blue
//                                          band; "stripes": stripes without lines;
//                                          "tilted": the blue-header table turned 1.5°)
//   image_table_driver png IN OUT.png      writes a picture (a JPEG photo) as PNG, the
//                                          form the clipboard offers pictures in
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
    if (kind == QLatin1String("blue-header") || kind == QLatin1String("tilted"))
        return TableDrawing::blueHeader();
    if (kind == QLatin1String("stripes")) {
        // Stripes without any line, dates, order numbers and yuan amounts.
        TableDrawing d = TableDrawing::plain({{"订单号", "下单日期", "金额", "状态"}, {"SO-43073", "2025-05-16", "¥25,954.02", "已取消"},
                                              {"SO-63775", "2025-10-27", "¥3,112.99", "待付款"},
                                              {"SO-11385", "2025-09-28", "¥23,115.47", "配送中"},
                                              {"SO-51104", "2025-02-11", "¥8,406.50", "已完成"}},
                                             TableDrawing::Rules::none);
        d.stripe = QColor(0xf2, 0xf2, 0xf2);
        d.boldHeader = true;
        d.pixelSize = 16;
        d.paddingX = 16;
        d.paddingY = 8;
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
    if (args.size() == 4 && args[1] == QLatin1String("png")) {
        const QImage photo(args[2]);
        return !photo.isNull() && photo.save(args[3], "PNG") ? 0 : 1;
    }
    if (args.size() < 4 || args[1] != QLatin1String("draw")) {
        std::fprintf(stderr, "usage: image_table_driver draw ruled|borderless|long|bold|4x|blue-header|stripes|tilted OUT.png\n");
        return 2;
    }
    const TableDrawing d = drawing(args[2]);
    QImage picture = d.draw();
    if (args[2] == QLatin1String("tilted"))
        picture = TableDrawing::turned(picture, 1.5);
    if (!picture.save(args[3], "PNG")) {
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
