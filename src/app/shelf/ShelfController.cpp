#include "shelf/ShelfController.h"

#include "commands/AppCommand.h"
#include "commands/CommandRouter.h"
#include "platform/FloatingPanel.h"
#include "settings/Localization.h"
#include "shelf/ShelfCompanionWindows.h"
#include "shelf/ShelfFrame.h"
#include "shelf/ShelfPanel.h"
#include "shelf/ShelfSearchControl.h"
#include "shelf/ShelfTextPreviewView.h"
#include "shelf/ShelfToolButton.h"
#include "shelf/ShelfToolbar.h"
#include "shelf/ShelfView.h"
#include "shelfcards/ClipThumbnailCache.h"
#include "shelfcards/ClotheslineStrip.h"
#include "shelfcards/ShelfCellView.h"
#include "shelfcards/ShelfGridView.h"
#include "shelfcards/ShelfItemsModel.h"
#include "shelfcards/ShelfListView.h"
#include "store/AppPreferences.h"
#include "shelfcards/ShelfFilter.h"
#include "store/ClipboardStore.h"
#include "store/ClipboardWriter.h"
#include "support/MemoryAdvice.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWindow>

// Debug messages (keys, where things landed) only when asked for by the logging rules.
Q_LOGGING_CATEGORY(lcShelf, "app.vastel.clipboard.shelf", QtInfoMsg)

namespace {
// How long the panel takes to fade in (milliseconds), where a compositor can show it.
constexpr int fadeDuration = 180;
// Focus moving between two of our own windows passes through "none" for a moment.
constexpr int focusSettleDelay = 120;
// How often the desktop's active window is asked again while the keyboard is away.
constexpr int focusLookAgainDelay = 200;
// The panel's layout has settled this long after it was shown.
constexpr int layoutSettleDelay = 150;
} // namespace

ShelfController::ShelfController(CommandRouter &router, GlobalShortcuts &shortcuts, Workspace &workspace,
                                 FloatingPanel &floating,
                                 std::function<void(const std::optional<QUuid> &)> openHistory, QObject *parent)
    : QObject(parent)
    , m_router(router)
    , m_store(router.store())
    , m_clipboard(router.clipboard())
    , m_filter(new ShelfFilter(m_store, this))
    , m_preferences(router.preferences())
    , m_shortcuts(shortcuts)
    , m_workspace(workspace)
    , m_floating(floating)
    , m_openHistory(std::move(openHistory))
{
    m_release.setSingleShot(true);
    m_release.setInterval(defaultReleaseDelay);
    connect(&m_release, &QTimer::timeout, this, [] {
        // Decoded again, off the main thread, when cards show them.
        ClipThumbnailCache::shared().clear();
        MemoryAdvice::releaseFreeMemory();
    });
    m_panel = new ShelfPanel(m_floating.translucencyAvailable());
    auto *layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new ShelfView(*m_filter, m_clipboard, m_shortcuts, m_preferences, m_panel);
    layout->addWidget(m_view);

    const QPointer<ShelfController> self(this);
    m_view->openHistory = [self](const std::optional<QUuid> &clipID) {
        if (!self)
            return;
        self->dismissAfterAction();
        if (self->m_openHistory)
            self->m_openHistory(clipID);
    };
    m_view->openSettings = [self] {
        if (!self)
            return;
        self->hide();
        self->m_router.run(AppCommand::settings);
    };
    m_view->settingsAvailable = [self] { return self && self->m_router.isAvailable(AppCommand::settings); };
    m_view->previewItem = [self](const ClipItem &item) {
        if (self)
            self->showPreview(item);
    };
    m_view->dismiss = [self] {
        if (self)
            self->hide();
    };
    m_view->dismissAfterAction = [self] {
        if (self)
            self->dismissAfterAction();
    };
    m_view->strip()->recognizedTables = [self](const ClipItem &item) {
        return self ? self->m_router.recognizedTables(item) : std::nullopt;
    };
    m_view->fillItemMenu = [self](QMenu *menu, const ClipItem &item, ShelfItemMenu::Place place) {
        if (!self)
            return;
        ShelfItemMenu::Actions actions;
        // A card previews beside the shelf; a grid card or list row opens the history.
        if (place == ShelfItemMenu::Place::card) {
            actions.openPreview = [self, item] {
                if (self)
                    self->showPreview(item);
            };
        } else {
            actions.openPreview = [self, id = item.id] {
                if (self && self->m_view->openHistory)
                    self->m_view->openHistory(id);
            };
        }
        actions.dismiss = [self] {
            if (self)
                self->dismissAfterAction();
        };
        ShelfItemMenu::populate(menu, item, self->m_store, self->m_router, actions, place);
        // Where the entries landed, for whoever drives the shelf from outside.
        if (lcShelf().isDebugEnabled()) {
            const QPointer<QMenu> shown(menu);
            connect(menu, &QMenu::aboutToShow, self, [self, shown] {
                QTimer::singleShot(0, self, [self, shown] {
                    if (self && shown && shown->isVisible())
                        self->logMenu(shown);
                });
            });
        }
    };

    m_fade = new QVariantAnimation(this);
    m_fade->setDuration(fadeDuration);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    connect(m_fade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { m_panel->setWindowOpacity(value.toDouble()); });

    // The window exists from now on, so that the window manager learns before the first
    // show that it belongs on every desktop.
    m_panel->winId();
    m_floating.showOnAllDesktops(m_panel);
    watchKeys(m_panel);
    m_companions = new ShelfCompanionWindows(m_panel, m_floating, this);
}

