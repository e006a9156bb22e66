#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class FloatingPanel;
class ToastPanel;

// Shows one short message at a time near the bottom of the screen under the pointer
// and closes it by itself. A new message replaces the one on screen at once. `floating`
// asks the desktop for the panel's place and must outlive the controller.
class ToastController final : public QObject {
    Q_OBJECT
public:
    static constexpr int successDuration = 2800; // milliseconds
    static constexpr int errorDuration = 4500;
    // Distance of the panel's lower edge above the bottom of the usable screen area.
    static constexpr int bottomOffset = 64;

    explicit ToastController(FloatingPanel &floating, QObject *parent = nullptr);
    ~ToastController() override;

    // `message` is already localised; `error` selects the error look and the longer time.
    void show(const QString &message, bool error);

    // The panel on screen, or null.
    ToastPanel *panel() const { return m_panel; }
    // Milliseconds until the current panel closes, or -1 when none is pending.
    int remainingTime() const;

private:
    FloatingPanel &m_floating;
    QPointer<ToastPanel> m_panel;
    QTimer m_closeWork;
};
