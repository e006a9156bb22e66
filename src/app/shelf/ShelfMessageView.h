#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// A message in the shelf's content area, on a frosted rounded card: a symbol, a line in
// medium weight, and below it a quieter line or a button. The shelf shows one when it
// has nothing to show ("先复制，让内容挂起来") or when its filters leave nothing.
class ShelfMessageView final : public QWidget {
    Q_OBJECT
public:
    ShelfMessageView(const QString &symbol, const QString &title, QWidget *parent = nullptr);

    // The quieter third line.
    void setDetail(const QString &text);
    // A small push button in place of the third line.
    QPushButton *setButton(const QString &title);
    // Space kept above the card (29 under the clothesline's rope).
    void setTopOffset(int offset);

    QString title() const;
    QString detail() const;
    QPushButton *button() const { return m_button; }

private:
    QWidget *m_card = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_detail = nullptr;
    QPushButton *m_button = nullptr;
};
