/*
 * Remembers what was worked out from a clip, by its id, for as long as its fingerprint stays the
 * same; the Markdown check waits until first asked for.
 */
#include "history/ClipFacts.h"

#include <QSet>

ClipFacts::Facts &ClipFacts::entry(const ClipItem &clip)
{
    auto found = m_facts.find(clip.id);
    // A clip that came back under the same id with other content (a synced edit) is
    // looked at again.
    if (found == m_facts.end() || found->fingerprint != clip.fingerprint) {
        Facts facts;
        facts.fingerprint = clip.fingerprint;
        facts.type = clip.captureType();
        facts.title = clip.title();
        // Replaces an outdated entry whole, so its Markdown answer is forgotten too.
        found = m_facts.insert(clip.id, std::move(facts));
    }
    return *found;
}

// The reference points into the hash: a later lookup that inserts, or keepOnly(), can invalidate
// it.
const ClipFacts::Facts &ClipFacts::of(const ClipItem &clip)
{
    return entry(clip);
}

bool ClipFacts::isMarkdown(const ClipItem &clip)
{
    Facts &facts = entry(clip);
    if (!facts.isMarkdown)
        facts.isMarkdown = clip.isMarkdown();
    return *facts.isMarkdown;
}

void ClipFacts::keepOnly(const QList<ClipItem> &items)
{
    // Entries of gone clips may stay here, but no more entries than items remain.
    if (m_facts.size() <= items.size())
        return;
    QSet<QUuid> present;
    present.reserve(items.size());
    for (const ClipItem &clip : items)
        present.insert(clip.id);
    m_facts.removeIf([&present](const QHash<QUuid, Facts>::iterator &entry) { return !present.contains(entry.key()); });
}
