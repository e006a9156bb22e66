#pragma once

#include "tables/RecognizedTable.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class TableStyle;

// The last few workbooks made from recognised pictures, so that the same picture,
// recognised by the same engine and written in the same table style, is not recognised
// twice: at most 8 workbooks and 20 MiB together, the oldest going first; a workbook
// larger than that is never kept. Lives in memory only, as long as the process.
//
// A plain value; main thread in the program.
class TableWorkbookCache {
public:
    static constexpr qsizetype maxEntries = 8;
    static constexpr qint64 maxBytes = 20 * 1024 * 1024;

    struct Entry {
        QByteArray workbook;
        // What the workbook was made of, for a drop into a spreadsheet.
        QList<RecognizedTable> tables;
    };

    // The picture's SHA-256, the engine's name and the SHA-256 of the table style's
    // JSON, one after the other: the same picture by the other engine, or after a
    // change of the table style, is another key.
    static QString key(const QByteArray &image, const QString &engine, const TableStyle &style);

    // Leaves the order as it is.
    std::optional<Entry> find(const QString &key) const;
    // Keeps the entry (evicting from the oldest until it fits) unless its workbook alone
    // is larger than maxBytes: then nothing changes.
    void insert(const QString &key, Entry entry);

    qsizetype size() const { return m_order.size(); }
    qint64 bytes() const { return m_bytes; }
    // The keys, oldest first.
    const QList<QString> &order() const { return m_order; }

private:
    QHash<QString, Entry> m_entries;
    QList<QString> m_order;
    qint64 m_bytes = 0;
};
