#include "settingswindow/SettingsWindowController.h"

#include "appearance/SymbolIcon.h"
#include "appearance/VastelBrandStyle.h"
#include "commands/MainMenu.h"
#include "desktop/UnsavedEdits.h"
#include "desktop/UnsavedKeys.h"
#include "desktop/VisibleFocus.h"
#include "desktop/WindowCloseKeys.h"
#include "desktop/WindowPresenter.h"
#include "settingswindow/SettingsNavigation.h"
#include "settingswindow/SettingsPageKeys.h"
#include "settingswindow/SettingsView.h"

#include <QAction>
#include <QActionGroup>
#include <QKeyEvent>
#include <QLayout>
#include <QMainWindow>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

SettingsWindowController::SettingsWindowController(SettingsServices &services, CommandRouter &router,
                                                   WindowPresenter &presenter, QObject *parent)
    : QObject(parent)
    , m_presenter(presenter)
    , m_navigation(new SettingsNavigation(this))
{
    m_window = makeWindow(services, router);
    connect(m_navigation, &SettingsNavigation::modalPresentedChanged, this, &SettingsWindowController::followModal);
    connect(m_navigation, &SettingsNavigation::pageChanged, this, &SettingsWindowController::followPage);
    followModal(m_navigation->isModalPresented());
    followPage();
}

SettingsWindowController::~SettingsWindowController()
{
    // A top-level window without a parent.
    delete m_window;
}

QMainWindow *SettingsWindowController::makeWindow(SettingsServices &services, CommandRouter &router)
{
    // Titled, closable and minimisable; one size, so no maximise button.
    auto *window = new QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                                | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    window->setObjectName(QStringLiteral("settingsWindow"));
    window->setAttribute(Qt::WA_QuitOnClose, false);
    window->setWindowIcon(VastelBrandStyle::appIcon());
    window->setWindowTitle(SettingsPages::title(SettingsPage::overview));

    // The pages' toolbar, as preference windows have it: one checked item at a time.
    m_toolbar = new QToolBar(window);
    m_toolbar->setObjectName(QStringLiteral("VastelPreferences"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    m_toolbar->toggleViewAction()->setVisible(false);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolbar->setIconSize(QSize(22, 22));
    m_actions = new QActionGroup(m_toolbar);
    m_actions->setExclusive(true);
    for (SettingsPage page : SettingsPages::all()) {
        const QString title = SettingsPages::title(page);
        auto *action = new QAction(SymbolIcon::icon(SettingsPages::symbol(page)), title, m_actions);
        action->setObjectName(SettingsPages::rawValue(page));
        action->setData(SettingsPages::rawValue(page));
        action->setToolTip(title);
        action->setCheckable(true);
        action->setChecked(page == SettingsPage::overview);
        connect(action, &QAction::triggered, this, [this, page] { selectPage(page); });
        m_toolbar->addAction(action);
        if (auto *button = qobject_cast<QToolButton *>(m_toolbar->widgetForAction(action))) {
            button->setObjectName(QStringLiteral("toolbar.") + SettingsPages::rawValue(page));
            button->setAccessibleName(title);
            button->setAutoRaise(true);
            button->installEventFilter(this);
        }
    }
    window->addToolBar(Qt::TopToolBarArea, m_toolbar);
    VisibleFocus::install(window);
    WindowCloseKeys::install(window, WindowCloseKeys::ctrlWAndEscape);
    // Shortcuts rather than key handlers: a focused slider or pop-up would take
    // Ctrl+Page Up as its own page step.
    for (QKeyCombination keys : SettingsPageKeys::windowKeys()) {
        auto *shortcut = new QShortcut(QKeySequence(keys), window);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, keys] {
            if (const std::optional<SettingsPage> page = SettingsPageKeys::pageFor(keys, m_navigation->page(), false))
                selectPageByKeyboard(*page);
        });
    }

    m_view = new SettingsView(services, *m_navigation, window);
    // A larger desktop font widens the toolbar's titles; the page is as wide as the
    // toolbar then, rather than a column with an empty band beside it.
    const QSize content(std::max(contentWidth, m_toolbar->sizeHint().width()), contentHeight);
    m_view->setFixedSize(content);
    window->setCentralWidget(m_view);
    MainMenu::attachTo(window, router);
    // The window keeps the size its parts ask for.
    window->layout()->setSizeConstraint(QLayout::SetFixedSize);
    // On a screen too small for it (a large scale or font) the page is shorter, and
    // scrolls, or narrower, and the pages that do not fit the toolbar are behind its
    // extension button.
    const QSize space = WindowPresenter::room(window);
    m_toolbar->setMaximumWidth(space.width());
    const QSize chrome = window->sizeHint() - content;
    m_view->setFixedSize(WindowPresenter::fitted(content, space - chrome).expandedTo(QSize(240, 120)));
    m_presenter.watchClosing(window);
    // After the presenter's: a close refused for unsaved keys never reaches it.
    window->installEventFilter(this);
    WindowPresenter::centre(window);
    return window;
}

