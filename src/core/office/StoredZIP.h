#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// The one ZIP container writer: every entry is stored uncompressed, with a fixed
// timestamp, so that the same entries always give byte-identical archives. Office
// packages are small and built in memory, so the whole archive is one buffer.
class StoredZIP {
public:
    struct Entry {
        QString name;   // written as its UTF-8 bytes, unchanged ("word/document.xml")
        QByteArray data;
    };

    // The archive of the entries, in the order given. Input beyond what the classic
    // (non-ZIP64) format can describe - more than 65,535 entries, a name longer than
    // 65,535 bytes, or sizes and offsets past 4 GiB - gives an empty array rather than
    // a silently corrupt archive. No caller comes near those limits.
    static QByteArray archive(const QList<Entry> &entries);

    // The CRC-32 every ZIP tool checks (reflected polynomial EDB88320).
    static quint32 crc32(QByteArrayView data);
};
