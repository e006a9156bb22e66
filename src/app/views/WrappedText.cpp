/*
 * Breaks a text into at most a given number of lines with QTextLayout and paints them one below
 * the other. draw() works out how many lines the box has room for and leaves the breaking to
 * lines(), which remembers its results by font, width, line limit and text.
 */
#include "views/WrappedText.h"

#include <QCache>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

QStringList WrappedText::lines(const QString &text, const QFont &font, qreal width, int maximumLines)
{
    QStringList result;
    if (width <= 0 || maximumLines <= 0)
        return result;
    // Cards are painted again and again with the same text: shape each text once.
    static QCache<QString, QStringList> laidOut(512);
    // The key and the layout cut the text at the same 4000 characters; if the layout saw more than
    // the key, different texts could share one entry.
    const QString key = font.key() + QLatin1Char('|') + QString::number(width) + QLatin1Char('|')
                        + QString::number(maximumLines) + QLatin1Char('|') + text.left(4000);
    if (const QStringList *known = laidOut.object(key))
        return *known;
    const QFontMetricsF metrics(font);
    // Very long clips: only the start can show.
    const QString shown = text.left(4000);
    QString display = shown;
    display.replace(QLatin1Char('\t'), QLatin1Char(' '));
    // QTextLayout breaks at a line separator, not at a line feed. Each replacement is one
    // character for one, so positions stay valid.
    display.replace(QLatin1Char('\n'), QChar::LineSeparator);
    display.replace(QLatin1Char('\r'), QChar::LineSeparator);
    QTextLayout layout(display, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (result.size() < maximumLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width decides how much text the line takes, so it must be set before textLength() is
        // read.
        line.setLineWidth(width);
        QString part = display.mid(line.textStart(), line.textLength());
        part.remove(QChar::LineSeparator);
        if (result.size() == maximumLines - 1) {
            // The last line that fits takes the rest, cut with an ellipsis.
            const bool more = line.textStart() + line.textLength() < display.size();
            if (more) {
                // Later lines are joined with spaces, as the elided text has to stay on a single
                // line.
                QString rest = display.mid(line.textStart());
                rest.replace(QChar::LineSeparator, QLatin1Char(' '));
                part = metrics.elidedText(rest, Qt::ElideRight, width);
                // The rest may fit whole when only a line feed had moved it down; dots are added
                // then to show that the text goes on.
                if (!part.endsWith(QChar(0x2026)))
                    part = metrics.elidedText(part + QStringLiteral("……"), Qt::ElideRight, width);
            }
        }
        result.append(part.trimmed().isEmpty() ? QString() : part.trimmed());
    }
    layout.endLayout();
    while (!result.isEmpty() && result.last().isEmpty())
        result.removeLast();
    // The cache takes ownership of the list, so a separate copy is handed over.
    laidOut.insert(key, new QStringList(result));
    return result;
}

qreal WrappedText::draw(QPainter &painter, const QRectF &box, const QString &text, const QFont &font,
                        int maximumLines, const QColor &colour)
{
    const QFontMetricsF metrics(font);
    // A box lower than one line still gets one; a height of 50 at a spacing of 16 gives three.
    const int fitting = std::max(1, int(box.height() / metrics.lineSpacing()));
    const QStringList shown = lines(text, font, box.width(), std::min(maximumLines, fitting));
    painter.save();
    painter.setFont(font);
    painter.setPen(colour);
    qreal y = box.top();
    for (const QString &line : shown) {
        painter.drawText(QRectF(box.left(), y, box.width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += metrics.lineSpacing();
    }
    painter.restore();
    return y - box.top();
}
