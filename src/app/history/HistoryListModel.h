#pragma once

#include "clips/ClipItem.h"

#include <QAbstractListModel>
#include <QList>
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

    // The facts cache must outlive the model.
    explicit HistoryListModel(ClipFacts &facts, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // The rows to show: the clips at `rows` of `base`, in that order. When the same clips
    // stand in the same order (a mark changed), the rows are redrawn in place, so the
    // view keeps its scroll position and selection.
    void setRows(const QList<ClipItem> &base, const QList<int> &rows);
    void setClips(const QList<ClipItem> &clips);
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
    const ClipItem &at(int row) const { return m_base[m_rows[row]]; }

    ClipFacts &m_facts;
    QList<ClipItem> m_base;
    QList<int> m_rows;
};
