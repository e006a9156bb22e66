/*
 * Keeps deletion marks in two hash layers per object, a shared base and a small recent one, each
 * indexed by id and by content. A change enters through add(), which asks ownBase() whether the
 * base may be changed in place and otherwise writes to the recent layer. Reads go through find()
 * and every(), which let a recent entry hide the base entry of the same id. m_recentOnly must
 * match the recent ids that the base lacks, since size() and isEmpty() rest on it.
 */
#include "sync/Tombstones.h"

#include "clips/ClipMarks.h"
#include "sync/SyncMerge.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

QByteArray jsonText(const QJsonValue &value)
{
    // A JSON document's root must be an array or an object, so the array lets a bare number or
    // text be written and compared as bytes.
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
}

// Joins `deletion` into the entry of its id: the later date wins, a known content fills
// in an unknown one (of two, the smaller).
void joinInto(Deletion &entry, const Deletion &deletion)
{
    // Keys of a newer version are joined: the later tombstone's value of a key wins,
    // of equal dates the smaller one, so that every computer keeps the same.
    for (auto it = deletion.unknownFields.constBegin(); it != deletion.unknownFields.constEnd(); ++it) {
        const auto held = entry.unknownFields.constFind(it.key());
        const bool take = held == entry.unknownFields.constEnd() || deletion.at > entry.at
            || (deletion.at == entry.at && jsonText(it.value()) < jsonText(*held));
        if (take)
            entry.unknownFields.insert(it.key(), it.value());
    }
    // The date moves only after the loop above, which compares against the entry's old date to
    // choose between the values of a key.
    if (deletion.at > entry.at)
        entry.at = deletion.at;
    // The content is chosen apart from the date: an entry of 10:00 with "b" joined with one of
    // 9:00 with "a" keeps 10:00 and takes "a".
    if (!deletion.content.isEmpty() && (entry.content.isEmpty() || deletion.content < entry.content))
        entry.content = deletion.content;
}

// A recent layer this large next to its base is copied into it at once: a quarter of the
// base keeps that copy's cost, spread over the marks that filled the layer, constant per
// mark, while a user's deletions (a few, or one history's worth) never reach it.
bool layerTooLarge(qsizetype recent, qsizetype base)
{
    // With a base of 8,000 marks the limit is 4,096, with 100,000 it is 25,000; exactly that many
    // still stay in the layer.
    return recent > std::max<qsizetype>(4096, base / 4);
}

} // namespace

void Tombstones::Layer::index(const Deletion &deletion)
{
    if (deletion.content.isEmpty())
        return;
    QDateTime &latest = byContent[deletion.content];
    if (!latest.isValid() || deletion.at > latest)
        latest = deletion.at;
}

void Tombstones::Layer::put(const Deletion &deletion)
{
    auto found = byID.find(deletion.id);
    if (found == byID.end())
        found = byID.insert(deletion.id, deletion);
    else
        joinInto(*found, deletion);
    // The joined entry is indexed, not the argument: a later deletion that lacks the content still
    // moves the date of the content already known for that id.
    index(*found);
}

void Tombstones::Layer::fold(const Layer &recent)
{
    for (const Deletion &deletion : recent.byID)
        byID.insert(deletion.id, deletion);
    // Dates per content are compared, not replaced, because another id in this layer may hold the
    // same content with a later date.
    for (auto it = recent.byContent.cbegin(); it != recent.byContent.cend(); ++it) {
        QDateTime &latest = byContent[it.key()];
        if (!latest.isValid() || *it > latest)
            latest = *it;
    }
}

Tombstones Tombstones::fromDeletions(const QList<Deletion> &deletions)
{
    Tombstones tombstones;
    tombstones.m_base = std::make_shared<Layer>();
    tombstones.m_base->byID.reserve(deletions.size());
    for (const Deletion &deletion : deletions)
        tombstones.m_base->put(deletion);
    return tombstones;
}

