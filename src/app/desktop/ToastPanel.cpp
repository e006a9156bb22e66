/*
 * Breaks a message into lines once, sizes the panel from them and paints the stored lines beside
 * an icon. The insets, spacing and icon size enter layoutText(), sizeHint() and paintEvent()
 * alike, so a change to one of these sums must be made in the others or the text no longer fits
 * its box. The message and look are fixed at construction; a new message needs a new panel.
 */
#include "desktop/ToastPanel.h"

#include "platform/FloatingPanel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace {
const QColor successTint(0x30, 0xb0, 0xc7); // teal
const QColor errorTint(0xff, 0x95, 0x00);   // orange
} // namespace

ToastPanel::ToastPanel(const QString &message, bool error, bool translucent, QWidget *parent)
    : QWidget(parent)
    , m_message(message)
    , m_error(error)
{
    FloatingPanel::configure(this, false);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setAccessibleName(message);
    m_textFont = font();
    m_textFont.setPixelSize(13);
    m_textFont.setWeight(QFont::Medium);
    // Needs the finished font, which it measures with, and must come before sizeHint(), which
    // reads the lines and width it stores.
    layoutText();
    resize(sizeHint());
    // Without translucency the corners outside the box would be painted opaque, so the window is
    // cut to the rounded box. The mask is made once for the size just set.
    if (!translucent) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(boxRect()), cornerRadius, cornerRadius);
        setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }
}

// Follows the widget's own font rather than m_textFont, so the icon can grow with it while the
// text stays at 13 pixels.
int ToastPanel::iconSize() const
{
    return QFontMetrics(font()).height();
}

namespace {

// The message with every line end as the separator the text layout breaks at: it takes a
// line feed for a character of the line, and the painter, given such a line, started a
// second line inside the first one's box, out of sight ("https://…" lost its start).
QString withLineSeparators(QString message)
{
    // Replaced first, so that the pair gives one break; the loop below would make two of it.
    message.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    for (const QChar end : {QChar(u'\n'), QChar(u'\r'), QChar(QChar::ParagraphSeparator)})
        message.replace(end, QChar::LineSeparator);
    return message;
}

} // namespace

void ToastPanel::layoutText()
{
    const QFontMetrics metrics(m_textFont);
    const int available = maximumBoxWidth - 2 * horizontalInset - iconSize() - spacing;
    m_lines.clear();
    m_textWidth = 0;

    const QString text = withLineSeparators(m_message);
    QTextLayout layout(text, m_textFont);
    QTextOption option;
    // Breaks inside a word when it must, so that a long link without spaces stays within the
    // width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<QPair<int, int>> spans;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(available);
        spans.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();

    for (qsizetype i = 0; i < spans.size() && i < maximumLines; ++i) {
        QString shown = text.mid(spans[i].first, spans[i].second);
        // The last line allowed takes all the text that is left, not just its own span, so the
        // ellipsis shows that more follows. With a limit of 3 and five spans, the third line
        // starts at span 3 and is elided from there, its breaks turned into spaces.
        if (i == maximumLines - 1 && spans.size() > maximumLines) {
            QString rest = text.mid(spans[i].first);
            rest.replace(QChar::LineSeparator, u' ');
            shown = metrics.elidedText(rest.simplified(), Qt::ElideRight, available);
        }
        // A span counts the separator that ended it, which is neither to be measured nor drawn.
        while (shown.endsWith(QChar::LineSeparator))
            shown.chop(1);
        m_lines.append(shown);
        // The widest line sets the box's width. The cap matters for spaces at a line's end, which
        // the layout lets hang over but the metrics count.
        m_textWidth = qMax(m_textWidth, qMin(available, metrics.horizontalAdvance(shown)));
    }
}

QSize ToastPanel::sizeHint() const
{
    const QFontMetrics metrics(m_textFont);
    // At least one line high, even when no line was stored.
    const int textHeight = qMax(1, int(m_lines.size())) * metrics.lineSpacing();
    const int width = 2 * horizontalInset + iconSize() + spacing + m_textWidth;
    const int height = 2 * verticalInset + qMax(iconSize(), textHeight);
    return {width + 2 * margin, height + 2 * margin};
}

QRect ToastPanel::boxRect() const
{
    return rect().adjusted(margin, margin, -margin, -margin);
}

void ToastPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRect box = boxRect();
    QPainterPath shape;
    // Half a pixel inwards, so that the one-pixel outline falls on whole pixels instead of
    // blurring over two.
    shape.addRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    QColor fill = palette().color(QPalette::Window);
    fill.setAlpha(236);
    painter.fillPath(shape, fill);
    QColor outline = palette().color(QPalette::WindowText);
    outline.setAlpha(28);
    painter.setPen(QPen(outline, 1));
    painter.drawPath(shape);

    const QFontMetrics metrics(m_textFont);
    const int textHeight = int(m_lines.size()) * metrics.lineSpacing();
    // The same maximum as in sizeHint(); the lower of icon and text is centred against it. With 48
    // of text and an icon of 18, the icon starts 15 below the top.
    const int contentHeight = qMax(iconSize(), textHeight);
    const int top = box.top() + verticalInset;

    // The icon: a filled circle with a check mark or an exclamation mark cut out.
    const int size = iconSize();
    const QRectF icon(box.left() + horizontalInset, top + (contentHeight - size) / 2.0, size, size);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_error ? errorTint : successTint);
    painter.drawEllipse(icon.adjusted(1, 1, -1, -1));
    QPen mark(Qt::white, qMax(1.6, size / 9.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(mark);
    painter.setBrush(Qt::NoBrush);
    const QPointF c = icon.center();
    // The marks are drawn on a grid of 16 units: an icon of 24 pixels makes a unit 1.5.
    const qreal u = size / 16.0;
    if (m_error) {
        painter.drawLine(QPointF(c.x(), c.y() - 4 * u), QPointF(c.x(), c.y() + 1 * u));
        // The round cap turns the point into a dot as wide as the pen.
        painter.drawPoint(QPointF(c.x(), c.y() + 4 * u));
    } else {
        QPainterPath check;
        check.moveTo(c.x() - 3.8 * u, c.y() + 0.2 * u);
        check.lineTo(c.x() - 1.0 * u, c.y() + 3.0 * u);
        check.lineTo(c.x() + 4.0 * u, c.y() - 2.8 * u);
        painter.drawPath(check);
    }

    painter.setFont(m_textFont);
    painter.setPen(palette().color(QPalette::WindowText));
    // Each line from its baseline, unclipped: a box one line high cut off what hangs
    // below the descent in some fonts, an underscore ("n06_income.xlsx" read
    // "n06 income.xlsx").
    int y = top + (contentHeight - textHeight) / 2;
    const int x = int(icon.right()) + spacing;
    for (const QString &line : m_lines) {
        // Half the leading goes above the text: with leading 2 and ascent 12 the baseline lies 13
        // below y.
        painter.drawText(QPointF(x, y + metrics.leading() / 2.0 + metrics.ascent()), line);
        y += metrics.lineSpacing();
    }
}
