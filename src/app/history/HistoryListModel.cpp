#include "history/HistoryListModel.h"

#include "clips/ClipSourceName.h"
#include "history/ClipFacts.h"
#include "history/HistoryFilter.h"
#include "settings/Localization.h"
#include "views/ClipRowChanges.h"

#include <QHash>

#include <algorithm>

HistoryListModel::HistoryListModel(ClipFacts &facts, const QList<ClipItem> &source, QObject *parent)
    : QAbstractListModel(parent)
    , m_facts(facts)
    , m_source(source)
{
}

int HistoryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

const ClipItem *HistoryListModel::find(qsizetype row) const
{
    Row &listed = m_rows[row];
    // A row found gone stays so until the rows follow the change.
    if (listed.at < 0)
        return nullptr;
    const qsizetype size = m_source.size();
    if (listed.at < size && m_source.at(listed.at).id == listed.id)
        return &m_source.at(listed.at);
    // The source changed under the rows (the change is still worked out on the pool):
    // the clip is looked for where the last one looked for had moved, outwards from
    // there, so that the few rows on screen are found in a look at the rows around them,
    // not a walk over the whole history each.
    const qsizetype guess = std::clamp<qsizetype>(listed.at + m_moved, 0, std::max<qsizetype>(size - 1, 0));
    for (qsizetype distance = 0; guess + distance < size || guess - distance >= 0; ++distance) {
        for (const qsizetype at : {guess + distance, guess - distance}) {
            if (at < 0 || at >= size || m_source.at(at).id != listed.id)
                continue;
            m_moved = at - listed.at;
            listed.at = int(at);
            return &m_source.at(at);
        }
    }
    listed.at = -1;
    return nullptr;
}

HistoryListModel::Row HistoryListModel::rowAt(int position) const
{
    return Row{m_source.at(position).id, position};
}

QString HistoryListModel::subtitle(const ClipItem &clip, ClipFacts &facts)
{
    const QString kind = facts.isMarkdown(clip) ? QStringLiteral("Markdown") : facts.type(clip).title();
    return Localization::substitute(Localization::text("%@ · %@"), {kind, ClipSourceName::shown(clip.source)});
}

QString HistoryListModel::symbol(const ClipItem &clip, ClipFacts &facts)
{
    if (clip.pinned)
        return QStringLiteral("pin.fill");
    if (facts.isMarkdown(clip))
        return QStringLiteral("text.document");
    return facts.type(clip).symbol();
}

QVariant HistoryListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    if (role == ClipIDRole)
        return m_rows.at(index.row()).id;
    const ClipItem *found = find(index.row());
    if (!found)
        return {};
    const ClipItem &clip = *found;
    switch (role) {
    case Qt::DisplayRole:
        return m_facts.title(clip);
    case Qt::AccessibleTextRole:
        return QString(m_facts.title(clip) + QLatin1Char('\n') + subtitle(clip, m_facts));
    case Qt::ToolTipRole:
        return QVariant();
    case SubtitleRole:
        return subtitle(clip, m_facts);
    case SymbolRole:
        return symbol(clip, m_facts);
    case MarkdownRole:
        return m_facts.isMarkdown(clip);
    case PinnedRole:
        return clip.pinned;
    case FavoriteRole:
        return clip.favorite().value_or(false);
    default:
        return {};
    }
}

