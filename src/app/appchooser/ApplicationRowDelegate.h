#pragma once

#include <QStyledItemDelegate>

// Paints one application of a list of applications (the ignored applications, the
// chooser's installed ones): its icon (a dashed placeholder when it has none), its name
// with its id below when the two differ, and at the trailing edge a checkmark or a
// short text for rows the model marks. A row is drawn selected (a faint accent
// rectangle) when the model marks it selected or the view selects it.
class ApplicationRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1, // QString
        SelectedRole,              // bool: drawn selected, with a checkmark
        MarkRole,                  // QString: a short text at the trailing edge
    };
    struct Look {
        int rowHeight = 58;
        int iconSide = 38;
        // A hair line under every row but the last, indented to the text.
        bool dividers = true;
    };

    explicit ApplicationRowDelegate(Look look, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Where the text starts, from the row's leading edge.
    int textInset() const;

private:
    Look m_look;
};
