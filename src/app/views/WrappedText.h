#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

// Text painted into a box the way a card shows it: wrapped at word boundaries, or
// anywhere for scripts without spaces (Chinese), at most a number of lines, the last
// line ending in "…" when more would follow. Line feeds start new lines.
class WrappedText {
public:
    // Paints and returns the height used.
    static qreal draw(QPainter &painter, const QRectF &box, const QString &text, const QFont &font,
                      int maximumLines, const QColor &colour);
    // The lines the text takes in a box `width` wide (the last one elided).
    static QStringList lines(const QString &text, const QFont &font, qreal width, int maximumLines);
};
