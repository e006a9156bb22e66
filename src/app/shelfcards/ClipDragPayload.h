#pragma once

#include "clips/ClipItem.h"
#include "settings/DragModifier.h"
#include "styles/DocumentStyle.h"
#include "styles/TableStyle.h"
#include "tables/RecognizedTable.h"

#include <functional>
#include <optional>

#include <Qt>

class QMimeData;

// What a clip card offers when it is dragged into another program. A picture drags as
// an image (with the Excel key held, the table recognised in it before, if any, as a
// table) and a file as its address; text drags as plain text, or, with the Word key
// held, as RTF for a word processor (its plain text made only when a receiver asks), or,
// with the Excel key held and a table in it, as an HTML table beside tab-separated rows
// for a spreadsheet. Built at once when the drag starts, on the main thread.
class ClipDragPayload {
public:
    enum class Form { image, file, word, excel, plainText };

    // Word and Excel drags take texts of at most this many UTF-8 bytes (2 MiB); longer
    // ones drag as plain text, so a drag never stalls on a huge text.
    static constexpr qsizetype textLimit = 2'097'152;

    struct Settings {
        DragModifier wordModifier = DragModifier::option;
        DragModifier excelModifier = DragModifier::shift;
        DocumentStyle documentStyle{QStringLiteral("Noto Sans"), 12, TableStyle()};
        TableStyle tableStyle;
        // The tables recognised in a picture before, if any; never recognises anew (a
        // drag cannot wait for that).
        std::function<std::optional<QList<RecognizedTable>>(const ClipItem &)> recognizedTables;
    };

    // The mime type names offered for each form.
    static inline const QString rtfType = QStringLiteral("text/rtf");
    static inline const QString utf8TextType = QStringLiteral("text/plain;charset=utf-8");
    static inline const QString htmlType = QStringLiteral("text/html");

    // Whether a modifier preference counts as held (Option is Alt here).
    static bool isHeld(DragModifier modifier, Qt::KeyboardModifiers held);

    // The payload for `item` with `held` read once at the start of the drag; `form`
    // receives the form chosen. The caller owns the result (QDrag takes it).
    static QMimeData *make(const ClipItem &item, Qt::KeyboardModifiers held, const Settings &settings,
                           Form *form = nullptr);
};
