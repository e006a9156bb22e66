/*
 * Turns messages into bytes and back. Encoding writes a placeholder for the length, then the kind,
 * the surface and the fields, and fills in the length at the end. Decoding starts after the length
 * and accepts a message only if it uses up its bytes exactly and its fields match the table of
 * types for its kind. Receivers can therefore index the fields without checking them again.
 */
#include "preview/PreviewHostMessage.h"

#include <QColor>
#include <QDataStream>
#include <QIODevice>
#include <QPalette>
#include <QSize>
#include <QUrl>

namespace {

using Kind = PreviewHostMessage::Kind;

// The types of each kind's fields, in order; nothing for a kind not known.
std::optional<QList<int>> fieldTypes(Kind kind)
{
    // decode() compares type ids without converting, so a sender must supply exactly these: a unit
    // goes as an int, not as its enum.
    switch (kind) {
    case Kind::appearance: return QList<int>{QMetaType::QString, QMetaType::QPalette};
    case Kind::create: return QList<int>{QMetaType::QSize};
    case Kind::background: return QList<int>{QMetaType::QColor};
    case Kind::showPage: return QList<int>{QMetaType::QString};
    case Kind::showFile: return QList<int>{QMetaType::QUrl};
    // request; page size and its unit; orientation; margins left, top, right, bottom
    // and their unit
    case Kind::print:
        return QList<int>{QMetaType::UInt, QMetaType::QSizeF, QMetaType::Int, QMetaType::Int, QMetaType::Double,
                          QMetaType::Double, QMetaType::Double, QMetaType::Double, QMetaType::Int};
    case Kind::edit: return QList<int>{QMetaType::Int};
    // type, key, modifiers, text, auto-repeat, count, native scan code, native virtual
    // key, native modifiers
    case Kind::key:
        return QList<int>{QMetaType::Int, QMetaType::Int, QMetaType::Int, QMetaType::QString, QMetaType::Bool,
                          QMetaType::Int, QMetaType::UInt, QMetaType::UInt, QMetaType::UInt};
    case Kind::focus: return QList<int>{QMetaType::Bool};
    case Kind::destroy: return QList<int>{};
    case Kind::created: return QList<int>{QMetaType::ULongLong};
    case Kind::loadFinished: return QList<int>{QMetaType::Bool};
    case Kind::linkActivated: return QList<int>{QMetaType::QUrl};
    case Kind::renderProcessEnded: return QList<int>{};
    case Kind::printed: return QList<int>{QMetaType::UInt, QMetaType::QByteArray};
    case Kind::pressed: return QList<int>{};
    }
    // Reached when the byte read is no enumerator, such as 20; the cast in decode() lets such
    // values through to here.
    return std::nullopt;
}

// Fixed for both directions, as the layout of streamed Qt types depends on it.
constexpr QDataStream::Version streamVersion = QDataStream::Qt_6_4;

} // namespace

QByteArray PreviewHostMessage::encode() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(streamVersion);
    out << quint32(0) << quint8(kind) << surface << fields;
    // The length leaves out its own four bytes. A size of 300 is written as 0, 0, 1, 44.
    const quint32 size = quint32(bytes.size() - 4);
    bytes[0] = char(size >> 24);
    bytes[1] = char(size >> 16);
    bytes[2] = char(size >> 8);
    bytes[3] = char(size);
    return bytes;
}

std::optional<PreviewHostMessage> PreviewHostMessage::decode(const QByteArray &bytes)
{
    QDataStream in(bytes);
    in.setVersion(streamVersion);
    quint8 kind = 0;
    PreviewHostMessage message;
    in >> kind >> message.surface >> message.fields;
    // The status catches a body cut short, atEnd() one with bytes left over.
    if (in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    message.kind = Kind(kind);
    const std::optional<QList<int>> types = fieldTypes(message.kind);
    if (!types || types->size() != message.fields.size())
        return std::nullopt;
    for (qsizetype i = 0; i < types->size(); ++i) {
        if (message.fields[i].typeId() != types->at(i))
            return std::nullopt;
    }
    return message;
}