QAction *SettingsWindowController::action(SettingsPage page) const
{
    for (QAction *action : m_actions->actions()) {
        if (action->data().toString() == SettingsPages::rawValue(page))
            return action;
    }
    return nullptr;
}

void SettingsWindowController::showSettings()
{
    if (beforeShowing)
        beforeShowing();
    m_presenter.present(m_window);
}

void SettingsWindowController::showSettingsPage(SettingsPage page)
{
    showSettings();
    selectPage(page);
}

void SettingsWindowController::selectPage(const QString &identifier)
{
    if (const std::optional<SettingsPage> page = SettingsPages::fromRawValue(identifier))
        selectPage(*page);
}

void SettingsWindowController::selectPage(SettingsPage page)
{
    if (m_navigation->isModalPresented()) {
        // The click checked the item: give the check back to the page shown.
        if (QAction *shown = action(m_navigation->page()))
            shown->setChecked(true);
        return;
    }
    if (page == m_navigation->page()) {
        turnTo(page);
        return;
    }
    // Keys typed and not saved ask before their page goes; meanwhile the toolbar shows
    // the page still there.
    if (!UnsavedKeys::leaveOrAsk(m_view->page(), m_window, [this, page] { turnTo(page); })) {
        if (QAction *shown = action(m_navigation->page()))
            shown->setChecked(true);
    }
}

void SettingsWindowController::turnTo(SettingsPage page)
{
    if (!m_window || m_navigation->isModalPresented())
        return;
    if (QWidget *focused = m_window->focusWidget())
        focused->clearFocus();
    m_navigation->setPage(page);
    m_window->setWindowTitle(SettingsPages::title(page));
    if (QAction *chosen = action(page))
        chosen->setChecked(true);
}

void SettingsWindowController::selectPageByKeyboard(SettingsPage page)
{
    selectPage(page);
    if (m_navigation->page() != page)
        return; // the editor is open
    if (QWidget *button = m_toolbar->widgetForAction(action(page)))
        button->setFocus(Qt::TabFocusReason);
}

bool SettingsWindowController::eventFilter(QObject *watched, QEvent *event)
{
    // Escape, Ctrl+W and the close button alike: keys typed and not saved ask first, and
    // the window closes once they are saved or given up.
    if (watched == m_window && event->type() == QEvent::Close && !UnsavedEdits::isEnding()
        && UnsavedKeys::changedOn(m_view->page())) {
        event->ignore();
        UnsavedKeys::leaveOrAsk(m_view->page(), m_window, [window = m_window] {
            if (window)
                window->close();
        });
        return true;
    }
    if (event->type() == QEvent::KeyPress && watched->parent() == m_toolbar) {
        const auto *press = static_cast<QKeyEvent *>(event);
        if (const std::optional<SettingsPage> page =
                SettingsPageKeys::pageFor(press->keyCombination(), m_navigation->page(), true)) {
            selectPageByKeyboard(*page);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void SettingsWindowController::followPage()
{
    for (SettingsPage page : SettingsPages::all()) {
        if (QWidget *button = m_toolbar->widgetForAction(action(page)))
            button->setFocusPolicy(page == m_navigation->page() ? Qt::TabFocus : Qt::NoFocus);
    }
}

void SettingsWindowController::followModal(bool presented)
{
    for (QAction *action : m_actions->actions())
        action->setEnabled(!presented);
}
