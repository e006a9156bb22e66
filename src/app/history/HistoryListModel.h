#pragma once

#include "clips/ClipItem.h"
#include "clips/ClipListChange.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QUuid>

#include <optional>

class ClipFacts;

// The clips of the history window's list, one row per clip of the current filter and
// search, in their order. One view paints every row (HistoryItemDelegate), so a history
// of ten thousand clips costs ten thousand small records, not widgets. Main thread only.
class HistoryListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        ClipIDRole = Qt::UserRole + 1, // QUuid
        SubtitleRole,                  // "Markdown · Firefox"
        SymbolRole,                    // the row's icon
        MarkdownRole,
        PinnedRole,
        FavoriteRole,
    };

    // Lists clips of `source` (the store's clips, read where they are: the model keeps
    // an id per row, never a copy of a clip). Both must outlive the model.
    HistoryListModel(ClipFacts &facts, const QList<ClipItem> &source, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // The rows to show: the clips at `rows` of the source as it stands, in that order.
    // Clips that stay keep their rows (redrawn in place when `change` says they changed)
    // and the others are removed and inserted, so that the view keeps its selection and a
    // new clip costs one row, not the list. `change` names the only clips that may have
    // come, gone, moved or changed (what the store says of its last change); without it
    // the ids of both lists are compared. When the rows change in many places, they are
    // laid out anew: with a change (a sync pass that brought thousands) as one new layout
    // in which the rows that stay keep their selection; without one (another search or
    // filter) as a new list.
    void setRows(const QList<int> &rows, const ClipListChange *change = nullptr);
    // A row: the clip's id, and where the source held it when the row was made (looked up
    // again by id when the source has changed since).
    struct Row {
        QUuid id;
        int at = -1;
    };
    // Shows `rows`, made elsewhere (on the pool) for a change in many places, as one new
    // layout in which the rows the view keeps (selection, current row) follow their
    // clips; the rows it replaces are let go on the pool.
    void adoptRows(QList<Row> rows);
    // The listed clips, copied out (for tests and probes; the view reads them in place).
    QList<ClipItem> clips() const;
    // The row of a clip; -1 when it is not listed.
    int rowOf(const QUuid &id) const;
    std::optional<ClipItem> clipAt(int row) const;
    std::optional<QUuid> idAt(int row) const;

    // The second line of a row: the kind ("Markdown" or the capture type's title) and
    // the source application, "%@ · %@".
    static QString subtitle(const ClipItem &clip, ClipFacts &facts);
    // The row's icon: the pin, else the Markdown page, else the capture type's symbol.
    static QString symbol(const ClipItem &clip, ClipFacts &facts);

private:
    // The clip a row lists, as the source holds it now; null when the source no longer
    // holds it (a change the rows have not followed yet).
    const ClipItem *find(qsizetype row) const;
    Row rowAt(int position) const;
    void reset(const QList<int> &rows);
    void relayout(const QList<int> &rows);
    void insertRows(qsizetype row, const QList<int> &rows, qsizetype from, qsizetype count);

    ClipFacts &m_facts;
    const QList<ClipItem> &m_source;
    // Ids, not copies: the rows cost 20 bytes a clip whatever the clips hold, and a clip
    // arriving at the top of forty thousand moves 20-byte rows. The positions are hints,
    // corrected when the source moved under them.
    mutable QList<Row> m_rows;
    // How far the last clip looked for had moved in the source since its row was made.
    mutable qsizetype m_moved = 0;
};
