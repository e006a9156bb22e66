#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

// A labelled settings row: the label in a fixed 108-pixel column, then the row's
// controls stacked 8 pixels apart over the remaining width, so that the controls of
// every row on a page line up.
class PreferenceRow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int labelWidth = 108;
    static constexpr int spacing = 16;
    static constexpr int contentSpacing = 8;

    // `label` is shown as passed (the caller localises it).
    explicit PreferenceRow(const QString &label, QWidget *parent = nullptr);

    // Adds a control at the end of the content column, leading-aligned.
    void addContent(QWidget *widget);
    QLabel *label() const { return m_label; }

private:
    QLabel *m_label = nullptr;
    QVBoxLayout *m_content = nullptr;
};
