/*
 * Lays the model's clips out as a row of cards, paints them through ClipCardPainter and turns
 * pointer events into hovering, clicks, drags and sideways scrolling. Places are computed from the
 * row number, the viewport's width and the scroll bar, so painting, hit testing and scrolling
 * agree without a stored layout. Hovering is kept by clip id: setHovered starts a timer, and
 * animate() moves each card's progress, which look() hands to the painter and to the hit test
 * alike. A press is held in m_click until a release makes it a click or enough movement makes it a
 * drag.
 */
#include "shelfcards/ClotheslineStrip.h"

#include "appearance/SoftShadow.h"
#include "clothesline/ClotheslinePeg.h"
#include "settings/Localization.h"
#include "shelfcards/ClipDragPayload.h"
#include "shelfcards/ClipThumbnailCache.h"
#include "shelfcards/ShelfCopyShortcutBadge.h"
#include "shelfcards/ShelfItemsModel.h"
#include "store/AppPreferences.h"
#include "shelfcards/ShelfFilter.h"
#include "store/ClipboardStore.h"
#include "store/ClipboardWriter.h"
#include "views/FavoriteStarButton.h"

#include <QContextMenuEvent>
#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

Q_LOGGING_CATEGORY(lcShelfDrag, "app.vastel.clipboard.shelf.drag")

namespace {
using Part = ClipCardPainter::Part;
// The card hover look takes this long to come or go (milliseconds).
constexpr qreal hoverDuration = 220;
// Room around a card for its shadow.
constexpr int shadowRoom = 24;

// The macro only marks the text for the translation tools; it is translated when the tooltip is
// asked for.
const char *const textCardHelp = QT_TRANSLATE_NOOP("Vastel", "空格 预览全文\nCtrl+P 钉为便签\nCtrl+D 收藏\nDelete 删除");
} // namespace

ClotheslineStrip::ClotheslineStrip(ClipboardStore &store, ClipboardWriter &clipboard, ShelfItemsModel &model, QWidget *parent)
    : QAbstractItemView(parent)
    , m_store(store)
    , m_clipboard(clipboard)
    , m_model(model)
{
    setModel(&model);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(NoSelection);
    setFocusPolicy(Qt::NoFocus);
    // Hovering needs move events while no button is held.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAttribute(Qt::WA_TranslucentBackground);
    // About 60 steps a second; the timer runs only while a card's hover look is changing.
    m_animation.setInterval(16);
    connect(&m_animation, &QTimer::timeout, this, &ClotheslineStrip::animate);
    // The viewport is the context object, so the connection ends with it and the lambda cannot
    // reach a deleted viewport.
    connect(&ClipThumbnailCache::shared(), &ClipThumbnailCache::ready, viewport(), [this] { viewport()->update(); });
    // Marks (favourite, pin, group) and group tiles change without a new list.
    connect(&m_store, &ClipboardStore::groupsChanged, viewport(), [this] { viewport()->update(); });
    // The scroll range comes first, because finding the card under the pointer depends on the
    // scroll position.
    const auto relayout = [this] {
        updateGeometries();
        // The pointer may now be over another card, or none.
        hoverUnderPointer();
        viewport()->update();
    };
    connect(&model, &QAbstractItemModel::modelReset, this, relayout);
    connect(&model, &QAbstractItemModel::rowsInserted, this, relayout);
    connect(&model, &QAbstractItemModel::rowsRemoved, this, relayout);
}

void ClotheslineStrip::setTheme(ClotheslineTheme theme)
{
    // The theme changes the height of the peg and so where the body starts, but no widths: the
    // scroll range stays valid.
    m_theme = theme;
    viewport()->update();
}

qreal ClotheslineStrip::contentWidth() const
{
    const int count = m_model.rowCount();
    if (count == 0)
        return 0;
    // One gap fewer than cards: three take 3 x 188 + 2 x 22 = 608.
    return count * ClipCardPainter::cardWidth + (count - 1) * ClipCardPainter::spacing;
}

qreal ClotheslineStrip::firstCardLeft() const
{
    const qreal cards = contentWidth();
    // Three cards with a margin of 28 on both sides need 664. In a viewport of 1000 they start at
    // (1000 - 608) / 2 = 196, in one of 500 at 28. The floor keeps the start on a whole pixel.
    const qreal width = viewport()->width();
    // Narrower than the line: centred; wider: 28 from the left and scrolling.
    if (cards + 2 * sideMargin <= width)
        return std::floor((width - cards) / 2);
    return sideMargin;
}

