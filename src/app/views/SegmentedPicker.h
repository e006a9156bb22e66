#pragma once

#include <QList>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;

// A row of adjacent segments of which exactly one is chosen, as a segmented control:
// the chosen segment is filled in the highlight colour with the highlighted-text
// colour, so it stands out in a light and in a dark palette alike. Segments are
// checkable buttons, reachable with Tab and Space. Main thread only.
class SegmentedPicker final : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedPicker(QWidget *parent = nullptr);

    // Adds a segment at the end; `id` names it in selected() and chosen().
    QAbstractButton *addSegment(const QString &title, int id);
    QAbstractButton *segment(int id) const;
    QList<QAbstractButton *> segments() const;

    // The chosen segment's id, -1 while none is.
    int selected() const;
    // Chooses the segment without emitting chosen().
    void setSelected(int id);

Q_SIGNALS:
    // The user chose the segment `id` (also when it was chosen already).
    void chosen(int id);

private:
    QButtonGroup *m_group;
};
