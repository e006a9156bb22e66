#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// What the program puts on the clipboard in one write, and what a fake clipboard holds.
// Absent fields are not offered. Other programs see the named types below.
struct PasteboardContent {
    std::optional<QString> text;            // plain text
    std::optional<QByteArray> html;         // UTF-8
    std::optional<QByteArray> rtf;
    std::optional<QByteArray> png;
    std::optional<QList<QUrl>> fileURLs;    // an empty list is still offered, empty
    // Only read, never written: a link offered as such, and pictures in formats other
    // than PNG.
    std::optional<QString> url;
    std::optional<QByteArray> tiff;
    // Further types by their exact names, such as a private marker type with its value.
    QMap<QString, QByteArray> otherTypes;
    // Also offer the hint by which other clipboard managers leave the content alone.
    bool hiddenFromOtherManagers = false;
};

// The desktop clipboard (on X11 the CLIPBOARD selection, never the primary selection),
// seen the way the capture and the writers need it: a change counter, the offered
// types, and the content by role. Used on the main thread only.
class Pasteboard {
public:
    // The roles the program reads; each maps to the desktop's own type names. `tiff` is
    // a picture in any format but PNG, which the capture converts to PNG (on X11 also
    // BMP, WebP, GIF and JPEG).
    enum class Type { plainText, html, rtf, url, png, tiff };

    // Offered with "secret" by writes that other clipboard managers must not record;
    // any value of it marks content as concealed.
    static const QString kdePasswordManagerHint;
    // Reads of one type never take more than this; a larger offer reads as absent.
    static constexpr qint64 maximumReadBytes = 64 * 1024 * 1024;

    // Why a read gave nothing: the role is not offered, its content is longer than the
    // read allows, or the owner did not hand it over (refused, silent, connection lost).
    enum class ReadFailure { notOffered, tooLarge, unreadable };

    virtual ~Pasteboard() = default;

    // Rises with every change of the content, the program's own writes included.
    // Asking costs no clipboard access.
    virtual qint64 changeCount() const = 0;
    // Whether the content of the latest change can be asked for now. Another program's
    // copy is read in the background; until it has been, the change count has risen but
    // nothing is offered yet, so a capture or a command on the clipboard waits for this.
    virtual bool isSettled() const { return true; }
    // Every type offered, by the desktop's names (X11 targets), in the owner's order.
    virtual QStringList types() = 0;
    // Whether content of the role is offered (no content is read).
    virtual bool offers(Type type) = 0;
    // The first of the roles that is offered.
    std::optional<Type> availableType(std::initializer_list<Type> roles);
    // The content of a role as text (plainText, html, url) or bytes; nothing when the
    // role is not offered, unreadable or longer than `maxBytes`, and then `failure`, when
    // given, says which.
    virtual std::optional<QString> string(Type type, qint64 maxBytes = maximumReadBytes,
                                          ReadFailure *failure = nullptr) = 0;
    virtual std::optional<QByteArray> data(Type type, qint64 maxBytes = maximumReadBytes,
                                           ReadFailure *failure = nullptr) = 0;
    // The file URLs offered, in order; non-file URLs are left out.
    virtual QList<QUrl> fileURLs() = 0;
    // Replaces the whole content. True when the content is on the clipboard: the change
    // count has risen when this returns, and the write never counts as an outside change
    // afterwards. False when the desktop did not take it: nothing changed, the count did
    // not rise, and the content offered is still the other program's.
    [[nodiscard]] virtual bool write(const PasteboardContent &content) = 0;
};