void HistoryListModel::setRows(const QList<int> &rows, const ClipListChange *change)
{
    bool kept = false;
    m_moved = 0;
    const bool applied = ClipRowChanges::apply(
        [this](qsizetype row) -> const QUuid & { return m_rows.at(row).id; }, [this] { return m_rows.size(); },
        [this](qsizetype row, qsizetype count) {
            beginRemoveRows(QModelIndex(), int(row), int(row + count - 1));
            m_rows.remove(row, count);
            endRemoveRows();
        },
        [this, &rows](qsizetype row, qsizetype from, qsizetype count) {
            beginInsertRows(QModelIndex(), int(row), int(row + count - 1));
            insertRows(row, rows, from, count);
            endInsertRows();
        },
        [this, &rows, change, &kept](qsizetype row, qsizetype from) {
            Row &listed = m_rows[row];
            listed.at = rows[from];
            kept = true;
            // A clip keeps its content under its id; its marks, date and source may change.
            if (change && change->touches(listed.id))
                Q_EMIT dataChanged(index(int(row)), index(int(row)));
        },
        rows.size(), [this, &rows](qsizetype j) -> const QUuid & { return m_source.at(rows[j]).id; }, change);
    if (!applied) {
        if (change)
            relayout(rows);
        else
            reset(rows);
        return;
    }
    // Another search or filter: the rows read the clips as they are now, and the view
    // redraws them (the clips may have changed while a change of many was worked out on
    // the pool and the rows waited for it).
    if (!change && kept)
        Q_EMIT dataChanged(index(0), index(int(m_rows.size() - 1)));
}

void HistoryListModel::relayout(const QList<int> &rows)
{
    QList<Row> listed;
    listed.reserve(rows.size());
    for (int position : rows)
        listed.append(rowAt(position));
    adoptRows(std::move(listed));
}

void HistoryListModel::adoptRows(QList<Row> rows)
{
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The few indexes the view keeps (its current and selected rows, the row under the
    // pointer) follow their clips to their new rows, or go with them.
    const QModelIndexList kept = persistentIndexList();
    QList<QUuid> keptIds;
    keptIds.reserve(kept.size());
    for (const QModelIndex &index : kept)
        keptIds.append(index.row() < m_rows.size() ? m_rows.at(index.row()).id : QUuid());
    m_rows = std::move(rows);
    m_moved = 0;
    QModelIndexList moved;
    moved.reserve(kept.size());
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const int row = keptIds[i].isNull() ? -1 : rowOf(keptIds[i]);
        moved.append(row < 0 ? QModelIndex() : index(row, kept[i].column()));
    }
    changePersistentIndexList(kept, moved);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void HistoryListModel::reset(const QList<int> &rows)
{
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(rows.size());
    for (int position : rows)
        m_rows.append(rowAt(position));
    endResetModel();
}

void HistoryListModel::insertRows(qsizetype row, const QList<int> &rows, qsizetype from, qsizetype count)
{
    if (count <= 4) {
        for (qsizetype k = 0; k < count; ++k)
            m_rows.insert(row + k, rowAt(rows[from + k]));
        return;
    }
    // Many at once: the rows around them are moved into a new list once, not shifted
    // for each.
    QList<Row> merged;
    merged.reserve(m_rows.size() + count);
    merged.append(m_rows.constBegin(), m_rows.constBegin() + row);
    for (qsizetype k = 0; k < count; ++k)
        merged.append(rowAt(rows[from + k]));
    merged.append(m_rows.constBegin() + row, m_rows.constEnd());
    m_rows = std::move(merged);
}

QList<ClipItem> HistoryListModel::clips() const
{
    // Every row at once (tests, the test state): found by id through one index of the
    // source, as rows looked for one by one would each walk it when many of their clips
    // went.
    QHash<QUuid, qsizetype> positions;
    positions.reserve(m_source.size());
    for (qsizetype i = 0; i < m_source.size(); ++i)
        positions.insert(m_source.at(i).id, i);
    QList<ClipItem> clips;
    clips.reserve(m_rows.size());
    for (const Row &listed : std::as_const(m_rows)) {
        const auto found = positions.constFind(listed.id);
        if (listed.at >= 0 && found != positions.cend())
            clips.append(m_source.at(*found));
    }
    return clips;
}

int HistoryListModel::rowOf(const QUuid &id) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).id == id)
            return int(i);
    }
    return -1;
}

std::optional<ClipItem> HistoryListModel::clipAt(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return std::nullopt;
    if (const ClipItem *clip = find(row))
        return *clip;
    return std::nullopt;
}

std::optional<QUuid> HistoryListModel::idAt(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return std::nullopt;
    return m_rows.at(row).id;
}
