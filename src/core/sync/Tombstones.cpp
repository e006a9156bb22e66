#include "sync/Tombstones.h"

#include "clips/ClipMarks.h"
#include "sync/SyncMerge.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <vector>

namespace {

QByteArray jsonText(const QJsonValue &value)
{
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
}

} // namespace

Tombstones Tombstones::fromDeletions(const QList<Deletion> &deletions)
{
    Tombstones tombstones;
    tombstones.m_byID.reserve(deletions.size());
    for (const Deletion &deletion : deletions)
        tombstones.add(deletion);
    return tombstones;
}

void Tombstones::add(const Deletion &deletion)
{
    auto found = m_byID.find(deletion.id);
    if (found == m_byID.end()) {
        found = m_byID.insert(deletion.id, deletion);
    } else {
        Deletion &entry = *found;
        // Keys of a newer version are joined: the later tombstone's value of a key wins,
        // of equal dates the smaller one, so that every computer keeps the same.
        for (auto it = deletion.unknownFields.constBegin(); it != deletion.unknownFields.constEnd(); ++it) {
            const auto held = entry.unknownFields.constFind(it.key());
            const bool take = held == entry.unknownFields.constEnd() || deletion.at > entry.at
                || (deletion.at == entry.at && jsonText(it.value()) < jsonText(*held));
            if (take)
                entry.unknownFields.insert(it.key(), it.value());
        }
        if (deletion.at > entry.at)
            entry.at = deletion.at;
        if (!deletion.content.isEmpty() && (entry.content.isEmpty() || deletion.content < entry.content))
            entry.content = deletion.content;
    }
    index(*found);
}

void Tombstones::unite(const Tombstones &other)
{
    m_byID.reserve(m_byID.size() + other.m_byID.size());
    for (const Deletion &deletion : other.m_byID)
        add(deletion);
}

void Tombstones::learnContent(const QUuid &id, const QString &content)
{
    const auto found = m_byID.find(id);
    if (found == m_byID.end() || content.isEmpty() || (!found->content.isEmpty() && found->content <= content))
        return;
    found->content = content;
    index(*found);
}

void Tombstones::index(const Deletion &deletion)
{
    if (deletion.content.isEmpty())
        return;
    QDateTime &latest = m_byContent[deletion.content];
    if (!latest.isValid() || deletion.at > latest)
        latest = deletion.at;
}

bool Tombstones::isLive(const QDateTime &at, const QDateTime &now)
{
    return at > now.addSecs(-lifetimeSeconds);
}

Tombstones Tombstones::live(const QDateTime &now) const
{
    std::vector<const Deletion *> living;
    living.reserve(size_t(m_byID.size()));
    for (const Deletion &deletion : m_byID) {
        if (isLive(deletion.at, now))
            living.push_back(&deletion);
    }
    if (qsizetype(living.size()) == m_byID.size() && m_byID.size() <= maximumCount)
        return *this;
    if (qsizetype(living.size()) > maximumCount) {
        const auto later = [](const Deletion *a, const Deletion *b) {
            if (a->at != b->at)
                return a->at > b->at;
            return a->id < b->id;
        };
        std::nth_element(living.begin(), living.begin() + maximumCount, living.end(), later);
        living.resize(size_t(maximumCount));
    }
    Tombstones kept;
    kept.m_byID.reserve(qsizetype(living.size()));
    for (const Deletion *deletion : living)
        kept.add(*deletion);
    return kept;
}

Deletion Tombstones::clamped(Deletion deletion, const QDateTime &now, const Tombstones &held)
{
    const QDateTime horizon = ClipMarks::horizon(now);
    if (deletion.at <= horizon)
        return deletion;
    const auto earlier = held.m_byID.constFind(deletion.id);
    deletion.at = earlier != held.m_byID.cend() && earlier->at <= horizon ? earlier->at : now;
    return deletion;
}

Tombstones Tombstones::clamped(const QDateTime &now) const
{
    const QDateTime horizon = ClipMarks::horizon(now);
    if (std::none_of(m_byID.cbegin(), m_byID.cend(), [&horizon](const Deletion &d) { return d.at > horizon; }))
        return *this;
    Tombstones result;
    result.m_byID.reserve(m_byID.size());
    for (const Deletion &deletion : m_byID)
        result.add(clamped(deletion, now));
    return result;
}

QDateTime Tombstones::deletedAt(const QUuid &id, const QString &content) const
{
    QDateTime latest;
    if (const auto found = m_byID.constFind(id); found != m_byID.cend())
        latest = found->at;
    if (const auto found = m_byContent.constFind(content); found != m_byContent.cend() && (!latest.isValid() || *found > latest))
        latest = *found;
    return latest;
}

bool Tombstones::covers(const QUuid &id, const QString &content, const QDateTime &copiedAt) const
{
    if (m_byID.isEmpty())
        return false;
    const QDateTime at = deletedAt(id, content);
    return at.isValid() && at >= copiedAt;
}

bool Tombstones::covers(const ClipItem &clip) const
{
    return !m_byID.isEmpty() && covers(clip.id, SyncMerge::contentKey(clip), clip.createdAt);
}

std::optional<Deletion> Tombstones::value(const QUuid &id) const
{
    const auto found = m_byID.constFind(id);
    return found == m_byID.cend() ? std::nullopt : std::optional<Deletion>(*found);
}

QList<Deletion> Tombstones::toDeletions() const
{
    QList<Deletion> deletions(m_byID.cbegin(), m_byID.cend());
    std::sort(deletions.begin(), deletions.end(),
              [](const Deletion &a, const Deletion &b) { return a.id.toRfc4122() < b.id.toRfc4122(); });
    return deletions;
}