ShelfController::~ShelfController()
{
    delete m_previewPanel;
    delete m_panel;
}

void ShelfController::start()
{
    if (m_started)
        return;
    m_started = true;
    // A visible shelf takes the size of a new mode or theme at once; a hidden one at its
    // next show.
    connect(&m_preferences, &AppPreferences::shelfModeChanged, this, [this] {
        if (m_visible)
            applyFrame();
    });
    connect(&m_preferences, &AppPreferences::clotheslineThemeChanged, this, [this] {
        if (m_visible)
            applyFrame();
    });
    // Typing needs the keyboard: opening the search makes the shelf the active window.
    connect(m_filter, &ShelfFilter::shelfSearchActiveChanged, this, [this] {
        qCDebug(lcShelf) << "search" << (m_filter->shelfSearchActive() ? "open" : "closed");
        if (m_visible && m_filter->shelfSearchActive() && !hasKeyboard(m_panel)) {
            m_panel->raise();
            m_panel->activateWindow();
        }
    });
    // A click in another program takes the keyboard from the shelf: it goes away, unless
    // pinned. Clicks in the program's own windows keep it.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *now) {
        if (now) {
            m_focusAway.invalidate();
            return;
        }
        if (m_visible && !m_preferences.shelfPinned())
            QTimer::singleShot(focusSettleDelay, this, &ShelfController::focusLeftProgram);
    });
}

void ShelfController::stop()
{
    if (m_previewPanel)
        m_previewPanel->close();
    m_companions->setShelfShowing(false);
    m_panel->hide();
    m_visible = false;
    m_view->setActive(false);
}

QScreen *ShelfController::screenUnderPointer()
{
    if (QScreen *screen = QGuiApplication::screenAt(QCursor::pos()))
        return screen;
    return QGuiApplication::primaryScreen();
}

void ShelfController::applyFrame()
{
    QScreen *screen = screenUnderPointer();
    if (!screen)
        return;
    const QRect frame =
        ShelfFrame::panelFrame(screen->availableGeometry(), m_preferences.shelfMode(), m_preferences.clotheslineTheme());
    m_panel->setGeometry(frame);
    m_panel->setFixedSize(frame.size());
}

bool ShelfController::hasKeyboard(const QWidget *window)
{
    return window->windowHandle() && QGuiApplication::focusWindow() == window->windowHandle();
}

QWidget *ShelfController::ownWindow(quint32 window)
{
    if (window == 0)
        return nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->internalWinId() == window)
            return widget;
    }
    return nullptr;
}

bool ShelfController::ownsWindow(quint32 window) const
{
    return ownWindow(window) != nullptr;
}

std::optional<RunningApplication> ShelfController::other(std::optional<RunningApplication> application) const
{
    if (!application || application->pid == QCoreApplication::applicationPid() || ownsWindow(application->window))
        return std::nullopt;
    return application;
}

std::optional<RunningApplication> ShelfController::otherFrontmost()
{
    return other(m_workspace.frontmostApplication());
}

void ShelfController::show()
{
    m_release.stop();
    const std::optional<RunningApplication> frontmost = m_workspace.frontmostApplication();
    m_pasteTarget = other(frontmost);
    applyFrame();
    m_visible = true;
    m_view->setActive(true);
    m_focusAway.invalidate();
    if (m_panel->isTranslucent())
        m_panel->setWindowOpacity(0);
    m_panel->show();
    // The window of the program that had the keyboard as the shelf was called, as the
    // window manager says (the program may hear of it only later).
    m_companions->setShelfShowing(true, frontmost ? ownWindow(frontmost->window) : nullptr);
    m_panel->raise();
    m_panel->activateWindow();
    m_panel->setFocus(Qt::OtherFocusReason);
    // A pointer that rests over a card sends no move: the card under it counts as
    // hovered from the start, so that its keys act at once.
    m_view->hoverUnderPointer();
    if (m_panel->isTranslucent())
        m_fade->start();
    qCInfo(lcShelf) << "shelf shown" << m_panel->geometry();
    // Where things landed, for whoever drives the shelf from outside (tests, scripts).
    if (lcShelf().isDebugEnabled())
        QTimer::singleShot(layoutSettleDelay, this, &ShelfController::logLayout);
}

