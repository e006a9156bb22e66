#pragma once

#include <QIcon>
#include <QPointer>
#include <QWidget>

#include <functional>

class ShelfFilter;
class ShelfFilterPanel;
class ShelfToolButton;

// The shelf toolbar's filter control: a symbol, filled and teal while any shelf filter
// is in force, that opens the filter popover below itself. The popover is built afresh
// each time, so it always opens on the filters; a click outside closes it.
class ShelfFilterButton final : public QWidget {
    Q_OBJECT
public:
    explicit ShelfFilterButton(ShelfFilter &filter, QWidget *parent = nullptr);

    ShelfToolButton *button() const { return m_button; }
    // Opens the popover, or closes it when it is open.
    void toggle();
    ShelfFilterPanel *panel() const;
    bool isOpen() const { return !m_popup.isNull(); }

    // Where source icons come from; the desktop's by default.
    void setIconLookup(std::function<QIcon(const QString &)> iconOf) { m_iconOf = std::move(iconOf); }

protected:
    // The popover goes with the shelf.
    void hideEvent(QHideEvent *event) override;

private:
    void follow();

    ShelfFilter &m_filter;
    ShelfToolButton *m_button = nullptr;
    QPointer<QWidget> m_popup;
    std::function<QIcon(const QString &)> m_iconOf;
};
