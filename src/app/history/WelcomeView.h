#pragma once

#include <QWidget>

class QLabel;

// What the history window's detail column shows while no clip is selected: what the
// program is for, the copy, convert, paste steps with the user's convert hot key, where
// the shelf is, and a privacy line. No controls. Main thread only.
class WelcomeView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int stepWidth = 112;

    // `shortcut` is the convert hot key's text ("Ctrl+Alt+Super+W").
    explicit WelcomeView(const QString &shortcut, QWidget *parent = nullptr);

    QString shortcut() const;
    void setShortcut(const QString &shortcut);

private:
    QLabel *m_shortcut = nullptr;
};
