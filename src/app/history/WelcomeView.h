#pragma once

#include <QWidget>

class QLabel;

// What the history window's detail column shows while no clip is selected: what the
// program is for, the copy, convert, paste steps with the user's convert hot key, how the
// shelf is brought up (its hot key, the tray icon's menu), and a privacy line. No
// controls. Main thread only.
class WelcomeView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int stepWidth = 112;

    // `shortcut` is the convert hot key's text ("Ctrl+Alt+Super+W"), `shelfShortcut` the
    // shelf's ("Ctrl+Alt+Space").
    WelcomeView(const QString &shortcut, const QString &shelfShortcut, QWidget *parent = nullptr);

    QString shortcut() const;
    void setShortcut(const QString &shortcut);
    void setShelfShortcut(const QString &shelfShortcut);
    // The text under the steps: where the clips hang and how to see them.
    QString description() const;

private:
    QLabel *m_shortcut = nullptr;
    QLabel *m_description = nullptr;
};
