/*
 * Narrows the store's clips to those that pass the search and each filter that is set. The setters
 * only keep the value and emit, and no list is cached, so a reader has to call shelfItems() again
 * after a signal. The types and sources on offer come from all the store's items, not from the
 * filtered list, so setting one filter does not shrink the choices of another.
 */
#include "shelfcards/ShelfFilter.h"

#include "clips/ClipGroup.h"
#include "clips/ClipSearch.h"
#include "clips/ClipSourceName.h"
#include "clips/PreparedClip.h"
#include "store/ClipboardStore.h"

#include <QHash>
#include <QSet>

#include <algorithm>

ShelfFilter::ShelfFilter(ClipboardStore &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
    // The shelf never filters by a group that no longer exists.
    connect(&store, &ClipboardStore::groupDeleted, this, [this](const QUuid &id) {
        // Deleting some other group leaves the filter alone and emits nothing.
        if (m_shelfGroupFilter == id)
            setShelfGroupFilter(std::nullopt);
    });
}

void ShelfFilter::setShelfTypeFilter(const std::optional<CaptureType> &value)
{
    m_shelfTypeFilter = value;
    Q_EMIT shelfTypeFilterChanged();
}

void ShelfFilter::setShelfSourceFilter(const std::optional<QString> &value)
{
    m_shelfSourceFilter = value;
    Q_EMIT shelfSourceFilterChanged();
}

void ShelfFilter::setShelfGroupFilter(const std::optional<QUuid> &value)
{
    m_shelfGroupFilter = value;
    Q_EMIT shelfGroupFilterChanged();
}

void ShelfFilter::setShelfQuery(const QString &value)
{
    m_shelfQuery = value;
    Q_EMIT shelfQueryChanged();
}

void ShelfFilter::setShelfSearchActive(bool value)
{
    m_shelfSearchActive = value;
    Q_EMIT shelfSearchActiveChanged();
}

QList<ClipItem> ShelfFilter::shelfItems(qsizetype limit) const
{
    // Composed once here rather than per clip; the stored filter keeps the spelling it was given.
    const std::optional<QString> source
        = m_shelfSourceFilter ? std::optional<QString>(m_shelfSourceFilter->normalized(QString::NormalizationForm_C))
                              : std::nullopt;
    const QString needle = ClipSearch::prepared(m_shelfQuery);
    return m_store.inDisplayOrder([this, &source, &needle](const ClipItem &clip) {
        if (!ClipSearch::matches(clip, needle))
            return false;
        if (m_shelfTypeFilter && clip.captureType() != *m_shelfTypeFilter)
            return false;
        if (source) {
            // Both branches give a composed name to compare with `source`; a clip without a
            // prepared form has its name composed here, on each call.
            const PreparedClip *form = clip.prepared();
            const QString composed = form ? form->composedSource()
                                          : ClipSourceName::shown(clip.source).normalized(QString::NormalizationForm_C);
            if (composed != *source)
                return false;
        }
        if (m_shelfGroupFilter && clip.groupID() != m_shelfGroupFilter)
            return false;
        return true;
    }, limit);
}

bool ShelfFilter::shelfFilterActive() const
{
    return m_shelfTypeFilter || m_shelfSourceFilter || m_shelfGroupFilter;
}

bool ShelfFilter::shelfQueryActive() const
{
    // A query of nothing but spaces counts as no search.
    return !m_shelfQuery.trimmed().isEmpty();
}

void ShelfFilter::clearShelfFilters()
{
    // Going through the setters emits all five signals, one after another, so a listener to the
    // first still sees the old values of the rest.
    setShelfTypeFilter(std::nullopt);
    setShelfSourceFilter(std::nullopt);
    setShelfGroupFilter(std::nullopt);
    setShelfQuery(QString());
    setShelfSearchActive(false);
}

void ShelfFilter::cycleShelfGroup(bool backwards)
{
    // The unfiltered shelf is the first stop. With groups A and B, going forwards runs none, A, B,
    // none; going backwards from none gives B.
    QList<std::optional<QUuid>> cycle{std::nullopt};
    const QList<ClipGroup> groups = m_store.groups();
    for (const ClipGroup &group : groups)
        cycle.append(group.id);
    const qsizetype n = cycle.size();
    // Without groups there is nowhere to go, so no signal is emitted.
    if (n < 2)
        return;
    const qsizetype found = cycle.indexOf(m_shelfGroupFilter);
    // A filter that is not in the list counts as the unfiltered stop.
    const qsizetype position = found < 0 ? 0 : found;
    // Adding n keeps the backward step from going negative: with n = 3, position 0 goes to (0 + 3
    // - 1) % 3 = 2.
    setShelfGroupFilter(cycle[backwards ? (position + n - 1) % n : (position + 1) % n]);
}

QList<CaptureType> ShelfFilter::availableTypes() const
{
    QSet<CaptureType> present;
    const QList<ClipItem> items = m_store.items();
    for (const ClipItem &clip : items)
        present.insert(clip.captureType());
    QList<CaptureType> types;
    // The set has no order of its own, so walking allCases() gives the result a stable one.
    for (CaptureType type : CaptureType::allCases()) {
        if (present.contains(type))
            types.append(type);
    }
    return types;
}

QStringList ShelfFilter::availableSources() const
{
    // Canonically equivalent names are one source; the first spelling seen is shown.
    QHash<QString, int> counts;
    QHash<QString, QString> shown;
    const QList<ClipItem> items = m_store.items();
    for (const ClipItem &clip : items) {
        const QString source = ClipSourceName::shown(clip.source);
        const QString key = source.normalized(QString::NormalizationForm_C);
        ++counts[key];
        if (!shown.contains(key))
            shown.insert(key, source);
    }
    QStringList keys = counts.keys();
    // Most used first. The tie-break makes the order total, since the keys are unique; otherwise
    // ties would follow the hash's arbitrary order.
    std::sort(keys.begin(), keys.end(), [&counts](const QString &a, const QString &b) {
        const int countA = counts.value(a);
        const int countB = counts.value(b);
        if (countA != countB)
            return countA > countB;
        // Code point order (UTF-16 order differs above the basic plane).
        return a.toUcs4() < b.toUcs4();
    });
    QStringList sources;
    for (const QString &key : keys)
        sources.append(shown.value(key));
    return sources;
}

