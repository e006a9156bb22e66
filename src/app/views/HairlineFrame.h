#pragma once

#include <QWidget>

// A quiet border around an editor: one thin line in a faint shade of the text colour,
// with slightly rounded corners, one pixel outside the content it holds.
class HairlineFrame final : public QWidget {
    Q_OBJECT
public:
    explicit HairlineFrame(QWidget *content, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