Tombstones::Layer *Tombstones::ownBase()
{
    if (!m_base) {
        m_base = std::make_shared<Layer>(std::move(m_recent));
        m_recent = {};
        m_recentOnly = 0;
        return m_base.get();
    }
    // A count of one cannot rise meanwhile: only copying this very object could share the base
    // again, and that must not run beside a change to it.
    if (m_base.use_count() != 1)
        return nullptr;
    // The copy that shared the base (on another thread) is gone: what it read of the
    // base happened before it let go, and so before this changes it.
    std::atomic_thread_fence(std::memory_order_acquire);
    if (!m_recent.byID.isEmpty()) {
        m_base->fold(m_recent);
        m_recent = {};
        m_recentOnly = 0;
    }
    return m_base.get();
}

// Needs a base, which add() ensures by coming here only after ownBase() found one that is shared.
// The other copies keep the old base untouched.
void Tombstones::detach()
{
    auto copy = std::make_shared<Layer>(*m_base);
    copy->fold(m_recent);
    m_base = std::move(copy);
    m_recent = {};
    m_recentOnly = 0;
}

// The pointer leads into a hash of this object, so it must not be used after the next change.
const Deletion *Tombstones::find(const QUuid &id) const
{
    if (!m_recent.byID.isEmpty()) {
        if (const auto found = m_recent.byID.constFind(id); found != m_recent.byID.cend())
            return &*found;
    }
    if (m_base) {
        if (const auto found = m_base->byID.constFind(id); found != m_base->byID.cend())
            return &*found;
    }
    return nullptr;
}

template <typename Visit>
bool Tombstones::every(Visit visit) const
{
    for (const Deletion &deletion : m_recent.byID) {
        if (!visit(deletion))
            return false;
    }
    if (!m_base)
        return true;
    // The lookup per base entry is spared when nothing is layered over the base.
    const bool layered = !m_recent.byID.isEmpty();
    for (const Deletion &deletion : m_base->byID) {
        if (layered && m_recent.byID.contains(deletion.id))
            continue;
        if (!visit(deletion))
            return false;
    }
    return true;
}

void Tombstones::add(const Deletion &deletion)
{
    if (Layer *base = ownBase()) {
        base->put(deletion);
        return;
    }
    if (!m_recent.byID.contains(deletion.id)) {
        // The recent entry stands for the base's one: it starts as that entry.
        if (const auto held = m_base->byID.constFind(deletion.id); held != m_base->byID.cend())
            m_recent.byID.insert(deletion.id, *held);
        else
            ++m_recentOnly;
    }
    // The entry is seeded from the base first, so this joins with what the base knew, and fold()
    // may later overwrite the base entry without losing anything.
    m_recent.put(deletion);
    if (layerTooLarge(m_recent.byID.size(), m_base->byID.size()))
        detach();
}

void Tombstones::unite(const Tombstones &other)
{
    if (other.isEmpty())
        return;
    if (isEmpty()) {
        *this = other;
        return;
    }
    // Room for the sum is an upper bound, as ids on both sides are counted twice. While the base
    // is shared nothing is reserved, and add() fills the recent layer until detach() gives this
    // copy a base of its own.
    if (Layer *base = ownBase())
        base->byID.reserve(base->byID.size() + other.size());
    other.every([this](const Deletion &deletion) {
        add(deletion);
        return true;
    });
}

void Tombstones::learnContent(const QUuid &id, const QString &content)
{
    const Deletion *found = find(id);
    if (!found || content.isEmpty() || (!found->content.isEmpty() && found->content <= content))
        return;
    // A copy is taught because add() may change the hash that `found` points into. Its date stays,
    // so only the content can change.
    Deletion taught = *found;
    taught.content = content;
    add(taught);
}

bool Tombstones::operator==(const Tombstones &other) const
{
    if (size() != other.size())
        return false;
    if (m_base == other.m_base && m_recent.byID == other.m_recent.byID)
        return true;
    // Ids are unique and the sizes are equal, so finding each of these marks in the other proves
    // both sets the same, however they are split into layers.
    return every([&other](const Deletion &deletion) {
        const Deletion *held = other.find(deletion.id);
        return held && *held == deletion;
    });
}

bool Tombstones::isLive(const QDateTime &at, const QDateTime &now)
{
    // A tombstone dated exactly 2,592,000 seconds before now is already gone.
    return at > now.addSecs(-lifetimeSeconds);
}

