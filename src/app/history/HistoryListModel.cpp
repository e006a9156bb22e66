#include "history/HistoryListModel.h"

#include "history/ClipFacts.h"
#include "history/HistoryFilter.h"
#include "settings/Localization.h"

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
    if (!index.isValid() || index.row() >= m_clips.size())
        return {};
    const ClipItem &clip = m_clips[index.row()];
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

void HistoryListModel::setClips(const QList<ClipItem> &clips)
{
    bool sameRows = clips.size() == m_clips.size();
    for (qsizetype i = 0; sameRows && i < clips.size(); ++i)
        sameRows = clips[i].id == m_clips[i].id;
    if (sameRows) {
        m_clips = clips;
        if (!m_clips.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(m_clips.size()) - 1));
        return;
    }
    beginResetModel();
    m_clips = clips;
    endResetModel();
}

int HistoryListModel::rowOf(const QUuid &id) const
{
    for (qsizetype i = 0; i < m_clips.size(); ++i) {
        if (m_clips[i].id == id)
            return int(i);
    }
    return -1;
}

std::optional<ClipItem> HistoryListModel::clipAt(int row) const
{
    if (row < 0 || row >= m_clips.size())
        return std::nullopt;
    return m_clips[row];
}