QList<std::pair<QString, QRect>> ShelfController::places() const
{
    QList<std::pair<QString, QRect>> places;
    if (!m_visible)
        return places;
    const auto add = [&places](const QString &name, const QWidget *widget, QRect rect) {
        places.append({name, QRect(widget->mapToGlobal(rect.topLeft()), rect.size())});
    };
    const ShelfToolbar *toolbar = m_view->toolbar();
    add(QStringLiteral("search button"), toolbar->search(), toolbar->search()->rect());
    add(QStringLiteral("pin button"), toolbar->pinButton(), toolbar->pinButton()->rect());
    if (const QWidget *button = toolbar->findChild<QWidget *>(QStringLiteral("filter button")))
        add(QStringLiteral("filter button"), button, button->rect());
    add(QStringLiteral("settings button"), toolbar->settingsButton(), toolbar->settingsButton()->rect());
    for (const ShelfMode mode : {ShelfMode::clothesline, ShelfMode::grid, ShelfMode::list}) {
        if (const ShelfToolButton *button = toolbar->modeButton(mode))
            add(QStringLiteral("mode button ") + rawValue(mode), button, button->rect());
    }
    const ClotheslineStrip *strip = m_view->strip();
    const int rows = std::min(m_view->model()->rowCount(), 10);
    switch (m_view->page()) {
    case ShelfView::Page::clothesline:
        for (int row = 0; row < rows; ++row)
            add(QStringLiteral("card %1").arg(row), strip->viewport(), strip->cardRect(row));
        break;
    case ShelfView::Page::grid:
    case ShelfView::Page::list: {
        const ShelfCellView *cells = m_view->page() == ShelfView::Page::grid ? static_cast<ShelfCellView *>(m_view->grid())
                                                                              : m_view->list();
        for (int row = 0; row < rows; ++row)
            add(QStringLiteral("cell %1").arg(row), cells->viewport(), cells->cellRect(row));
        break;
    }
    case ShelfView::Page::empty:
    case ShelfView::Page::noMatch:
        break;
    }
    return places;
}

void ShelfController::logLayout() const
{
    for (const auto &[name, rect] : places())
        qCDebug(lcShelf).noquote() << name << rect;
}

void ShelfController::logMenu(const QMenu *menu)
{
    for (QAction *action : menu->actions()) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        const QRect local = menu->actionGeometry(action);
        qCDebug(lcShelf).noquote() << "menu entry" << action->iconText()
                                   << QRect(menu->mapToGlobal(local.topLeft()), local.size());
    }
}

void ShelfController::hide()
{
    // Not visible first, so that the closing preview does not bring the shelf forward.
    const bool wasVisible = m_visible;
    m_visible = false;
    if (m_previewPanel)
        m_previewPanel->close();
    m_filter->setShelfHoveredID(std::nullopt);
    m_filter->setShelfQuery(QString());
    m_filter->setShelfSearchActive(false);
    m_fade->stop();
    m_companions->setShelfShowing(false);
    m_panel->hide();
    m_view->setActive(false);
    if (wasVisible) {
        qCInfo(lcShelf) << "shelf hidden";
        m_release.start();
    }
}

void ShelfController::dismissAfterAction()
{
    if (!m_preferences.shelfPinned())
        hide();
}

bool ShelfController::focusLeftHides(ActiveOwner owner, qint64 waited)
{
    switch (owner) {
    case ActiveOwner::other:
        return true;
    case ActiveOwner::program:
        return false;
    case ActiveOwner::none:
    case ActiveOwner::gone:
        return waited >= focusHandoverLimit;
    }
    return false;
}

ShelfController::ActiveOwner ShelfController::activeOwner()
{
    const std::optional<RunningApplication> active = m_workspace.frontmostApplication();
    if (!active || active->window == 0)
        return ActiveOwner::none;
    if (active->pid == QCoreApplication::applicationPid() || ownsWindow(active->window))
        return ActiveOwner::program;
    // Nothing at all is known of a window that no longer exists.
    if (active->pid == 0 && active->id.isEmpty() && active->name.isEmpty())
        return ActiveOwner::gone;
    return ActiveOwner::other;
}

