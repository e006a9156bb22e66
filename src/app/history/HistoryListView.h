#pragma once

#include <QListView>
#include <QUuid>

#include <optional>

class HistoryItemDelegate;
class HistoryListModel;

// The history window's clip list: one uniform row per clip, painted by the delegate,
// moved through with the arrow keys. A click on a row's star flips the favourite
// (starClicked) without selecting the row; a secondary click asks for the clip's menu.
// Main thread only.
class HistoryListView final : public QListView {
    Q_OBJECT
public:
    HistoryListView(HistoryListModel *model, QWidget *parent = nullptr);

    HistoryListModel *listModel() const { return m_model; }
    HistoryItemDelegate *delegate() const { return m_delegate; }
    // The star of the row at `row`, in viewport coordinates (empty when not shown).
    QRect starRect(int row) const;
    // What the list says while it lists nothing (a search that found nothing); nothing
    // when empty.
    void setEmptyText(const QString &text);
    QString emptyText() const { return m_emptyText; }

    // Where the list is scrolled, told by the clip at its top: kept across a change of
    // the rows, so that clips arriving or going elsewhere do not move what the user is
    // reading. A list at its top stays at its top, where new clips arrive.
    struct ScrollAnchor {
        bool atTop = true;
        std::optional<QUuid> clip;
        int offset = 0; // the clip's row's top, in viewport coordinates
    };
    ScrollAnchor scrollAnchor() const;
    void restoreScroll(const ScrollAnchor &anchor);

Q_SIGNALS:
    void starClicked(const QModelIndex &index);
    void menuRequested(const QModelIndex &index, const QPoint &globalPosition);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QModelIndex starAt(const QPoint &position) const;

    HistoryListModel *m_model;
    HistoryItemDelegate *m_delegate;
    QPersistentModelIndex m_pressedStar;
    QString m_emptyText;
};
