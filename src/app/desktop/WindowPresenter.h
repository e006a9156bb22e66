#pragma once

#include <QList>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

class TaskbarPresence;

// Brings the program's ordinary windows forward and keeps the application's state:
// "accessory" while it lives only in the tray, "regular" while one of its windows is
// open. There is no Dock here; the state decides whether the presented windows have
// an entry in the taskbar, which `taskbar` (outliving the presenter) gives them.
class WindowPresenter final : public QObject {
    Q_OBJECT
    Q_PROPERTY(ActivationPolicy activationPolicy READ activationPolicy NOTIFY activationPolicyChanged)
public:
    enum class ActivationPolicy { regular, accessory };
    Q_ENUM(ActivationPolicy)

    // Gap between the shelf's lower edge and a window placed below it, and the least
    // distance kept from the bottom of the usable screen area.
    static constexpr int shelfGap = 12;
    static constexpr int screenMargin = 4;

    // Starts as an accessory, as the program does.
    explicit WindowPresenter(TaskbarPresence &taskbar, QObject *parent = nullptr);

    ActivationPolicy activationPolicy() const { return m_policy; }
    void setActivationPolicy(ActivationPolicy policy);

    // Shows the window (restoring it when minimised), raises it and gives it the
    // keyboard; the program becomes regular. A closed window is shown again as it was.
    // Closing it never ends the program. Nothing happens for null.
    void present(QWidget *window);
    // The same through `presenter` when there is one; without (tests) the window is
    // only shown, raised and activated.
    static void present(WindowPresenter *presenter, QWidget *window);

    // Windows whose closing is reported to windowWillClose(). While one of those with
    // `keepsRegular` stays visible, the program stays regular.
    void watchClosing(QWidget *window, bool keepsRegular = true);
    // The closing rule: unless another watched window that keeps the program regular
    // is visible, the program becomes an accessory with the tray icon shown and stays
    // regular without it.
    void windowWillClose(QWidget *closing);

    // Whether the tray icon is shown; read by the closing rule, and by the windows that
    // tell how to reach the program.
    void setStatusItemShown(bool shown);
    bool statusItemShown() const { return m_statusItemShown; }

    // Moves `window` down so that it does not cover a visible shelf (see placedBelow()),
    // counting the window manager's frame around it: its own once it has been on
    // screen, else `frameGuess`.
    static void placeBelowShelf(QWidget *window, const QWidget *shelf, const QMargins &frameGuess = {});
    // The new top-left of a window with frame `window` so that its top edge is 12
    // pixels below `shelfFrame`, never lower than 4 pixels above the bottom of
    // `visibleArea`, and never higher than it already is.
    static QPoint placedBelow(const QRect &window, const QRect &shelfFrame, const QRect &visibleArea);

    // The room a window's own area has on its screen's usable area, the window
    // manager's frame around it counted (its own once it has been on screen, else a
    // title bar's guess).
    static QSize room(const QWidget *window);
    // The size and the least size of a window made for `room`: each as it is, or
    // smaller where it does not fit (a small screen, a large scale or font).
    static QSize fitted(const QSize &size, const QSize &room) { return size.boundedTo(room); }
    // Fits the window into its screen's usable area (see fitted()), then centres it
    // there. The windows that say how large they are call it before they first show.
    static void centre(QWidget *window);
    // A passing window (progress, a question): centred and presented by `presenter`
    // without keeping the program in the taskbar on its own, or only shown and raised
    // when there is no presenter (tests).
    static void presentPassing(WindowPresenter *presenter, QWidget *window);

Q_SIGNALS:
    void activationPolicyChanged(WindowPresenter::ActivationPolicy policy);
    void statusItemShownChanged(bool shown);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Watched {
        QPointer<QWidget> window;
        bool keepsRegular = true;
    };
    void applyTaskbarPresence(QWidget *window) const;

    TaskbarPresence &m_taskbar;
    ActivationPolicy m_policy = ActivationPolicy::accessory;
    bool m_statusItemShown = true;
    QList<QPointer<QWidget>> m_presented;
    QList<Watched> m_watched;
};
