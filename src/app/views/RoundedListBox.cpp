/*
 * Paints a rounded panel behind a gapless column of rows and supplies the thin lines between them.
 * Owners fill the column through rows(), and addDivider() appends to that same column, so the
 * order of these calls is the order on screen. Dividers and the outline share separatorColour(),
 * worked out from the palette at paint time, so a changed palette shows at the next repaint.
 */
#include "views/RoundedListBox.h"

#include "appearance/SystemColor.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
// One device-independent pixel of separator colour across its width.
class DividerLine final : public QWidget {
public:
    explicit DividerLine(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), RoundedListBox::separatorColour(palette()));
    }
};
} // namespace

RoundedListBox::RoundedListBox(int cornerRadius, bool outlined, QWidget *parent)
    : QFrame(parent)
    , m_radius(cornerRadius)
    , m_outlined(outlined)
{
    // Inside a PreferenceRow, only items that trade height for width get the column's
    // whole width; a list is as wide as its column.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_rows = new QVBoxLayout(this);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
}

void RoundedListBox::addDivider(int leadingInset, int trailingInset)
{
    // The indents are the margins of the holder's layout; the holder itself spans the row.
    auto *holder = new QWidget(this);
    auto *line = new QHBoxLayout(holder);
    line->setContentsMargins(leadingInset, 0, trailingInset, 0);
    line->addWidget(new DividerLine(holder));
    holder->setObjectName(QStringLiteral("divider"));
    m_rows->addWidget(holder);
}

QColor RoundedListBox::separatorColour(const QPalette &palette)
{
    return SystemColor::faded(SystemColor::primary(palette), SystemColor::isDark(palette) ? 0.16 : 0.11);
}

void RoundedListBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, the one-pixel pen centred on the path fills whole pixels: a 100-wide panel
    // has its path from 0.5 to 99.5 and its stroke from 0 to 100.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, m_radius, m_radius);
    painter.fillPath(shape, palette().color(QPalette::Base));
    if (m_outlined) {
        painter.setPen(QPen(separatorColour(palette()), 1));
        painter.drawPath(shape);
    }
}
