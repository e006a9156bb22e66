#pragma once

#include "commands/HistoryTarget.h"

#include <QObject>
#include <QPointer>

#include <functional>

class ClipboardStore;
class CommandRouter;
class GlobalShortcuts;
class HistoryView;
class WindowPresenter;
class Workspace;

// Opens the history window for the commands (the tray's "History and Export…", the
// first launch, --show-history and a second launch): made once, with the main menu at
// its top, centred the first time, and kept when closed, so it comes back where the
// user left it with its filter. The selection is set before the window shows: the clip
// asked for, or the first visible one. Main thread only.
class HistoryWindowController final : public QObject, public HistoryTarget {
    Q_OBJECT
public:
    // All must outlive the controller.
    HistoryWindowController(ClipboardStore &store, GlobalShortcuts &shortcuts, CommandRouter &router,
                            WindowPresenter &presenter, Workspace &workspace, QObject *parent = nullptr);
    ~HistoryWindowController() override;

    // Runs before the window opens: the delegate hides an unpinned shelf here.
    std::function<void()> beforeShowing;
    // Runs once, when the window has been made: later features add their parts.
    std::function<void(HistoryView &)> windowMade;

    void showHistory(const std::optional<QUuid> &clipID) override;
    // The window once it has been opened; null before.
    HistoryView *window() const;

private:
    ClipboardStore &m_store;
    GlobalShortcuts &m_shortcuts;
    CommandRouter &m_router;
    WindowPresenter &m_presenter;
    Workspace &m_workspace;
    QPointer<HistoryView> m_window;
};
