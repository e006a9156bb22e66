/*
 * Keeps the history limits that each computer has stated in the shared file, and removes the clips
 * that none of them would keep. read() sorts the file's entries into statements and unreadable
 * values, state() brings this computer's own statement up to date and drops expired ones, and
 * write() puts both groups back. collect() applies the limits to the merged clips. The unreadable
 * values matter beyond being preserved: while there is one, collect() removes nothing.
 */
#include "sync/SyncComputer.h"

#include "support/JsonFields.h"
#include "support/ReferenceDate.h"
#include "support/UuidText.h"

#include <QJsonArray>

#include <algorithm>
#include <numeric>

namespace {

QJsonArray uuidArray(const QSet<QUuid> &ids)
{
    // A QSet has no fixed order, so the ids are sorted to give equal sets the same JSON.
    QList<QUuid> sorted(ids.cbegin(), ids.cend());
    std::sort(sorted.begin(), sorted.end());
    QJsonArray array;
    for (const QUuid &id : sorted)
        array.append(UuidText::toString(id));
    return array;
}

// A missing key is an empty set, but a value that is no array, or one bad element, refuses the
// whole set, so a group is never dropped unnoticed.
std::optional<QSet<QUuid>> uuidSet(const QJsonValue &value)
{
    if (value.isUndefined())
        return QSet<QUuid>();
    if (!value.isArray())
        return std::nullopt;
    QSet<QUuid> ids;
    for (const QJsonValue &element : value.toArray()) {
        // toString() turns an element that is no string into an empty one, which parse() refuses
        // for its length.
        const std::optional<QUuid> id = UuidText::parse(element.toString());
        if (!id)
            return std::nullopt;
        ids.insert(*id);
    }
    return ids;
}

// "fresh" (the clips captured moments ago) was stated by builds whose history limits
// favoured those clips; the limits no longer look at them, so the key is read as known
// and left out when the statement is written again.
const char *const knownKeys[] = {"id", "limit", "retentionDays", "groups", "fresh", "at"};

} // namespace

QJsonObject SyncComputer::toJson() const
{
    // Starts from the unknown keys and inserts the known ones over them, so the current values
    // win.
    QJsonObject object = unknownFields;
    object.insert(QStringLiteral("id"), UuidText::toString(id));
    // Without a count the key is still written, as null, which fromJson() tells apart from a
    // missing key.
    object.insert(QStringLiteral("limit"), limits.count ? QJsonValue(*limits.count) : QJsonValue());
    object.insert(QStringLiteral("retentionDays"), limits.retentionDays);
    object.insert(QStringLiteral("groups"), uuidArray(limits.groups));
    object.insert(QStringLiteral("at"), ReferenceDate::toSeconds(at));
    return object;
}

std::optional<SyncComputer> SyncComputer::fromJson(const QJsonObject &object)
{
    JsonFields fields(object);
    SyncComputer computer;
    computer.id = fields.uuid(QLatin1String("id"));
    const QJsonValue limit = object.value(QStringLiteral("limit"));
    // Null means that no count is stated. A missing key is undefined, not null, so it goes on to
    // integer() like any other value.
    if (!limit.isNull()) {
        computer.limits.count = fields.integer(QLatin1String("limit"));
        // The count is looked at only after a good read; a negative one refuses the statement.
        if (fields.ok() && *computer.limits.count < 0)
            return std::nullopt;
    }
    computer.limits.retentionDays = fields.integer(QLatin1String("retentionDays"));
    computer.at = ReferenceDate::fromSeconds(fields.number(QLatin1String("at")));
    const std::optional<QSet<QUuid>> groups = uuidSet(object.value(QStringLiteral("groups")));
    // All remaining checks meet here, before `groups` is dereferenced.
    if (!fields.ok() || !groups || computer.limits.retentionDays < 0 || !ReferenceDate::isPlausible(computer.at))
        return std::nullopt;
    computer.limits.groups = *groups;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        // Collects the keys not listed in `knownKeys`; a key added to the format has to be listed
        // there too, or it would be kept here as unknown as well.
        if (std::none_of(std::begin(knownKeys), std::end(knownKeys),
                         [&it](const char *known) { return it.key() == QLatin1String(known); }))
            computer.unknownFields.insert(it.key(), it.value());
    }
    return computer;
}

