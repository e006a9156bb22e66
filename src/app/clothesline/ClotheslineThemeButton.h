#pragma once

#include <QPointer>
#include <QWidget>

class AppPreferences;
class ClotheslineThemePicker;
class ShelfToolButton;

// The shelf toolbar's way to the clothesline themes: a palette symbol that opens the
// theme picker below itself, bound to the clothesline-theme preference, so a click on a
// tile dresses the open shelf at once. A click outside closes it.
class ClotheslineThemeButton final : public QWidget {
    Q_OBJECT
public:
    explicit ClotheslineThemeButton(AppPreferences &preferences, QWidget *parent = nullptr);

    ShelfToolButton *button() const { return m_button; }
    void toggle();
    // The open picker, or null.
    ClotheslineThemePicker *picker() const;

    // A picker bound to the preference both ways, for any window that shows one.
    static ClotheslineThemePicker *boundPicker(AppPreferences &preferences, QWidget *parent);

protected:
    // The popover goes with the shelf.
    void hideEvent(QHideEvent *event) override;

private:
    AppPreferences &m_preferences;
    ShelfToolButton *m_button = nullptr;
    QPointer<QWidget> m_popup;
};