QPointF ClotheslineStrip::slotOrigin(int row) const
{
    // Cards repeat every 210. Row 2 in a line that starts at 28 and is scrolled by 100 has its
    // slot at 28 + 420 - 100 = 348.
    return QPointF(firstCardLeft() + row * (ClipCardPainter::cardWidth + ClipCardPainter::spacing)
                       - horizontalOffset(),
                   0);
}

ClipCardPainter::Content ClotheslineStrip::content(int row) const
{
    ClipCardPainter::Content content{m_model.clip(row), m_model.kind(row), m_store.group(m_model.clip(row)), {}};
    if (content.item.kind == ClipItem::Kind::image) {
        const qreal ratio = devicePixelRatioF();
        // 162 is the card's width less its insets and 90 the painter's cap on a picture's height,
        // both in device pixels here: 243 by 135 at a ratio of 1.5. The same box goes to
        // thumbnail() and refusal(), since a failure is looked up by it. Asking may start a
        // decoding, so hit testing can start one as well as painting.
        const QSize box(int(162 * ratio), int(90 * ratio));
        content.picture = ClipThumbnailCache::shared().thumbnail(content.item, box, ClipThumbnailCache::Fit::inside);
        if (content.picture)
            content.picture->setDevicePixelRatio(ratio);
        else
            content.pictureRefusal = ClipThumbnailCache::shared().refusal(content.item, box, ClipThumbnailCache::Fit::inside);
    }
    return content;
}

ClipCardPainter::Look ClotheslineStrip::look(int row) const
{
    ClipCardPainter::Look look;
    look.theme = m_theme;
    look.position = row;
    // Cards without an entry are at rest. The drag look has no stages between: it is 0 or 1.
    look.hover = m_hoverProgress.value(m_model.clip(row).id, 0);
    look.drag = m_dragged && *m_dragged == m_model.clip(row).id ? 1 : 0;
    look.palette = palette();
    look.font = font();
    return look;
}

QRect ClotheslineStrip::cardRect(int row) const
{
    if (row < 0 || row >= m_model.rowCount())
        return {};
    // Peg and body as one box, posed, moved to the slot and rounded outwards, so the result
    // encloses the tilted card in viewport coordinates.
    const QRectF entry = ClipCardPainter::pegRect(m_theme).united(ClipCardPainter::bodyRect(m_theme));
    const QTransform pose = ClipCardPainter::pose(m_model.clip(row).id, m_theme, look(row).hover);
    return pose.mapRect(entry).translated(slotOrigin(row)).toAlignedRect();
}

std::optional<int> ClotheslineStrip::rowAt(const QPoint &point, Part *part) const
{
    const qreal step = ClipCardPainter::cardWidth + ClipCardPainter::spacing;
    const qreal x = point.x() + horizontalOffset() - firstCardLeft();
    // Rounded down rather than towards zero, so a point just left of the first card gives -1, and
    // row 0 is still tried as the right-hand neighbour. An x of 600 gives 600 / 210, row 2.
    const int guess = int(std::floor(x / step));
    // A tilted or grown card reaches a little into its neighbours' room.
    for (int row : {guess, guess - 1, guess + 1}) {
        if (row < 0 || row >= m_model.rowCount())
            continue;
        // Tested with the content and look that painting uses, so the current hover progress
        // counts. The first card hit wins, the guessed one before its neighbours.
        const Part hit = ClipCardPainter::hitTest(QPointF(point) - slotOrigin(row), content(row), look(row));
        if (hit != Part::none) {
            if (part)
                *part = hit;
            return row;
        }
    }
    if (part)
        *part = Part::none;
    return std::nullopt;
}

std::optional<ClipItem> ClotheslineStrip::textClipUnderPointer() const
{
    if (!isVisible())
        return std::nullopt;
    // Reads the real pointer position instead of the stored hover, so the answer holds even if no
    // mouse event followed a change of the line.
    const QPoint point = viewport()->mapFromGlobal(QCursor::pos());
    if (!viewport()->rect().contains(point))
        return std::nullopt;
    const std::optional<int> row = rowAt(point);
    if (!row || m_model.clip(*row).kind != ClipItem::Kind::text)
        return std::nullopt;
    return m_model.clip(*row);
}

