/*
 * Lays out a ZIP archive in one buffer allocated at its exact final size. A first pass checks the
 * format's limits and adds up the bytes of the local part and of the central directory. The second
 * pass fills both together through two Writer cursors, the second starting where the local part
 * will end, and the end record follows the directory. The cursors check no bounds, so the sums of
 * the first pass must match the bytes written exactly.
 */
#include "office/StoredZIP.h"

#include "support/MemoryAdvice.h"

#include <cstring>
#include <limits>

#include <zlib.h>

namespace {

constexpr qint64 maxU32 = std::numeric_limits<quint32>::max();
constexpr qint64 maxU16 = std::numeric_limits<quint16>::max();
// These three sizes count the fixed fields written in archive, without names or data. Adding or
// removing a field there means changing the constant too.
constexpr qint64 localHeaderSize = 30;
constexpr qint64 centralHeaderSize = 46;
constexpr qint64 endRecordSize = 22;
constexpr quint16 versionNeeded = 20;
constexpr quint16 utf8NameFlag = 0x0800;
constexpr quint16 dosDate1980 = 0x0021; // 1 January 1980; the time field stays 0

// A cursor that writes little-endian values byte by byte, whatever the machine's own byte order,
// and moves p past them. The caller has to provide the room.
class Writer {
public:
    explicit Writer(char *start) : p(start) {}
    void u16(quint16 v)
    {
        *p++ = char(v & 0xFF);
        *p++ = char(v >> 8);
    }
    void u32(quint32 v)
    {
        u16(quint16(v & 0xFFFF));
        u16(quint16(v >> 16));
    }
    void bytes(const char *data, qint64 size)
    {
        // memcpy must not be given a null pointer even for zero bytes, so empty data is skipped.
        if (size > 0)
            std::memcpy(p, data, size_t(size));
        p += size;
    }
    char *p;
};

} // namespace

quint32 StoredZIP::crc32(QByteArrayView data)
{
    // zlib's, which every unzip checks against.
    return quint32(::crc32_z(::crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef *>(data.data()), size_t(data.size())));
}

QByteArray StoredZIP::archive(const QList<Entry> &entries)
{
    if (entries.size() > maxU16)
        return {};

    // The encoded names are kept for the second pass, so that the lengths counted here are those
    // of the bytes written there.
    QList<QByteArray> names;
    names.reserve(entries.size());
    qint64 localTotal = 0;
    qint64 centralTotal = 0;
    for (const Entry &entry : entries) {
        QByteArray name = entry.name.toUtf8();
        if (name.size() > maxU16 || entry.data.size() > maxU32)
            return {};
        // Each local header must start below 4 GiB, and so must the central directory.
        if (localTotal > maxU32)
            return {};
        localTotal += localHeaderSize + name.size() + entry.data.size();
        centralTotal += centralHeaderSize + name.size();
        names.append(std::move(name));
    }
    if (localTotal > maxU32 || centralTotal > maxU32)
        return {};

    // Can stay uninitialized because the writes below cover every byte. One entry "a.txt" of 3
    // bytes takes 30 + 5 + 3 = 38 local bytes, 46 + 5 = 51 central bytes and 22 for the end
    // record, 111 in all.
    QByteArray out(localTotal + centralTotal + endRecordSize, Qt::Uninitialized);
    MemoryAdvice::preferHugePages(out.data(), size_t(out.size()));
    Writer local(out.data());
    Writer central(out.data() + localTotal);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QByteArray &data = entries[i].data;
        const QByteArray &name = names[i];
        const quint32 crc = crc32(data);
        // Taken before the local header is written, since the central record must point at the
        // header's first byte.
        const auto offset = quint32(local.p - out.data());

        local.u32(0x04034B50);
        local.u16(versionNeeded);
        local.u16(utf8NameFlag);
        local.u16(0); // stored
        local.u16(0);
        local.u16(dosDate1980);
        local.u32(crc);
        // The compressed and uncompressed sizes are the same because the data is stored as it is.
        local.u32(quint32(data.size()));
        local.u32(quint32(data.size()));
        local.u16(quint16(name.size()));
        local.u16(0);
        local.bytes(name.constData(), name.size());
        local.bytes(data.constData(), data.size());

        central.u32(0x02014B50);
        central.u16(versionNeeded); // made by: MS-DOS attribute model
        central.u16(versionNeeded);
        central.u16(utf8NameFlag);
        central.u16(0);
        central.u16(0);
        central.u16(dosDate1980);
        central.u32(crc);
        central.u32(quint32(data.size()));
        central.u32(quint32(data.size()));
        central.u16(quint16(name.size()));
        central.u16(0); // extra field
        central.u16(0); // comment
        central.u16(0); // disk
        central.u16(0); // internal attributes
        central.u32(0); // external attributes
        central.u32(offset);
        central.bytes(name.constData(), name.size());
    }

    // The central cursor now stands right behind the last directory record, where the end record
    // belongs. The entry count is written twice, for this disk and for the whole archive.
    central.u32(0x06054B50);
    central.u16(0);
    central.u16(0);
    central.u16(quint16(entries.size()));
    central.u16(quint16(entries.size()));
    central.u32(quint32(centralTotal));
    central.u32(quint32(localTotal));
    central.u16(0);
    return out;
}
