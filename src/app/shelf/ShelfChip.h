#pragma once

#include <QAbstractButton>
#include <QColor>

#include <functional>

// A capsule button with an optional small picture before its title: the shelf's group
// tabs and the filter popover's chips. While selected it is filled with the selection
// colour and its title is white; otherwise it sits on a faint wash of the text colour.
// It never takes the keyboard focus.
class ShelfChip final : public QAbstractButton {
    Q_OBJECT
public:
    using LeadingPainter = std::function<void(QPainter &painter, const QRectF &box, const QColor &colour)>;

    struct Metrics {
        int fontPixels = 12;
        QFont::Weight weight = QFont::Medium;
        int horizontalPadding = 10;
        int verticalPadding = 4;
        int leadingSide = 15;
        int spacing = 5;
    };

    ShelfChip(const QString &title, const Metrics &metrics, QWidget *parent = nullptr);

    // Drawn before the title in a square of the metrics' side.
    void setLeading(LeadingPainter painter);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setSelectionColour(const QColor &colour);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont titleFont() const;

    Metrics m_metrics;
    LeadingPainter m_leading;
    bool m_selected = false;
    QColor m_selection;
};
