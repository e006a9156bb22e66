#pragma once

#include "platform/ImageSafety.h"

#include "appearance/ClipTypeStyle.h"
#include "clips/ClipGroup.h"
#include "clips/ClipItem.h"
#include "settings/ClotheslineTheme.h"

#include <QFont>
#include <QImage>
#include <QPalette>
#include <QRectF>
#include <QTransform>

#include <optional>

class QPainter;

// One clip hanging on the clothesline: its peg above a small frosted card with the
// clip's type, pin, group and favourite marks, a preview of its content, its source and,
// for text clips, the copy-as-table and copy-as-Word buttons. The strip paints every
// card through here, and a dragged card's picture is its body alone.
//
// Coordinates are those of a slot: the card's column on the line, 188 wide, from the
// top of the strip down.
class ClipCardPainter {
public:
    static constexpr qreal cardWidth = 188;
    static constexpr qreal cardHeight = 166;
    // Between two cards on the line.
    static constexpr qreal spacing = 22;
    // From the strip's top to the top of the peg (the strip's 11 and the entry's 5).
    static constexpr qreal entryTop = 16;

    enum class Part { none, card, favorite, copyTable, copyWord };

    struct Content {
        ClipItem item;
        ClipTypeStyle::Kind kind;
        std::optional<ClipGroup> group;
        // The decoded picture of an image clip (none while it decodes, or when it cannot).
        std::optional<QImage> picture;
        // Why an image clip's picture cannot be shown; its notice stands in its place.
        ImageSafety::Refusal pictureRefusal = ImageSafety::Refusal::none;
    };

    struct Look {
        ClotheslineTheme theme = ClotheslineTheme::minimal;
        // Place on the line, from 0: the peg's colour.
        int position = 0;
        // 0 at rest, 1 under the pointer: the card straightens and grows.
        qreal hover = 0;
        // 0 on the line, 1 lifted by a drag: the card fades, drops and the peg swings.
        qreal drag = 0;
        QPalette palette;
        QFont font;
    };

    // The fixed resting tilt of a clip, from the first byte b of its id:
    // (b mod 7) x 0.45 - 1.35 degrees.
    static qreal restingTilt(const QUuid &id);
    // The card body and the peg in slot coordinates, before the pose.
    static QRectF bodyRect(ClotheslineTheme theme);
    static QRectF pegRect(ClotheslineTheme theme);
    // The hanging pose: tilted about the top of the peg at rest, straight and 2.5 %
    // larger under the pointer.
    static QTransform pose(const QUuid &id, ClotheslineTheme theme, qreal hover);
    // The buttons of the body, in body coordinates (origin at the body's top-left).
    static QRectF favoriteRect();
    static QRectF copyTableRect();
    static QRectF copyWordRect();
    // What lies under `point` (slot coordinates) of a card in that pose.
    static Part hitTest(const QPointF &point, const Content &content, const Look &look);

    // The peg and the body, posed, into a slot whose top-left is `origin`.
    static void paintEntry(QPainter &painter, const QPointF &origin, const Content &content, const Look &look);
    // `font` at `pixels` pixels and `weight`: the one way card texts are sized.
    static QFont sized(QFont font, int pixels, QFont::Weight weight);
    // A small bordered button with its symbol (the copy-as-table and copy-as-Word buttons).
    static void paintMiniButton(QPainter &painter, const QRectF &box, const QString &symbol, const QPalette &palette);
    // The body alone with its top-left at `origin`, as it hangs (the hover look).
    static void paintBody(QPainter &painter, const QPointF &origin, const Content &content, const Look &look);
};
