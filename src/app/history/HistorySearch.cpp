#include "history/HistorySearch.h"

#include "clips/ClipSearch.h"
#include "store/ClipboardStore.h"

void HistorySearch::forget()
{
    m_steps.clear();
}

HistorySearch::Found HistorySearch::visible(const ClipboardStore &store)
{
    return visible(store.items(), store.search());
}

HistorySearch::Found HistorySearch::visible(const QList<ClipItem> &base, const QString &search)
{
    if (m_steps.isEmpty())
        m_steps = {Step{QString(), ClipboardStore::displayOrder(base)}};
    const QString query = ClipSearch::prepared(search);
    // A clip that contains the longer query contains every beginning of it, ignoring
    // case character by character, so the answer to a beginning holds all its answers.
    // The empty query, a beginning of every query, always stays.
    while (m_steps.size() > 1 && !query.startsWith(m_steps.last().query))
        m_steps.removeLast();
    if (m_steps.last().query != query) {
        const QList<int> &candidates = m_steps.last().rows;
        QList<int> rows;
        rows.reserve(candidates.size());
        for (int row : candidates) {
            if (ClipSearch::matches(base[row], query))
                rows.append(row);
        }
        m_steps.append({query, rows});
    }
    return {base, m_steps.last().rows};
}
