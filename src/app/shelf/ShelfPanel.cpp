/*
 * Paints the shelf's window background as one shape with square upper and rounded lower corners.
 * The translucency chosen at construction selects between two ways of getting those corners:
 * transparent pixels around a see-through sheet, or a window mask renewed on every resize.
 */
#include "shelf/ShelfPanel.h"

#include "appearance/SystemColor.h"
#include "platform/FloatingPanel.h"
#include "settings/Localization.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>

namespace {
constexpr qreal cornerRadius = 16;

QPainterPath panelShape(const QRectF &rect)
{
    // Square at the top edge of the screen, rounded below.
    QPainterPath rounded;
    // The strip added below is 32 high and covers the upper rounded corners. The lower ones begin
    // 16 above the bottom, so the panel must be at least 48 high for them to stay untouched.
    rounded.addRoundedRect(rect, cornerRadius, cornerRadius);
    QPainterPath top;
    top.addRect(QRectF(rect.left(), rect.top(), rect.width(), cornerRadius * 2));
    return rounded.united(top);
}
} // namespace

ShelfPanel::ShelfPanel(bool translucent, QWidget *parent)
    : QWidget(parent)
    , m_translucent(translucent)
{
    FloatingPanel::configure(this, true);
    setObjectName(QStringLiteral("shelfPanel"));
    setWindowTitle(Localization::text("晾衣架") + QStringLiteral(" · Vastel"));
    if (m_translucent)
        setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

void ShelfPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Without a compositor transparent pixels come out black: cut the corners instead.
    if (!m_translucent)
        setMask(QRegion(panelShape(QRectF(rect())).toFillPolygon().toPolygon()));
}

void ShelfPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = panelShape(QRectF(rect()));
    if (m_translucent) {
        // Source mode overwrites what is there; blending a transparent colour over it would change
        // nothing. Normal blending has to be back before the sheet is drawn.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        QColor sheet = palette().color(QPalette::Window);
        sheet.setAlphaF(0.86f);
        painter.fillPath(shape, sheet);
    } else {
        painter.fillPath(shape, palette().color(QPalette::Window));
    }
    painter.setPen(QPen(SystemColor::faded(SystemColor::primary(palette()), 0.1), 1));
    painter.drawPath(shape.translated(0.5, -0.5));
}
