#include "history/HistoryListModel.h"

#include "history/ClipFacts.h"
#include "history/HistoryFilter.h"
#include "settings/Localization.h"

#include <numeric>

HistoryListModel::HistoryListModel(ClipFacts &facts, QObject *parent)
    : QAbstractListModel(parent)
    , m_facts(facts)
{
}

int HistoryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QString HistoryListModel::subtitle(const ClipItem &clip, ClipFacts &facts)
{
    const QString kind = facts.isMarkdown(clip) ? QStringLiteral("Markdown") : facts.type(clip).title();
    return Localization::substitute(Localization::text("%@ · %@"), {kind, clip.source});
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

void HistoryListModel::setRows(const QList<ClipItem> &base, const QList<int> &rows)
{
    // Typing in the search keeps the same clips (the same list data) and changes only
    // which rows show; a change of the clips brings a new list.
    const bool sameBase = base.constData() == m_base.constData() && base.size() == m_base.size();
    bool sameRows = rows.size() == m_rows.size();
    if (sameRows && sameBase) {
        sameRows = rows == m_rows;
    } else {
        for (qsizetype i = 0; sameRows && i < rows.size(); ++i)
            sameRows = base[rows[i]].id == at(int(i)).id;
    }
    if (sameRows) {
        m_base = base;
        m_rows = rows;
        if (!m_rows.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
        return;
    }
    beginResetModel();
    m_base = base;
    m_rows = rows;
    endResetModel();
}

void HistoryListModel::setClips(const QList<ClipItem> &clips)
{
    QList<int> rows(clips.size());
    std::iota(rows.begin(), rows.end(), 0);
    setRows(clips, rows);
}

QList<ClipItem> HistoryListModel::clips() const
{
    QList<ClipItem> listed;
    listed.reserve(m_rows.size());
    for (int row : m_rows)
        listed.append(m_base[row]);
    return listed;
}

int HistoryListModel::rowOf(const QUuid &id) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_base[m_rows[i]].id == id)
            return int(i);
    }
    return -1;
}

std::optional<ClipItem> HistoryListModel::clipAt(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return std::nullopt;
    return at(row);
}

std::optional<QUuid> HistoryListModel::idAt(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return std::nullopt;
    return at(row).id;
}
