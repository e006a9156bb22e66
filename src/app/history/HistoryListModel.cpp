#include "history/HistoryListModel.h"

#include "clips/ClipSourceName.h"
#include "history/ClipFacts.h"
#include "history/HistoryFilter.h"
#include "settings/Localization.h"
#include "support/BackgroundWork.h"
#include "views/ClipRowChanges.h"

#include <numeric>

HistoryListModel::HistoryListModel(ClipFacts &facts, QObject *parent)
    : QAbstractListModel(parent)
    , m_facts(facts)
{
}

int HistoryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_clips.size());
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
    if (!index.isValid() || index.row() >= m_clips.size())
        return {};
    const ClipItem &clip = at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return m_facts.title(clip);
    case Qt::AccessibleTextRole:
        return QString(m_facts.title(clip) + QLatin1Char('\n') + subtitle(clip, m_facts));
    case Qt::ToolTipRole:
        return QVariant();
    case ClipIDRole:
        return clip.id;
    case SubtitleRole:
        return subtitle(clip, m_facts);
    case SymbolRole:
        return symbol(clip, m_facts);
    case MarkdownRole:
        return m_facts.isMarkdown(clip);
    case PinnedRole:
        return clip.pinned;
    case FavoriteRole:
        return clip.favorite.value_or(false);
    default:
        return {};
    }
}

namespace {

// What a row shows of a clip besides its content, which never changes under an id.
bool showsDifferently(const ClipItem &a, const ClipItem &b)
{
    return a.pinned != b.pinned || a.favorite != b.favorite || a.groupID != b.groupID || a.createdAt != b.createdAt
        || a.source != b.source;
}

} // namespace

void HistoryListModel::setRows(const QList<ClipItem> &base, const QList<int> &rows, const ClipListChange *change)
{
    const bool applied = ClipRowChanges::apply(
        [this](qsizetype row) -> const QUuid & { return at(row).id; }, [this] { return m_clips.size(); },
        [this](qsizetype row, qsizetype count) {
            beginRemoveRows(QModelIndex(), int(row), int(row + count - 1));
            m_clips.remove(row, count);
            endRemoveRows();
        },
        [this, &base, &rows](qsizetype row, qsizetype from, qsizetype count) {
            beginInsertRows(QModelIndex(), int(row), int(row + count - 1));
            insertClips(row, base, rows, from, count);
            endInsertRows();
        },
        [this, &base, &rows, change](qsizetype row, qsizetype from) {
            const ClipItem &clip = base[rows[from]];
            if ((!change || change->touches(clip.id)) && showsDifferently(at(row), clip)) {
                m_clips[row] = std::make_shared<const ClipItem>(clip);
                Q_EMIT dataChanged(index(int(row)), index(int(row)));
            }
        },
        rows.size(), [&base, &rows](qsizetype j) -> const QUuid & { return base[rows[j]].id; }, change);
    if (applied)
        return;
    if (change)
        relayout(base, rows);
    else
        reset(base, rows);
}

void HistoryListModel::relayout(const QList<ClipItem> &base, const QList<int> &rows)
{
    QList<Row> clips;
    clips.reserve(rows.size());
    for (int row : rows)
        clips.append(std::make_shared<const ClipItem>(base[row]));
    adoptRows(std::move(clips));
}

void HistoryListModel::adoptRows(QList<Row> clips)
{
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The few indexes the view keeps (its current and selected rows, the row under the
    // pointer) follow their clips to their new rows, or go with them.
    const QModelIndexList kept = persistentIndexList();
    QList<QUuid> keptIds;
    keptIds.reserve(kept.size());
    for (const QModelIndex &index : kept)
        keptIds.append(index.row() < m_clips.size() ? at(index.row()).id : QUuid());
    releaseOnPool(std::exchange(m_clips, std::move(clips)));
    QModelIndexList moved;
    moved.reserve(kept.size());
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const int row = keptIds[i].isNull() ? -1 : rowOf(keptIds[i]);
        moved.append(row < 0 ? QModelIndex() : index(row, kept[i].column()));
    }
    changePersistentIndexList(kept, moved);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void HistoryListModel::reset(const QList<ClipItem> &base, const QList<int> &rows)
{
    beginResetModel();
    m_clips.clear();
    m_clips.reserve(rows.size());
    for (int row : rows)
        m_clips.append(std::make_shared<const ClipItem>(base[row]));
    endResetModel();
}

void HistoryListModel::insertClips(qsizetype row, const QList<ClipItem> &base, const QList<int> &rows, qsizetype from,
                                   qsizetype count)
{
    if (count <= 4) {
        for (qsizetype k = 0; k < count; ++k)
            m_clips.insert(row + k, std::make_shared<const ClipItem>(base[rows[from + k]]));
        return;
    }
    // Many at once: the clips around them are moved into a new list once, not shifted
    // for each.
    QList<Row> merged;
    merged.reserve(m_clips.size() + count);
    for (qsizetype i = 0; i < row; ++i)
        merged.append(std::move(m_clips[i]));
    for (qsizetype k = 0; k < count; ++k)
        merged.append(std::make_shared<const ClipItem>(base[rows[from + k]]));
    for (qsizetype i = row; i < m_clips.size(); ++i)
        merged.append(std::move(m_clips[i]));
    m_clips = std::move(merged);
}

void HistoryListModel::setClips(const QList<ClipItem> &clips)
{
    QList<int> rows(clips.size());
    std::iota(rows.begin(), rows.end(), 0);
    setRows(clips, rows);
}

QList<ClipItem> HistoryListModel::clips() const
{
    QList<ClipItem> clips;
    clips.reserve(m_clips.size());
    for (const Row &row : m_clips)
        clips.append(*row);
    return clips;
}

int HistoryListModel::rowOf(const QUuid &id) const
{
    for (qsizetype i = 0; i < m_clips.size(); ++i) {
        if (at(i).id == id)
            return int(i);
    }
    return -1;
}

std::optional<ClipItem> HistoryListModel::clipAt(int row) const
{
    if (row < 0 || row >= m_clips.size())
        return std::nullopt;
    return at(row);
}

std::optional<QUuid> HistoryListModel::idAt(int row) const
{
    if (row < 0 || row >= m_clips.size())
        return std::nullopt;
    return at(row).id;
}