SyncComputer::Statements SyncComputer::read(const QJsonObject &fileFields)
{
    Statements statements;
    const QJsonValue value = fileFields.value(fileKey);
    if (value.isUndefined())
        return statements;
    if (!value.isArray()) {
        // The value is kept whole, so write() puts it back as an element of the new array instead
        // of losing it.
        statements.unreadable.append(value);
        return statements;
    }
    for (const QJsonValue &element : value.toArray()) {
        const std::optional<SyncComputer> computer = element.isObject() ? fromJson(element.toObject()) : std::nullopt;
        // The first statement of an id wins. A later one with the same id goes to the unreadable
        // values, so it is written back but also keeps collect() from removing clips.
        if (computer && std::none_of(statements.computers.cbegin(), statements.computers.cend(),
                                     [&computer](const SyncComputer &c) { return c.id == computer->id; }))
            statements.computers.append(*computer);
        else
            statements.unreadable.append(element);
    }
    return statements;
}

void SyncComputer::write(QJsonObject &fileFields, const Statements &statements)
{
    // With nothing to state the key goes away altogether, rather than staying as an empty array.
    if (statements.computers.isEmpty() && statements.unreadable.isEmpty()) {
        fileFields.remove(fileKey);
        return;
    }
    QList<SyncComputer> sorted = statements.computers;
    // Sorting by id makes the array independent of the order in which statements were added; the
    // unreadable values follow in the order they were read.
    std::sort(sorted.begin(), sorted.end(), [](const SyncComputer &a, const SyncComputer &b) { return a.id < b.id; });
    QJsonArray array;
    for (const SyncComputer &computer : sorted)
        array.append(computer.toJson());
    for (const QJsonValue &element : statements.unreadable)
        array.append(element);
    fileFields.insert(fileKey, array);
}

// Returns true when `statements` differ from before, be it through an expired statement, a new one
// or changed limits.
bool SyncComputer::state(Statements &statements, SyncComputer own, const QDateTime &now)
{
    bool changed = false;
    const qsizetype before = statements.computers.size();
    // Only other computers' statements expire; this computer's own is handled below, whatever its
    // age. This runs before the search, since removing elements would invalidate the iterator
    // found.
    statements.computers.removeIf([&now, &own](const SyncComputer &c) {
        return c.id != own.id && c.at <= now.addSecs(-lifetimeSeconds);
    });
    changed = statements.computers.size() != before;
    const auto found = std::find_if(statements.computers.begin(), statements.computers.end(),
                                    [&own](const SyncComputer &c) { return c.id == own.id; });
    if (found == statements.computers.end()) {
        own.at = now;
        statements.computers.append(own);
        return true;
    }
    // Equal limits leave `at` untouched, so the time tells when the limits were last stated, not
    // when the computer last synced. The result can still be true when another statement expired
    // above.
    if (found->limits == own.limits)
        return changed; // as stated: the statement stays as written
    own.at = now;
    // Taken over from the old statement, as the assignment below would otherwise wipe the keys
    // this version does not know.
    own.unknownFields = found->unknownFields;
    *found = own;
    return true;
}

qsizetype SyncComputer::collect(QList<ClipItem> &merged, const Statements &statements, const QDateTime &now)
{
    // Without statements nothing would be marked as kept and every clip would go. An unreadable
    // value may be a computer with wider limits, so nothing is removed then either.
    if (statements.computers.isEmpty() || !statements.unreadable.isEmpty())
        return 0;
    std::vector<qsizetype> order(size_t(merged.size()));
    // The identity order 0, 1, 2, ...: the clips are judged in the order they have in `merged`.
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::vector<bool> keep(order.size(), false);
    for (const SyncComputer &computer : statements.computers) {
        HistoryLimits limits = computer.limits;
        // Works on a copy, so the statement itself keeps its number: 30 days are applied as 31,
        // while 0 stays 0.
        if (limits.retentionDays >= 1)
            ++limits.retentionDays; // another computer's clock may be a day behind
        const std::vector<bool> dropped = limits.dropped(merged, order, now);
        // One computer that keeps a clip is enough. If the first drops clips 0 and 1 and the
        // second only clip 1, clip 0 stays and clip 1 goes.
        for (size_t i = 0; i < keep.size(); ++i)
            keep[i] = keep[i] || !dropped[i];
    }
    // removeIf() hands over the clip but not its index, so the position is counted along. It is
    // captured by reference, so the count carries on even if the predicate is copied.
    qsizetype position = 0;
    return merged.removeIf([&keep, &position](const ClipItem &) { return !keep[size_t(position++)]; });
}
