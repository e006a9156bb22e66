#pragma once

#include "clips/CaptureType.h"

#include <QColor>
#include <QPalette>
#include <QString>

class ClipItem;

// How a clip's type is marked on the shelf's cards, rows and filter chips and in the
// status menu's recent clips: a label, a symbol and a tint. Markdown text gets its own
// label and symbol in teal; every other clip is labelled by its capture type in the
// secondary colour.
class ClipTypeStyle {
public:
    // What a clip's type is, worked out once (the Markdown test reads the whole text).
    struct Kind {
        CaptureType type = CaptureType::text;
        bool markdown = false;
    };
    static Kind of(const ClipItem &item);

    // "Markdown" (never translated) or the capture type's title.
    static QString label(const Kind &kind);
    static QString symbol(const Kind &kind);
    static QString symbol(CaptureType type);
    static QColor tint(const Kind &kind, const QPalette &palette);
};
