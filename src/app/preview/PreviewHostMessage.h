#pragma once

#include <QByteArray>
#include <QVariantList>

#include <optional>

// One message between the program and its preview host (PreviewHost), as it travels
// on their socket: the kind, the surface it is about and the fields of its kind. Both
// ends are this program; the reader still checks every field's type, so a message that
// is not what its kind says is dropped, never acted on.
struct PreviewHostMessage {
    enum class Kind : quint8 {
        // From the program. Fields in the order listed.
        appearance = 1, // style name (QString), palette (QPalette)
        create,         // size (QSize)
        background,     // colour (QColor)
        showPage,       // prepared page (QString)
        showFile,       // page file (QUrl)
        print,          // request (quint32), page layout (encodeLayout)
        edit,           // action (Edit)
        key,            // the key event (encodeKey)
        focus,          // the page has the program's keyboard (bool)
        destroy,        // no fields
        // From the host.
        created = 64, // the surface's X window (quint64; 0 when the engine is missing)
        loadFinished, // ok (bool)
        linkActivated, // url (QUrl)
        renderProcessEnded, // no fields
        printed,      // request (quint32), PDF (QByteArray, empty on failure)
        pressed,      // no fields: the user pressed a mouse button on the page
    };
    enum class Edit : quint8 { copy = 1, selectAll };

    Kind kind = Kind::destroy;
    quint32 surface = 0;
    QVariantList fields;

    // A message no larger than this is read; a larger length ends the connection.
    static constexpr qint64 maximumSize = 256 * 1024 * 1024;

    // The bytes on the wire: a 32-bit big-endian length, then the message.
    QByteArray encode() const;
    // The message in `bytes` (without the length), or nothing when it is not a message
    // of a known kind with fields of the types that kind has.
    static std::optional<PreviewHostMessage> decode(const QByteArray &bytes);
};
