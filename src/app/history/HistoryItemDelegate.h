#pragma once

#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>


// Paints one row of the history list: the clip's icon (teal for Markdown), its title
// and, in the caption font, its kind and source, with the favourite star at the end
// (HistoryListView takes the star's clicks). Main thread only.
class HistoryItemDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int starSize = 11;
    static constexpr int iconWidth = 16;

    explicit HistoryItemDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // Where the star of a row drawn in `rowRect` is, and the slightly larger area that
    // takes its clicks.
    static QRect starRect(const QRect &rowRect, const QFont &font);
    static QRect starTarget(const QRect &rowRect, const QFont &font);
    // Markdown's colour in the list and the sidebar.
    static QColor teal();
    static QFont captionFont(const QFont &base);

private:
    // Draws `text` elided to `rect`'s width, vertically centred. The laid-out lines are
    // kept: a new clip shifts every row on screen, and shaping each row's two lines again
    // was most of a repaint.
    void drawElided(QPainter *painter, const QRect &rect, const QFont &font, const QString &text) const;

    mutable QHash<QString, QStaticText> m_lines;
};
