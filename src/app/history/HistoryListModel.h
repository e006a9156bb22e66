#pragma once

#include "clips/ClipItem.h"
#include "clips/ClipListChange.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QUuid>

#include <memory>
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

    // The facts cache must outlive the model.
    explicit HistoryListModel(ClipFacts &facts, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // The rows to show: the clips at `rows` of `base`, in that order. Clips that stay
    // keep their rows (redrawn in place when their marks changed) and the others are
    // removed and inserted, so that the view keeps its selection and a new clip costs
    // one row, not the list. `change` names the only clips that may have come, gone,
    // moved or changed (what the store says of its last change); without it the ids of
    // both lists are compared. When the rows change in many places, they are laid out
    // anew: with a change (a sync pass that brought thousands) as one new layout in
    // which the rows that stay keep their selection; without one (another search or
    // filter) as a new list.
    void setRows(const QList<ClipItem> &base, const QList<int> &rows, const ClipListChange *change = nullptr);
    void setClips(const QList<ClipItem> &clips);
    // Shows `clips`, made elsewhere (on the pool) for a change in many places, as one new
    // layout in which the rows the view keeps (selection, current row) follow their
    // clips; the rows it replaces are let go on the pool.
    using Row = std::shared_ptr<const ClipItem>;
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
    const ClipItem &at(qsizetype row) const { return *m_clips[row]; }
    void reset(const QList<ClipItem> &base, const QList<int> &rows);
    void relayout(const QList<ClipItem> &base, const QList<int> &rows);
    void insertClips(qsizetype row, const QList<ClipItem> &base, const QList<int> &rows, qsizetype from, qsizetype count);

    ClipFacts &m_facts;
    // Copies of the listed clips, the model's own: holding the store's list instead
    // would make the store copy all of it at its next change. Each row is a pointer, so
    // that a clip that arrives at the top of forty thousand moves pointers, not clips.
    QList<Row> m_clips;
};
