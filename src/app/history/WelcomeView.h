#pragma once

#include <QFont>
#include <QWidget>

#include <optional>

class QLabel;

// What the history window's detail column shows while no clip is selected: what the
// program is for, the copy, convert, paste steps with the user's convert hot key, how the
// shelf is brought up (its hot key, and the tray icon's menu where the desktop shows the
// icon), and a privacy line. No controls. Its colours follow a switch between light and
// dark while it shows. Main thread only.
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
    // Whether the tray icon is there to bring the shelf up (none where the desktop has
    // no tray, or while the icon is switched off).
    void setTrayShown(bool shown);
    // The text under the steps: where the clips hang and how to see them.
    QString description() const;

    // The pixel size a key combination is drawn at so that it stays on one line of
    // `width` pixels in the monospaced `font`: 12, smaller down to 9 when it is long;
    // none when even that is too wide (it then breaks after a "+").
    static std::optional<int> keysPixelSize(const QString &keys, QFont font, int width);

private:
    void showDescription();

    QLabel *m_shortcut = nullptr;
    QLabel *m_description = nullptr;
    QString m_shelfShortcut;
    bool m_trayShown = true;
};
