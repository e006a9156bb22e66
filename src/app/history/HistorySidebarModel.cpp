/*
 * Turns the groups and the clip counts into one flat list of sidebar rows. The update builds a
 * complete new list, compares it with the one on show, and either refreshes the rows in place or
 * resets the model. Data, flags and the lookup by tag read only that stored list, so they answer
 * as of the last update.
 */
#include "history/HistorySidebarModel.h"

#include "settings/Localization.h"

HistorySidebarModel::HistorySidebarModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int HistorySidebarModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant HistorySidebarModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return row.title;
    case Qt::AccessibleTextRole:
        // Group rows have no label of their own beyond their name.
        if (row.kind == Kind::category)
            return Localization::substitute(Localization::text("%@，%@ 条"), {row.title, QString::number(row.count)});
        return row.title;
    case TagRole:
        return row.tag;
    case KindRole:
        return int(row.kind);
    case SymbolRole:
        return row.symbol;
    case CountRole:
        return row.count;
    case GroupRole:
        // An invalid variant marks a row that stands for no group.
        return row.group ? QVariant::fromValue(*row.group) : QVariant();
    default:
        return {};
    }
}

Qt::ItemFlags HistorySidebarModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return Qt::NoItemFlags;
    // A header can be neither clicked nor selected; the new group entry reacts to clicks but can't
    // become the selection.
    switch (m_rows[index.row()].kind) {
    case Kind::header:
        return Qt::NoItemFlags;
    case Kind::newGroup:
        return Qt::ItemIsEnabled;
    case Kind::category:
    case Kind::group:
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }
    return Qt::NoItemFlags;
}

void HistorySidebarModel::update(const QList<ClipGroup> &groups, const HistoryFilter::Counts &counts)
{
    QList<Row> rows;
    rows.append({Kind::category, HistoryFilter::favorites, Localization::text("收藏夹"), QStringLiteral("star"),
                 std::nullopt, counts.favorites});
    rows.append({Kind::category, HistoryFilter::recent, Localization::text("最近的"), QStringLiteral("clock"),
                 std::nullopt, counts.all});
    rows.append({Kind::header, QString(), Localization::text("分组"), QString(), std::nullopt, 0});
    // A group without an entry in the counts shows 0.
    for (const ClipGroup &group : groups)
        rows.append({Kind::group, HistoryFilter::groupTag(group.id), group.name, group.symbol, group,
                     counts.groups.value(group.id)});
    rows.append({Kind::newGroup, QString(), Localization::text("新建分组"), QStringLiteral("plus.circle"),
                 std::nullopt, 0});
    rows.append({Kind::header, QString(), Localization::text("类别"), QString(), std::nullopt, 0});
    // The case's number is the index into the counts, so that table needs a slot for each case
    // listed.
    for (CaptureType type : CaptureType::allCases())
        rows.append({Kind::category, type.rawValue(), type.title(), type.symbol(), std::nullopt,
                     counts.types[size_t(CaptureType::Case(type))]});

    // A renamed group keeps its tag and so the shape; two groups swapped differ in tag and force a
    // reset.
    bool sameShape = rows.size() == m_rows.size();
    // Testing the flag first keeps lists of unequal length from being indexed past the end.
    for (qsizetype i = 0; sameShape && i < rows.size(); ++i)
        sameShape = rows[i].kind == m_rows[i].kind && rows[i].tag == m_rows[i].tag;
    if (sameShape) {
        m_rows = rows;
        // The five fixed rows keep the last index valid even without groups.
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
        return;
    }
    // A reset makes attached views drop their current row and selection.
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int HistorySidebarModel::rowOf(const QString &tag) const
{
    // Headers and the new group entry carry an empty tag, which would otherwise match here.
    if (tag.isEmpty())
        return -1;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].tag == tag)
            return int(i);
    }
    return -1;
}
