/*
 * Keeps workbooks in a hash and their keys in a list ordered by insertion; insert() alone changes
 * them, and keeps the byte total in step. A hit in find() does not put off eviction, but inserting
 * a key again makes it the newest.
 */
#include "tables/TableWorkbookCache.h"

#include "clips/ClipItem.h"
#include "styles/TableStyle.h"

QString TableWorkbookCache::key(const QByteArray &image, const QString &engine, const TableStyle &style)
{
    return ClipItem::digest(image) + engine + ClipItem::digest(style.jsonText());
}

std::optional<TableWorkbookCache::Entry> TableWorkbookCache::find(const QString &key) const
{
    const auto found = m_entries.constFind(key);
    if (found == m_entries.constEnd())
        return std::nullopt;
    return *found;
}

void TableWorkbookCache::insert(const QString &key, Entry entry)
{
    // Counts the workbook alone, not the tables kept with it.
    const qint64 size = entry.workbook.size();
    if (size > maxBytes)
        return;
    // A key already held is replaced, not counted twice.
    if (const auto old = m_entries.constFind(key); old != m_entries.constEnd()) {
        // Read before the removal, which invalidates `old`.
        m_bytes -= old->workbook.size();
        m_entries.remove(key);
        m_order.removeOne(key);
    }
    // Eight held entries are already one too many, as the new one is still to come. An emptied
    // cache ends the loop.
    while (!m_order.isEmpty() && (m_order.size() >= maxEntries || m_bytes + size > maxBytes)) {
        const QString oldest = m_order.takeFirst();
        const auto found = m_entries.constFind(oldest);
        if (found != m_entries.constEnd()) {
            m_bytes -= found->workbook.size();
            m_entries.remove(oldest);
        }
    }
    m_entries.insert(key, std::move(entry));
    m_order.append(key);
    m_bytes += size;
}
