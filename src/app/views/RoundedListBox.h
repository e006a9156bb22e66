#pragma once

#include <QFrame>

class QVBoxLayout;

// The rounded panel that groups the rows of a settings list (the capture types, the
// ignored applications, a bar of list buttons): filled with the control background
// colour and, when asked, outlined by a faint line. It takes the whole width it is
// given, also inside a PreferenceRow, and lays its rows out top to bottom.
class RoundedListBox final : public QFrame {
    Q_OBJECT
public:
    RoundedListBox(int cornerRadius, bool outlined, QWidget *parent = nullptr);

    // The column the rows go into (no spacing, no margins until the owner sets them).
    QVBoxLayout *rows() const { return m_rows; }
    // A hair line between two rows, indented from the leading and trailing edges.
    void addDivider(int leadingInset, int trailingInset);

    // The colour of dividers and outlines on `palette`.
    static QColor separatorColour(const QPalette &palette);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_radius;
    bool m_outlined;
    QVBoxLayout *m_rows = nullptr;
};
