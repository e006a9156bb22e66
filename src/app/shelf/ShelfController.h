#pragma once

#include "clips/ClipItem.h"
#include "commands/ShelfTarget.h"
#include "platform/Workspace.h"
#include "shelf/ShelfKeyInterpreter.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <optional>

class AppPreferences;
class ClipboardStore;
class ClipboardWriter;
class ShelfFilter;
class CommandRouter;
class FloatingPanel;
class GlobalShortcuts;
class QKeyEvent;
class QMenu;
class QScreen;
class QVariantAnimation;
class QWindow;
class ShelfCompanionWindows;
class ShelfPanel;
class ShelfTextPreviewView;
class ShelfView;

// The shelf: a panel that drops from the top of the screen under the pointer and shows
// the recent clips. The controller owns the panel and everything around it: sizing and
// placing it for the shelf mode and clothesline theme, showing and hiding it, hiding it
// when another program takes the keyboard (unless it is pinned), the keys that work
// while it is up (Ctrl+digit copies, commands on the card under the pointer, Tab
// through the groups, Escape), bringing back the window that was active before it
// appeared after a Ctrl+digit copy, and the text preview hanging below it.
//
// The program never types for the user: after a copy it only puts the clip on the
// clipboard and brings the previous window back; the user pastes.
//
// Main thread only. Created once at launch, started, and stopped at the end.
class ShelfController final : public QObject, public ShelfTarget {
    Q_OBJECT
public:
    // `openHistory` opens the history window with that clip selected. The router, the
    // registrar, the desktop and the floating panels must outlive the controller.
    ShelfController(CommandRouter &router, GlobalShortcuts &shortcuts, Workspace &workspace, FloatingPanel &floating,
                    std::function<void(const std::optional<QUuid> &clipID)> openHistory, QObject *parent = nullptr);
    ~ShelfController() override;

    // Follows the preferences and the search; called once after construction.
    void start();
    // Closes the preview and the panel; called once at the end.
    void stop();

    bool isVisible() const override { return m_visible; }
    // Where the toolbar's buttons and the first cards or cells are on the screen, by
    // name ("search button", "mode button grid", "card 0", "cell 0"); none while hidden.
    // For whoever drives the shelf from outside: the layout's log and the tests' state.
    QList<std::pair<QString, QRect>> places() const;
    void show() override;
    void hide() override;

    // Opens the text preview of a text clip below the visible shelf (an open one closes).
    void showPreview(const ClipItem &item);
    // Interprets one key press while the shelf or its preview has the keyboard; true when
    // the shelf took it. `arrivedAt` is the window the key was sent to, when known.
    bool handleKey(const QKeyEvent &event, const QWidget *arrivedAt = nullptr);

    ShelfPanel *panel() const { return m_panel; }
    ShelfView *view() const { return m_view; }
    // What the shelf shows: its search, its filters and the clip under the pointer.
    ShelfFilter &filter() const { return *m_filter; }
    // The program's windows that come up while the shelf is showing, kept over it.
    ShelfCompanionWindows *companions() const { return m_companions; }
    QWidget *previewPanel() const { return m_previewPanel; }
    ShelfTextPreviewView *previewView() const;
    // The window to bring back after a Ctrl+digit copy.
    std::optional<RunningApplication> pasteTarget() const { return m_pasteTarget; }

    // Whose window the desktop reports as active once Qt has seen the keyboard leave
    // the program's windows: none, one of the program's own (a window Qt does not know,
    // or one Qt has not heard of yet), another program's, or a window that is gone (its
    // closing has not reached the window manager yet).
    enum class ActiveOwner { none, program, other, gone };
    // Whether an unpinned visible shelf hides for it, `waited` milliseconds after it
    // first looked; when not, it looks again a little later, until one of its windows
    // has the keyboard again. Another program's window hides it at once; none, or a
    // window that is gone, only after focusHandoverLimit: the window manager may still
    // be handing the keyboard on (a closed preview gives it back to the shelf). A window
    // of the program's own never hides it.
    static bool focusLeftHides(ActiveOwner owner, qint64 waited);
    static constexpr int focusHandoverLimit = 3000;

    // How long the shelf stays hidden before the pictures decoded for its cards are let
    // go (a shelf shown again soon after still has them). Changed by tests.
    static constexpr int defaultReleaseDelay = 30'000;
    void setReleaseDelay(int milliseconds) { m_release.setInterval(milliseconds); }

    // The screen under the mouse pointer, else the primary one; none without screens.
    static QScreen *screenUnderPointer();
    // Whether the window has the keyboard (the platform's focus window).
    static bool hasKeyboard(const QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyFrame();
    void logLayout() const;
    static void logMenu(const QMenu *menu);
    void carryOut(const ShelfKeyInterpreter::Action &action);
    void copyAt(int index);
    std::optional<ClipItem> hoveredClip() const;
    // The active window when it belongs to another program.
    std::optional<RunningApplication> otherFrontmost();
    // `application` unless it is this program.
    std::optional<RunningApplication> other(std::optional<RunningApplication> application) const;
    // The program's top-level window that is the X window `window`, or null.
    static QWidget *ownWindow(quint32 window);
    bool ownsWindow(quint32 window) const;
    void previewClosed();
    // Gives the shelf the keyboard back, also where the window manager would refuse a
    // program's own wish.
    void takeKeyboardBack();
    void focusLeftProgram();
    ActiveOwner activeOwner();
    void dismissAfterAction();
    void watchKeys(QWidget *window);

    CommandRouter &m_router;
    ClipboardStore &m_store;
    ClipboardWriter &m_clipboard;
    ShelfFilter *m_filter = nullptr;
    AppPreferences &m_preferences;
    GlobalShortcuts &m_shortcuts;
    Workspace &m_workspace;
    FloatingPanel &m_floating;
    std::function<void(const std::optional<QUuid> &)> m_openHistory;
    ShelfPanel *m_panel = nullptr;
    ShelfView *m_view = nullptr;
    ShelfCompanionWindows *m_companions = nullptr;
    QPointer<QWidget> m_previewPanel;
    // The same, to recognise it while it is being destroyed.
    const QWidget *m_currentPreview = nullptr;
    std::optional<RunningApplication> m_pasteTarget;
    QVariantAnimation *m_fade = nullptr;
    bool m_visible = false;
    bool m_started = false;
    // Since when the keyboard is away from the program's windows (invalid while not).
    QElapsedTimer m_focusAway;
    // Runs once the shelf has been hidden for a while.
    QTimer m_release;
};