void ClotheslineStrip::hoverUnderPointer()
{
    // A pointer outside the viewport changes nothing here; the leave events clear the hover.
    const QPoint point = viewport()->mapFromGlobal(QCursor::pos());
    if (!isVisible() || !viewport()->rect().contains(point))
        return;
    const std::optional<int> row = rowAt(point);
    setHovered(row ? std::optional<QUuid>(m_model.clip(*row).id) : std::nullopt);
}

QString ClotheslineStrip::toolTipAt(const QPoint &point) const
{
    Part part = Part::none;
    const std::optional<int> row = rowAt(point, &part);
    if (!row)
        return {};
    const ClipItem &item = m_model.clip(*row);
    switch (part) {
    case Part::favorite:
        return FavoriteStarButton::toolTipFor(FavoriteStarButton::isFavorite(item));
    case Part::copyTable:
        return Localization::text("复制为表格");
    case Part::copyWord:
        return Localization::text("复制为 Word 格式");
    case Part::card:
        // The keys of a hovered card; other clips have no text to preview or pin.
        return item.kind == ClipItem::Kind::text ? Localization::text(textCardHelp) : QString();
    case Part::none:
        break;
    }
    return {};
}

void ClotheslineStrip::activate(int row, Part part)
{
    if (row < 0 || row >= m_model.rowCount())
        return;
    using Action = ShelfCardActions::Action;
    // Translates the painter's division of a card into the actions shared through
    // ShelfCardActions. Part::none ends as Action::none.
    const Action action = [part] {
        switch (part) {
        case Part::card: return Action::body;
        case Part::favorite: return Action::favorite;
        case Part::copyTable: return Action::copyTable;
        case Part::copyWord: return Action::copyWord;
        case Part::none: break;
        }
        return Action::none;
    }();
    m_actions.activate(m_model.clip(row), action);
}

void ClotheslineStrip::setHovered(const std::optional<QUuid> &id)
{
    // A running timer picks up the new target at its next tick. The clock is started only along
    // with the timer, so the first step does not include the time spent idle.
    if (m_actions.setHovered(id) && !m_animation.isActive()) {
        m_clock.start();
        m_animation.start();
    }
}

void ClotheslineStrip::animate()
{
    // The share of the 220 ms that has passed since the last tick: 16 ms moves a card by about
    // 0.07, so a full change takes some 14 ticks. At least 1 ms is counted, so each tick makes
    // progress.
    const qreal step = std::max<qint64>(1, m_clock.restart()) / hoverDuration;
    bool moving = false;
    QHash<QUuid, qreal> next;
    const std::optional<QUuid> &hovered = m_actions.hovered();
    // A newly hovered card needs an entry, because the loop visits only cards that have one.
    if (hovered && !m_hoverProgress.contains(*hovered))
        m_hoverProgress.insert(*hovered, 0);
    for (auto it = m_hoverProgress.cbegin(); it != m_hoverProgress.cend(); ++it) {
        const qreal target = (hovered && it.key() == *hovered) ? 1 : 0;
        // Moves from the present value and stops at the target, so a card left at 0.4 sinks back
        // from 0.4 without a jump.
        const qreal value = target > it.value() ? std::min(target, it.value() + step) : std::max(target, it.value() - step);
        if (value != target)
            moving = true;
        // Cards back at rest drop out, which keeps the table down to those raised or moving. The
        // new table is built apart, as the old one is being iterated.
        if (value > 0)
            next.insert(it.key(), value);
    }
    m_hoverProgress = next;
    if (!moving)
        m_animation.stop();
    // Also after the last step, so the final state reaches the screen.
    viewport()->update();
}

QRect ClotheslineStrip::visualRect(const QModelIndex &index) const
{
    // Larger than the card by the room for its shadow. paintEvent uses it to decide what to paint,
    // so a smaller box would leave out shadows that reach into the exposed area.
    return index.isValid() ? cardRect(index.row()).adjusted(-shadowRoom, -shadowRoom, shadowRoom, shadowRoom) : QRect();
}

void ClotheslineStrip::scrollTo(const QModelIndex &index, ScrollHint)
{
    if (!index.isValid())
        return;
    const QRect card = cardRect(index.row());
    // Scrolls just far enough to leave the margin beside the card. With its left edge at -40 the
    // value falls by 68 and the card lands at 28; a right edge at 1050 in a viewport of 1000 adds
    // 78 and lands at 972. The scroll bar keeps the value within its range.
    if (card.left() < 0)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + card.left() - sideMargin);
    else if (card.right() > viewport()->width())
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + card.right() - viewport()->width() + sideMargin);
}

