/*
 * Draws the rows of the prompt template list and turns presses on their painted controls into
 * actions. partRect() alone decides where the controls lie: paint() draws at its rectangles, while
 * editorEvent() and helpEvent() test the mouse against them, so a change there moves the picture
 * and the reacting area together. The contents come from the model's roles; the switch is written
 * back with setData(), and edit and delete leave as signals with the template's id. The delegate
 * keeps no state between calls.
 */
#include "aisettings/PromptTemplateRowDelegate.h"

#include "aisettings/PromptTemplateListModel.h"
#include "appearance/SymbolIcon.h"
#include "appearance/SystemColor.h"
#include "settings/Localization.h"
#include "views/PreferenceNote.h"
#include "views/RoundedListBox.h"
#include "views/ToggleSwitch.h"
#include "views/WrappedText.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {
constexpr int padding = 8;      // above and below
constexpr int sidePadding = 2; // before the icon and after the last button
constexpr int iconColumn = 18;
constexpr int gap = 10;
constexpr QSize buttonSize(24, 22);
constexpr int glyphEdge = 14;
constexpr int captionPixelSize = 11;

// The name, the prompt and the separator share this left edge: 2 + 18 + 10 = 30 pixels into the
// row.
int textLeft(const QRect &row)
{
    return row.left() + sidePadding + iconColumn + gap;
}
} // namespace

PromptTemplateRowDelegate::PromptTemplateRowDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

// Lays the controls out from the trailing edge inwards. QRect::right() is left + width - 1, hence
// the + 1: in a row 400 wide starting at 0, the delete button covers 374 to 397 and leaves 2
// pixels free. The edit button then starts at 374 - 2 - 24 = 348, and the switch ends 10 pixels
// before that.
QRect PromptTemplateRowDelegate::partRect(const QRect &row, Part part)
{
    const int top = row.top() + padding;
    const QRect remove(QPoint(row.right() - sidePadding - buttonSize.width() + 1, top - 2), buttonSize);
    const QRect edit(QPoint(remove.left() - 2 - buttonSize.width(), top - 2), buttonSize);
    switch (part) {
    case Part::remove: return remove;
    case Part::edit: return edit;
    case Part::toggle:
        return QRect(QPoint(edit.left() - gap - ToggleSwitch::trackWidth, top), QSize(ToggleSwitch::trackWidth,
                                                                                    ToggleSwitch::trackHeight));
    }
    return {};
}

QSize PromptTemplateRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Without a width in the option, 300 stands in. The height must stay rowHeight for each row,
    // since PromptTemplatesSection multiplies it by the row count to size the list.
    return {option.rect.width() > 0 ? option.rect.width() : 300, rowHeight};
}

void PromptTemplateRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    // The view paints its rows with one painter, so the pen, brush, font and render hint set below
    // must be undone by restore() at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QPalette &colours = option.palette;
    const QRect row = option.rect;
    const qreal ratio = painter->device()->devicePixelRatioF();
    const bool focused = option.state.testFlag(QStyle::State_HasFocus);
    const QColor secondary = SystemColor::secondary(colours);

    if (focused) {
        // The row with the keyboard: tinted and ringed in the accent colour (the tint alone
        // hardly showed on the light window).
        painter->setPen(QPen(colours.color(QPalette::Active, QPalette::Highlight), 2));
        painter->setBrush(SystemColor::faded(colours.color(QPalette::Highlight), 0.10));
        // The 2 pixel pen reaches 1 pixel to either side of its path. In a row from 0 to 62 the
        // ring therefore spans 1 to 61 and stops just above the separator, which is drawn at 61.
        painter->drawRoundedRect(QRectF(row).adjusted(1, 2, -1, -2), 6, 6);
    }
    // The last row gets no separator, having no row below it.
    if (index.row() + 1 < index.model()->rowCount(index.parent()))
        painter->fillRect(QRect(textLeft(row), row.bottom(), row.right() - textLeft(row), 1),
                          RoundedListBox::separatorColour(colours));

    QFont title = option.font;
    title.setPixelSize(PreferenceNote::calloutPixelSize);
    QFont caption = option.font;
    caption.setPixelSize(captionPixelSize);
    const QFontMetrics titleMetrics(title);

    const int top = row.top() + padding;
    const QPixmap glyph = SymbolIcon::tinted(index.data(PromptTemplateListModel::IconRole).toString(), glyphEdge,
                                             secondary, ratio);
    // A symbol that gives no picture leaves its column blank; the text stays in place, as
    // textLeft() counts the column either way.
    if (!glyph.isNull())
        painter->drawPixmap(QPointF(row.left() + sidePadding + (iconColumn - glyphEdge) / 2.0,
                                    top + (titleMetrics.height() - glyphEdge) / 2.0),
                            glyph);

    const QRect toggle = partRect(row, Part::toggle);
    // In a very narrow row the switch reaches over the text's left edge and the difference turns
    // negative; the text then gets no width.
    const int width = qMax(0, toggle.left() - gap - textLeft(row));
    painter->setFont(title);
    painter->setPen(SystemColor::primary(colours));
    painter->drawText(QRect(textLeft(row), top, width, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, width));
    // The rectangle starts below the name yet is a whole row high, so it reaches past the row's
    // bottom; the limit of two lines is what keeps the prompt inside.
    WrappedText::draw(*painter, QRectF(textLeft(row), top + titleMetrics.height() + 2, width, rowHeight),
                      index.data(PromptTemplateListModel::PromptRole).toString(), caption, 2, secondary);

    ToggleSwitch::paint(*painter, QRectF(toggle), colours, index.data(PromptTemplateListModel::EnabledRole).toBool(),
                        option.state.testFlag(QStyle::State_Enabled), false);
    // Each 14 pixel picture is centred in its 24 by 22 button, 5 pixels in and 4 down.
    for (const auto &[part, symbol] : {std::pair{Part::edit, "pencil"}, std::pair{Part::remove, "trash"}}) {
        const QRect button = partRect(row, part);
        const QPixmap picture = SymbolIcon::tinted(QString::fromLatin1(symbol), glyphEdge, secondary, ratio);
        painter->drawPixmap(QPointF(button.left() + (button.width() - glyphEdge) / 2.0,
                                    button.top() + (button.height() - glyphEdge) / 2.0),
                            picture);
    }
    painter->restore();
}

bool PromptTemplateRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                            const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // False leaves the event to the view, here for other event types and below for other mouse
    // buttons.
    if (event->type() != QEvent::MouseButtonRelease && event->type() != QEvent::MouseButtonPress
        && event->type() != QEvent::MouseButtonDblClick)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const QPoint at = mouse->position().toPoint();
    // The three rectangles do not overlap, so at most one control takes the press.
    for (const Part part : {Part::toggle, Part::edit, Part::remove}) {
        if (!partRect(option.rect, part).contains(at))
            continue;
        // A control acts on its press; the second press of a quick pair arrives as a
        // double click and acts again, so two quick clicks on the switch turn it twice.
        // The release is taken without acting.
        if (event->type() == QEvent::MouseButtonRelease)
            return true;
        // The id is a copy, so it stays usable when a receiver's change reloads the model. It also
        // names the template whatever row it has moved to by then.
        const QString id = index.data(PromptTemplateListModel::IdRole).toString();
        switch (part) {
        case Part::toggle:
            // The value is read from the model at each press and inverted, so nothing about the
            // switch is remembered here.
            model->setData(index, !index.data(PromptTemplateListModel::EnabledRole).toBool(),
                           PromptTemplateListModel::EnabledRole);
            break;
        case Part::edit: Q_EMIT editRequested(id); break;
        case Part::remove: Q_EMIT deleteRequested(id); break;
        }
        return true;
    }
    // A press on the icon, the name or the prompt is not taken.
    return false;
}

// The controls are painted and not widgets, so their tips are shown by hand. Elsewhere on the row
// the base class shows the model's ToolTipRole, which is made from the prompt.
bool PromptTemplateRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                          const QModelIndex &index)
{
    if (event->type() == QEvent::ToolTip) {
        const struct {
            Part part;
            const char *text;
        } tips[] = {{Part::edit, "编辑"}, {Part::remove, "删除"}};
        for (const auto &tip : tips) {
            if (partRect(option.rect, tip.part).contains(event->pos())) {
                QToolTip::showText(event->globalPos(), Localization::text(tip.text), view);
                return true;
            }
        }
        if (partRect(option.rect, Part::toggle).contains(event->pos())) {
            QToolTip::showText(event->globalPos(),
                               Localization::text(index.data(PromptTemplateListModel::EnabledRole).toBool()
                                                      ? "已启用：出现在右键菜单中" : "已停用"),
                               view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