Tombstones Tombstones::live(const QDateTime &now) const
{
    // Pointers suffice while choosing, since nothing changes the layers before the chosen marks
    // are copied.
    std::vector<const Deletion *> living;
    living.reserve(size_t(size()));
    every([&living, &now](const Deletion &deletion) {
        if (isLive(deletion.at, now))
            living.push_back(&deletion);
        return true;
    });
    // With nothing to drop, the copy returned shares the base instead of building a new one.
    if (qsizetype(living.size()) == size() && size() <= maximumCount)
        return *this;
    if (qsizetype(living.size()) > maximumCount) {
        const auto later = [](const Deletion *a, const Deletion *b) {
            if (a->at != b->at)
                return a->at > b->at;
            return a->id < b->id;
        };
        // Only the choice matters, not the order within it: of 100,003 living marks the three that
        // sort last are dropped. Breaking ties by id leaves no two marks equal, so the choice is
        // always the same.
        std::nth_element(living.begin(), living.begin() + maximumCount, living.end(), later);
        living.resize(size_t(maximumCount));
    }
    Tombstones kept;
    kept.m_base = std::make_shared<Layer>();
    kept.m_base->byID.reserve(qsizetype(living.size()));
    for (const Deletion *deletion : living)
        kept.m_base->put(*deletion);
    return kept;
}

Deletion Tombstones::clamped(Deletion deletion, const QDateTime &now, const Tombstones &held)
{
    const QDateTime horizon = ClipMarks::horizon(now);
    if (deletion.at <= horizon)
        return deletion;
    const Deletion *earlier = held.find(deletion.id);
    // Without the earlier date, a deletion arriving again would be dated at each new `now` and
    // could cover copies made in between. An earlier entry that is itself beyond the horizon gives
    // no usable date.
    deletion.at = earlier && earlier->at <= horizon ? earlier->at : now;
    return deletion;
}

Tombstones Tombstones::clamped(const QDateTime &now) const
{
    const QDateTime horizon = ClipMarks::horizon(now);
    if (every([&horizon](const Deletion &deletion) { return deletion.at <= horizon; }))
        return *this;
    Tombstones result;
    result.m_base = std::make_shared<Layer>();
    result.m_base->byID.reserve(size());
    every([&result, &now](const Deletion &deletion) {
        result.m_base->put(clamped(deletion, now));
        return true;
    });
    return result;
}

QDateTime Tombstones::deletedAt(const QUuid &id, const QString &content) const
{
    QDateTime latest;
    if (const Deletion *found = find(id))
        latest = found->at;
    // Both layers are asked, as either may hold the later date for a content. Empty content
    // matches nothing here, because index() never stores it.
    const auto later = [&latest, &content](const Layer &layer) {
        if (const auto found = layer.byContent.constFind(content); found != layer.byContent.cend()
            && (!latest.isValid() || *found > latest))
            latest = *found;
    };
    if (!m_recent.byContent.isEmpty())
        later(m_recent);
    if (m_base)
        later(*m_base);
    return latest;
}

bool Tombstones::covers(const QUuid &id, const QString &content, const QDateTime &copiedAt) const
{
    if (isEmpty())
        return false;
    const QDateTime at = deletedAt(id, content);
    // A deletion at the same moment as the copy wins. The validity check keeps a clip without a
    // tombstone from counting as deleted when its own date is invalid.
    return at.isValid() && at >= copiedAt;
}

bool Tombstones::covers(const ClipItem &clip) const
{
    // Asking isEmpty() first spares working out the content key when there are no tombstones.
    return !isEmpty() && covers(clip.id, SyncMerge::contentKey(clip), clip.createdAt);
}

std::optional<Deletion> Tombstones::value(const QUuid &id) const
{
    const Deletion *found = find(id);
    return found ? std::optional<Deletion>(*found) : std::nullopt;
}

QList<Deletion> Tombstones::toDeletions() const
{
    QList<Deletion> deletions;
    deletions.reserve(size());
    every([&deletions](const Deletion &deletion) {
        deletions.append(deletion);
        return true;
    });
    // The hash order is arbitrary, so the list is sorted by the ids' 16 bytes.
    std::sort(deletions.begin(), deletions.end(),
              [](const Deletion &a, const Deletion &b) { return a.id.toRfc4122() < b.id.toRfc4122(); });
    return deletions;
}
