#pragma once

#include <QFont>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSet>
#include <QSize>
#include <QStringList>
#include <QWidget>

#include <optional>

// The word splitter's chips: one rounded chip per piece, each line of the text as a
// block of chips that wrap like words in a paragraph (the shelf's flow layout rules,
// FlowLayout::arrange), the blocks one below the other. The chips are drawn, not
// widgets, so that a text of 20,000 characters cut into as many chips opens at once.
// A chip is addressed by its index among all pieces, in text order.
//
// From the keyboard the area is one Tab stop with a current chip, ringed while the area
// has the keyboard: the arrows move it (Left and Right in text order, Up and Down to the
// nearest chip of the row above or below), Page Up and Page Down by what the area shows,
// Home and End to the first and the last; Space or Enter acts as a click on it (with
// Ctrl as a Ctrl-click), the menu key opens its menu.
//
// Main thread only.
class BangChipArea final : public QWidget {
    Q_OBJECT
public:
    static constexpr int inset = 16;          // around all blocks
    static constexpr int sectionSpacing = 14; // between blocks
    static constexpr int chipSpacing = 6;     // between chips, and between rows
    static constexpr int horizontalPadding = 9;
    static constexpr int verticalPadding = 5;
    static constexpr int cornerRadius = 6;
    static constexpr int fontPixelSize = 14;

    explicit BangChipArea(QWidget *parent = nullptr);

    // What a chip's tooltip says: click to copy, Ctrl-click to compose.
    static QString chipToolTip(const QString &piece);

    // Replaces every chip; nothing selected or flashing.
    void setSections(const QList<QStringList> &sections);
    int chipCount() const { return int(m_chips.size()); }
    QString piece(int index) const;
    // Selected chips are drawn in the brand gradient with semibold text.
    void setSelection(const QSet<int> &selection);
    QSet<int> selection() const { return m_selection; }
    // The chip that flashes after it was copied.
    void setFlashing(std::optional<int> index);
    std::optional<int> flashing() const { return m_flashing; }
    // The chip the keyboard acts on; none until the area first has the keyboard.
    std::optional<int> current() const { return m_current; }
    void setCurrent(int index);

    // Where a chip is drawn, in this widget's coordinates (laid out for its width).
    QRect chipRect(int index) const;
    // The chip at a point, if any.
    std::optional<int> chipAt(const QPoint &position) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // A click on a chip with the modifiers held at the time.
    void chipClicked(int index, Qt::KeyboardModifiers modifiers);
    // A right click on a chip, or the menu key on the current one.
    void chipMenuRequested(int index, const QPoint &globalPosition);
    // The current chip moved: its place is to be brought into sight.
    void currentMoved(const QRect &chipRect);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    struct Chip {
        QString text;
        int section = 0;
        int naturalWidth = 0;     // regular weight
        int selectedWidth = -1;   // semibold, measured when first needed
        QPoint origin;
    };
    struct Section {
        int first = 0; // index of its first chip
        int count = 0;
        QRect frame;   // its block, laid out
    };
    struct Layout {
        int width = -1;
        int height = 0;
    };

    QFont chipFont(bool selected) const;
    int chipWidth(int index) const;
    int chipHeight() const;
    // Lays the chips out for `width` (cached until something changes).
    Layout layoutFor(int width) const;
    void relayout();
    // The chip of the nearest row above (`distance` < 0) or below whose top lies nearest
    // `distance` pixels from the chip `from`'s, the one nearest its middle across; `from`
    // itself when there is no row that way.
    int chipToward(int from, int distance) const;

    mutable QList<Chip> m_chips;
    mutable QList<Section> m_sections;
    mutable Layout m_layout;
    QSet<int> m_selection;
    std::optional<int> m_flashing;
    std::optional<int> m_pressed;
    std::optional<int> m_current;
    QFont m_regular;
    QFont m_semibold;
};