void ShelfController::focusLeftProgram()
{
    if (!m_visible || m_preferences.shelfPinned() || QGuiApplication::focusWindow()) {
        m_focusAway.invalidate();
        return;
    }
    // Qt says only that none of the program's windows has the keyboard: so it is when
    // another program took it, and also while the window manager is still handing it
    // back to the shelf. The desktop's active window tells the two apart.
    if (!m_focusAway.isValid())
        m_focusAway.start();
    const ActiveOwner owner = activeOwner();
    if (focusLeftHides(owner, m_focusAway.elapsed())) {
        qCDebug(lcShelf) << "the keyboard went to" << int(owner);
        hide();
        return;
    }
    QTimer::singleShot(focusLookAgainDelay, this, &ShelfController::focusLeftProgram);
}

ShelfTextPreviewView *ShelfController::previewView() const
{
    return m_previewPanel ? m_previewPanel->findChild<ShelfTextPreviewView *>() : nullptr;
}

void ShelfController::showPreview(const ClipItem &item)
{
    if (!m_visible || item.kind != ClipItem::Kind::text)
        return;
    if (m_previewPanel) {
        // Its close is handled as any other.
        m_previewPanel->close();
    }
    auto *window = new QWidget(m_panel, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint
                                            | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName(QStringLiteral("shelfPreviewPanel"));
    window->setWindowTitle(Localization::format("全文预览 · %@", item.title()));
    window->setMinimumSize(ShelfFrame::previewMinimumWidth, ShelfFrame::previewMinimumHeight);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ShelfTextPreviewView(item, m_preferences, window));
    QScreen *screen = m_panel->screen() ? m_panel->screen() : QGuiApplication::primaryScreen();
    const QRect visible = screen ? screen->availableGeometry() : m_panel->geometry();
    // The frame, title bar included, hangs 12 below the shelf.
    const QRect frame = ShelfFrame::previewFrame(visible, m_panel->geometry());
    window->resize(frame.size());
    window->move(frame.topLeft());
    // Only the current preview's closing matters; a replaced one's is ignored.
    connect(window, &QObject::destroyed, this, [this, window] {
        if (m_currentPreview == window)
            previewClosed();
    });
    m_previewPanel = window;
    m_currentPreview = window;
    window->winId();
    watchKeys(window);
    window->show();
    window->raise();
    window->activateWindow();
}

void ShelfController::previewClosed()
{
    m_previewPanel = nullptr;
    m_currentPreview = nullptr;
    // The keyboard goes back to the shelf.
    if (m_visible)
        takeKeyboardBack();
}

void ShelfController::takeKeyboardBack()
{
    m_panel->raise();
    m_panel->activateWindow();
    // A window manager can refuse the program's own wish: when the preview was closed
    // from its title bar, the user's last click went to the window manager, which then
    // counts the program's wish as older than that click. Asked as the user would ask
    // through a task bar, it hands the keyboard over.
    RunningApplication shelf;
    shelf.window = quint32(m_panel->internalWinId());
    shelf.pid = QCoreApplication::applicationPid();
    if (shelf.window != 0)
        m_workspace.activate(shelf);
}

void ShelfController::watchKeys(QWidget *window)
{
    // The widget tells when its native window is made anew (a web view switches the
    // window to OpenGL drawing): the new one is watched then.
    window->installEventFilter(this);
    if (QWindow *handle = window->windowHandle())
        handle->installEventFilter(this);
}

bool ShelfController::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::WinIdChange && watched->isWidgetType()) {
        auto *window = static_cast<QWidget *>(watched);
        if (QWindow *handle = window->windowHandle())
            handle->installEventFilter(this);
        // A preview made anew while it shows takes the keyboard again once it is back on
        // screen.
        if (window == m_previewPanel) {
            qCDebug(lcShelf) << "preview window made anew";
            const QPointer<QWidget> preview(window);
            QTimer::singleShot(0, this, [this, preview] {
                if (preview && preview == m_previewPanel && preview->isVisible() && !hasKeyboard(preview)) {
                    qCDebug(lcShelf) << "preview window made anew: it takes the keyboard";
                    preview->raise();
                    preview->activateWindow();
                }
            });
        }
        return false;
    }
    if (event->type() == QEvent::KeyPress && qobject_cast<QWindow *>(watched)) {
        const QWidget *arrivedAt = nullptr;
        if (watched == m_panel->windowHandle())
            arrivedAt = m_panel;
        else if (m_previewPanel && watched == m_previewPanel->windowHandle())
            arrivedAt = m_previewPanel;
        return handleKey(*static_cast<QKeyEvent *>(event), arrivedAt);
    }
    return QObject::eventFilter(watched, event);
}

