#pragma once

#include <QWidget>

class ShelfFilter;
class QLineEdit;
class ShelfToolButton;

// The shelf's search: a magnifier button that opens a field bound to the store's shelf
// query, and the field with its end-search button. Whether the field is open is the
// store's `shelfSearchActive`; opening it puts the caret in it, closing it takes the
// focus away and empties the query. The shelf's list follows the query in the store.
class ShelfSearchControl final : public QWidget {
    Q_OBJECT
public:
    explicit ShelfSearchControl(ShelfFilter &filter, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    ShelfToolButton *openButton() const { return m_open; }
    ShelfToolButton *endButton() const { return m_end; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();

    ShelfFilter &m_filter;
    ShelfToolButton *m_open = nullptr;
    QWidget *m_active = nullptr;
    QLineEdit *m_field = nullptr;
    ShelfToolButton *m_end = nullptr;
};
