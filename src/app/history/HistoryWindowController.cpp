/*
 * Brings up the history window on request, building it at the first call and presenting the same
 * object afterwards. Each call runs the hook, settles the store's selection, builds the window if
 * the pointer is null, and presents it last. The window's menu, close keys and tray text are wired
 * only while it is being built.
 */
#include "history/HistoryWindowController.h"

#include "appearance/VastelBrandStyle.h"
#include "commands/MainMenu.h"
#include "desktop/WindowCloseKeys.h"
#include "desktop/WindowPresenter.h"
#include "history/HistoryView.h"
#include "history/WelcomeView.h"
#include "store/ClipboardStore.h"

HistoryWindowController::HistoryWindowController(ClipboardStore &store, GlobalShortcuts &shortcuts,
                                                 CommandRouter &router, WindowPresenter &presenter,
                                                 Workspace &workspace, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_shortcuts(shortcuts)
    , m_router(router)
    , m_presenter(presenter)
    , m_workspace(workspace)
{
}

// The guarded pointer is null if the window was never opened or is already destroyed, and deleting
// null does nothing.
HistoryWindowController::~HistoryWindowController()
{
    // A top-level window without a parent.
    delete m_window;
}

HistoryView *HistoryWindowController::window() const
{
    return m_window;
}

void HistoryWindowController::showHistory(const std::optional<QUuid> &clipID)
{
    if (beforeShowing)
        beforeShowing();
    if (clipID) {
        m_store.setSelectedID(clipID);
    } else {
        const QList<ClipItem> visible = m_store.visibleItems();
        // With nothing visible, nullopt clears the selection.
        m_store.setSelectedID(visible.isEmpty() ? std::nullopt : std::optional<QUuid>(visible.first().id));
    }
    if (!m_window) {
        m_window = new HistoryView(m_store, m_shortcuts, m_router, m_workspace);
        m_window->setWindowIcon(VastelBrandStyle::appIcon());
        MainMenu::attachTo(m_window, m_router);
        // Ctrl+W closes it; Escape belongs to its search field and lists.
        WindowCloseKeys::install(m_window, WindowCloseKeys::ctrlW);
        // The welcome text names the tray icon only while there is one.
        m_window->welcome()->setTrayShown(m_presenter.statusItemShown());
        // The signal reports only later changes, hence the direct call first; the connection ends
        // with the welcome view.
        connect(&m_presenter, &WindowPresenter::statusItemShownChanged, m_window->welcome(), &WelcomeView::setTrayShown);
        m_presenter.watchClosing(m_window);
        WindowPresenter::centre(m_window);
        // Runs before presenting, so added parts are there at first showing.
        if (windowMade)
            windowMade(*m_window);
    }
    m_presenter.present(m_window);
}