std::optional<ClipItem> ShelfController::hoveredClip() const
{
    const std::optional<QUuid> id = m_filter->shelfHoveredID();
    if (!id)
        return std::nullopt;
    // Looked up in the whole history: the filters do not matter for the card under the
    // pointer.
    // Read through a const list: looping over the temporary would copy every clip.
    const QList<ClipItem> allClips = m_store.items();
    for (const ClipItem &item : allClips) {
        if (item.id == *id)
            return item;
    }
    return std::nullopt;
}

bool ShelfController::handleKey(const QKeyEvent &event, const QWidget *arrivedAt)
{
    ShelfKeyInterpreter::KeyPress press{event.key(), event.modifiers(), event.isAutoRepeat()};
    ShelfKeyInterpreter::State state;
    state.visible = m_visible;
    state.shelfIsKey = hasKeyboard(m_panel);
    state.previewIsKey = m_previewPanel && hasKeyboard(m_previewPanel);
    state.searchActive = m_filter->shelfSearchActive();
    // A key goes to the focus widget of the window it was sent to. X can hand a freshly
    // shown panel the keyboard before Qt counts it as the active window (no widget then
    // "has" focus), and the typed letters still land in the search field: so the window
    // the key arrived at decides, not Qt's notion of the active window.
    QWidget *focus = (arrivedAt ? arrivedAt : static_cast<const QWidget *>(m_panel))->focusWidget();
    state.editingText = m_visible && focus && (arrivedAt || focus->hasFocus())
                        && (qobject_cast<QLineEdit *>(focus) || focus->inherits("QTextEdit")
                            || focus->inherits("QPlainTextEdit"));
    const bool digit = event.key() >= Qt::Key_0 && event.key() <= Qt::Key_9;
    // The list is worked out only when a copy key asks for it.
    if (digit)
        state.shelfItemCount = int(m_filter->shelfItems(10).size());
    state.hasHoveredClip = hoveredClip().has_value();
    state.groupCount = int(m_store.groups().size());
    if (event.key() == Qt::Key_Space)
        state.textCardUnderPointer = m_view->textClipUnderPointer().has_value();
    const ShelfKeyInterpreter::Action action = ShelfKeyInterpreter::interpret(press, state);
    qCDebug(lcShelf) << "key" << Qt::hex << event.key() << Qt::dec << "command" << int(action.command)
                     << "search" << state.searchActive << "typing" << state.editingText;
    carryOut(action);
    return action.consumed();
}

void ShelfController::carryOut(const ShelfKeyInterpreter::Action &action)
{
    using Command = ShelfKeyInterpreter::Command;
    switch (action.command) {
    case Command::pass:
    case Command::consume:
        return;
    case Command::closePreview:
        if (m_previewPanel)
            m_previewPanel->close();
        return;
    case Command::clearSearch:
        m_filter->setShelfQuery(QString());
        m_filter->setShelfSearchActive(false);
        return;
    case Command::hide:
        hide();
        return;
    case Command::copy:
        copyAt(action.index);
        return;
    case Command::beep:
        QApplication::beep();
        return;
    case Command::toggleFavorite:
        if (const std::optional<ClipItem> item = hoveredClip())
            m_store.toggleFavorite(*item);
        return;
    case Command::pinSticky:
        if (const std::optional<ClipItem> item = hoveredClip())
            m_router.pinSticky(*item);
        return;
    case Command::cycleGroupForward:
    case Command::cycleGroupBackward:
        m_filter->cycleShelfGroup(action.command == Command::cycleGroupBackward);
        return;
    case Command::deleteHovered:
        if (const std::optional<ClipItem> item = hoveredClip()) {
            m_filter->setShelfHoveredID(std::nullopt);
            m_store.deleteItem(*item);
        }
        return;
    case Command::previewUnderPointer:
        if (const std::optional<ClipItem> item = m_view->textClipUnderPointer())
            showPreview(*item);
        return;
    }
}

void ShelfController::copyAt(int index)
{
    const QList<ClipItem> items = m_filter->shelfItems(index + 1);
    if (index < 0 || index >= items.size()) {
        QApplication::beep();
        return;
    }
    if (std::optional<RunningApplication> other = otherFrontmost())
        m_pasteTarget = other;
    m_clipboard.copy(items[index]);
    dismissAfterAction();
    // A pinned shelf stays up and hands the keyboard to the window brought back.
    if (m_pasteTarget && !m_workspace.activate(*m_pasteTarget))
        qCInfo(lcShelf) << "the window to paste into is gone";
}
