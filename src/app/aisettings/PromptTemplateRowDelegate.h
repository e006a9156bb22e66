#pragma once

#include <QStyledItemDelegate>

// Paints one prompt template of the AI page's list and takes the clicks on its controls:
// the template's icon, its name over the first two lines of its prompt, then at the
// trailing edge its on/off switch, an edit button (pencil) and a delete button (trash).
// A press on the switch turns the template on or off through the model (each of two quick
// presses does); the buttons ask the owner to edit or delete it. A hair line parts the rows.
class PromptTemplateRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 62;
    enum class Part { toggle, edit, remove };

    explicit PromptTemplateRowDelegate(QObject *parent = nullptr);

    // Where a control of the row `row` is.
    static QRect partRect(const QRect &row, Part part);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

Q_SIGNALS:
    void editRequested(const QString &templateID);
    void deleteRequested(const QString &templateID);
};