QModelIndex ClotheslineStrip::indexAt(const QPoint &point) const
{
    const std::optional<int> row = rowAt(point);
    return row ? m_model.index(*row) : QModelIndex();
}

QModelIndex ClotheslineStrip::moveCursor(CursorAction, Qt::KeyboardModifiers)
{
    // Keys do not move a cursor along the line; the current index stays as it is.
    return currentIndex();
}

int ClotheslineStrip::horizontalOffset() const
{
    return horizontalScrollBar()->value();
}

int ClotheslineStrip::verticalOffset() const
{
    return 0;
}

bool ClotheslineStrip::isIndexHidden(const QModelIndex &) const
{
    return false;
}

void ClotheslineStrip::setSelection(const QRect &, QItemSelectionModel::SelectionFlags)
{
}

QRegion ClotheslineStrip::visualRegionForSelection(const QItemSelection &) const
{
    return {};
}

void ClotheslineStrip::updateGeometries()
{
    const qreal total = contentWidth() + 2 * sideMargin;
    // The range is what does not fit: 664 in a viewport of 500 scrolls from 0 to 164, and a line
    // that fits gets 0 to 0. Rounding up keeps a last fraction of a pixel within reach.
    horizontalScrollBar()->setRange(0, std::max(0, int(std::ceil(total - viewport()->width()))));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(int(ClipCardPainter::cardWidth / 4));
    QAbstractItemView::updateGeometries();
}

void ClotheslineStrip::resizeEvent(QResizeEvent *event)
{
    QAbstractItemView::resizeEvent(event);
    // Both the scroll range and the centring depend on the viewport's width.
    updateGeometries();
}

void ClotheslineStrip::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect exposed = event->rect();
    const int count = m_model.rowCount();
    // The hovered card last, so that it lies over its neighbours.
    std::optional<int> hoveredRow;
    for (int row = 0; row < count; ++row) {
        // Skipping a card here also skips content(), so painting does not ask for the pictures of
        // cards out of sight.
        if (!visualRect(m_model.index(row)).intersects(exposed))
            continue;
        if (m_actions.hovered() && m_model.clip(row).id == *m_actions.hovered()) {
            hoveredRow = row;
            continue;
        }
        ClipCardPainter::paintEntry(painter, slotOrigin(row), content(row), look(row));
    }
    if (hoveredRow)
        ClipCardPainter::paintEntry(painter, slotOrigin(*hoveredRow), content(*hoveredRow), look(*hoveredRow));
    // The copy keys' badges over the cards' top-left corners, upright. "Ctrl+1" is
    // wider than a symbol and a digit: it straddles the card's edge, clear of the header.
    for (int row = 0; row < std::min(count, 10); ++row) {
        const QPointF origin = slotOrigin(row) + QPointF(-6, ClipCardPainter::bodyRect(m_theme).top() - 9);
        ShelfCopyShortcutBadge::paint(painter, origin, row, palette());
    }
}

void ClotheslineStrip::mouseMoveEvent(QMouseEvent *event)
{
    // A card pressed and moved far enough is dragged out; its buttons are not.
    if (m_click.pressedRow() && m_click.pressedPart() == Part::card && event->buttons().testFlag(Qt::LeftButton)
        && (event->position().toPoint() - m_click.pressedAt()).manhattanLength() >= QApplication::startDragDistance()) {
        const int row = *m_click.pressedRow();
        // The press is given up before the drag begins, so a later release cannot also count as a
        // click on the card.
        m_click.forget();
        startDrag(row);
        return;
    }
    Part part = Part::none;
    const std::optional<int> row = rowAt(event->position().toPoint(), &part);
    setHovered(row ? std::optional<QUuid>(m_model.clip(*row).id) : std::nullopt);
    // An ordinary arrow over the card itself and the hand over its buttons.
    viewport()->setCursor(part == Part::none || part == Part::card ? Qt::ArrowCursor : Qt::PointingHandCursor);
    QAbstractItemView::mouseMoveEvent(event);
}

void ClotheslineStrip::mousePressEvent(QMouseEvent *event)
{
    // The base class is not called, so its own handling of presses, with selection and item drags,
    // stays out of the way.
    m_click.press(event);
    event->accept();
}

void ClotheslineStrip::mouseReleaseEvent(QMouseEvent *event)
{
    if (const auto clicked = m_click.release(event))
        activate(clicked->row, clicked->part);
    event->accept();
}

