#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>

#include <opencv2/core.hpp>

#include <algorithm>
#include <cstring>

// `text` drawn as a cell of a screenshot holds it: dark gray on white at `pixels`, with the
// margin a cell's ink is cut out with (one line, as the line network reads it).
inline cv::Mat screenLine(const QString &text, int pixels, const QString &family = QStringLiteral("Noto Sans CJK SC"))
{
    QFont font(family);
    font.setPixelSize(pixels);
    const QFontMetrics metrics(font);
    const int margin = std::max(2, pixels / 4);
    QImage image(metrics.horizontalAdvance(text) + 2 * margin, metrics.height() + 2 * margin, QImage::Format_Grayscale8);
    image.fill(255);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(QColor(0x20, 0x20, 0x20));
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    painter.end();
    cv::Mat line(image.height(), image.width(), CV_8U);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(line.ptr(y), image.constScanLine(y), size_t(image.width()));
    return line;
}
