/*
 * Turns a clip's position on the shelf into a key hint and paints it as a small rounded label. The
 * texts, the size and the painting all depend on digit(), so a position outside 0 to 9 gives empty
 * results and draws nothing. Measuring and drawing share badgeFont(), which keeps the box fitted
 * to its text.
 */
#include "shelfcards/ShelfCopyShortcutBadge.h"

#include "appearance/SystemColor.h"
#include "settings/Localization.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {
QFont badgeFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(10);
    font.setWeight(QFont::DemiBold);
    return font;
}
} // namespace

std::optional<int> ShelfCopyShortcutBadge::digit(int index)
{
    if (index < 0 || index > 9)
        return std::nullopt;
    // Index 0 gives key 1 and index 8 gives key 9; index 9 wraps to 0, the key after 9 on the
    // keyboard.
    return index == 9 ? 0 : index + 1;
}

QString ShelfCopyShortcutBadge::text(int index)
{
    const std::optional<int> key = digit(index);
    return key ? QStringLiteral("Ctrl+%1").arg(*key) : QString();
}

QString ShelfCopyShortcutBadge::accessibleText(int index)
{
    const std::optional<int> key = digit(index);
    return key ? Localization::format("按 Ctrl+%@ 复制，再按 Ctrl+V 粘贴", QString::number(*key)) : QString();
}

QSizeF ShelfCopyShortcutBadge::size(int index)
{
    if (!digit(index))
        return {};
    const QFontMetricsF metrics(badgeFont());
    // The text is centred later, so this leaves 5 pixels at each side and 2 above and below.
    return {metrics.horizontalAdvance(text(index)) + 10, metrics.height() + 4};
}

void ShelfCopyShortcutBadge::paint(QPainter &painter, const QPointF &topLeft, int index, const QPalette &palette)
{
    const QSizeF badge = size(index);
    if (badge.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(topLeft, badge);
    QPainterPath shape;
    shape.addRoundedRect(box, 4, 4);
    painter.fillPath(shape, SystemColor::material(palette));
    painter.setFont(badgeFont());
    painter.setPen(SystemColor::secondary(palette));
    painter.drawText(box, Qt::AlignCenter, text(index));
    painter.restore();
}