void ClotheslineStrip::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second click of a double click counts as a click of its own.
    mousePressEvent(event);
}

void ClotheslineStrip::startDrag(int row)
{
    if (row < 0 || row >= m_model.rowCount())
        return;
    // A copy, because the model may change while the drag runs its own event loop.
    const ClipItem item = m_model.clip(row);
    const AppPreferences &preferences = m_store.preferences();
    const ClipDragPayload::Settings settings{preferences.dragWordModifier(), preferences.dragExcelModifier(),
                                             preferences.documentStyle(), preferences.tableStyle(), recognizedTables};
    // The keys as they are now, read once, not those of the press.
    ClipDragPayload::Form form = ClipDragPayload::Form::plainText;
    QMimeData *data = ClipDragPayload::make(item, QGuiApplication::queryKeyboardModifiers(), settings, &form);
    qCInfo(lcShelfDrag) << "dragging clip as" << int(form) << data->formats();

    // The strip may be deleted while exec() runs; this pointer then turns null, and the check
    // after it returns before a member is touched.
    const QPointer<ClotheslineStrip> self(this);
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    const QPixmap picture = dragPicture(row);
    drag->setPixmap(picture);
    // The pixmap's width is in device pixels and the hot spot in logical ones, hence the division.
    // The pointer holds the picture at its middle, 24 down, which is the margin above the untilted
    // body.
    drag->setHotSpot(QPoint(int(picture.width() / picture.devicePixelRatio() / 2), 24));
    // Kept by id rather than by row, so the right card stays faded if rows shift during the drag.
    m_dragged = item.id;
    viewport()->update();
    drag->exec(Qt::CopyAction);
    // However the drag ended, the card hangs again once the button is up.
    if (!self)
        return;
    m_dragged.reset();
    viewport()->update();
}

QPixmap ClotheslineStrip::dragPicture(int row) const
{
    constexpr int margin = 24;
    const qreal ratio = devicePixelRatioF();
    const QSizeF body = ClipCardPainter::bodyRect(m_theme).size();
    // 188 by 166 with 24 around it makes 236 by 214. Enlarged by 1.04 and turned by 4 degrees the
    // body takes about 207 by 186, which leaves some 14 on each side for the shadow.
    const QSize size = (body + QSizeF(2 * margin, 2 * margin)).toSize();
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    // Read from the last call up: the body's centre goes to the origin, is scaled and turned
    // there, and then goes to the middle of the pixmap, so the turn does not shift it off centre.
    painter.translate(centre);
    painter.rotate(-4);
    painter.scale(1.04, 1.04);
    painter.translate(-body.width() / 2, -body.height() / 2);
    SoftShadow::drawRoundedRect(painter, QRectF(QPointF(), body), 12, 18, QColor(0, 0, 0, 56), QPointF(0, 12));
    ClipCardPainter::Look rest = look(row);
    // The hover look is set outright, so the picture does not depend on how far the card's
    // animation had come.
    rest.hover = 1;
    rest.drag = 0;
    ClipCardPainter::paintBody(painter, QPointF(), content(row), rest);
    return pixmap;
}

void ClotheslineStrip::contextMenuEvent(QContextMenuEvent *event)
{
    const std::optional<int> row = rowAt(event->pos());
    // The handler is optional; without one, or beside the cards, no menu is asked for.
    if (!row || !menuRequested)
        return;
    event->accept();
    menuRequested(m_model.clip(*row), event->globalPos());
}

void ClotheslineStrip::leaveEvent(QEvent *event)
{
    setHovered(std::nullopt);
    QAbstractItemView::leaveEvent(event);
}

void ClotheslineStrip::wheelEvent(QWheelEvent *event)
{
    // A mouse wheel turns the line sideways.
    const QPoint delta = event->angleDelta();
    const int amount = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - amount);
    // Accepted even at the ends of the line, so the turn is not passed on to a parent widget.
    event->accept();
}

bool ClotheslineStrip::viewportEvent(QEvent *event)
{
    // Tooltips come first: an event handled here does not reach the base class, which would ask
    // the model for one.
    if (ShelfCardActions::showToolTip(event, viewport(), [this](const QPoint &point) { return toolTipAt(point); }))
        return true;
    // The viewport has its own leave event, since it, not the frame around it, lies under the
    // pointer.
    if (event->type() == QEvent::Leave)
        setHovered(std::nullopt);
    return QAbstractItemView::viewportEvent(event);
}
