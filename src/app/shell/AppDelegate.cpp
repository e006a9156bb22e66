#include "shell/AppDelegate.h"

#include "aiactions/AIActionController.h"
#include "appearance/AppAppearance.h"
#include "appearance/AppIconLookup.h"
#include "commands/CommandRouter.h"
#include "desktop/LineLengthNotice.h"
#include "desktop/ToastController.h"
#include "desktop/ToastPanel.h" // completes the type that ToastController.h only declares
#include "desktop/UnsavedEdits.h"
#include "desktop/WindowPresenter.h"
#include "export/DocumentExporter.h"
#include "export/ImageExporter.h"
#include "history/HeldLimitQuestion.h"
#include "history/HistoryView.h"
#include "history/HistoryWindowController.h"
#include "historysync/ICloudSyncService.h"
#include "historysync/SyncFailureBanner.h"
#include "imagetables/ImageTableExporter.h"
#include "imagetables/LocalTableEngineLoader.h"
#include "mcpserver/MCPAgentConnections.h"
#include "mcpserver/MCPConnector.h"
#include "mcpserver/MCPServer.h"
#include "platform/DesktopAppearance.h"
#include "platform/Pasteboard.h"
#include "platform/freedesktop/DesktopEntries.h"
#include "platform/freedesktop/DesktopFileChooser.h"
#include "platform/freedesktop/LocalSyncFolder.h"
#include "platform/freedesktop/PortalDesktopAppearance.h"
#include "platform/freedesktop/SecretServiceStore.h"
#include "platform/freedesktop/XdgAutostartEntry.h"
#include "platform/x11/X11FloatingPanel.h"
#include "platform/x11/X11TaskbarPresence.h"
#include "settingswindow/AboutView.h"
#include "settingswindow/SettingsServices.h"
#include "settingswindow/SettingsWindowController.h"
#include "shelf/ShelfController.h"
#include "shelf/ShelfPanel.h"
#include "shell/HistoryWindowProbe.h"
#include "shell/ProgramRelaunch.h"
#include "shell/SettingsWindowProbe.h"
#include "shell/ShelfProbe.h"
#include "shell/StatusItem.h"
#include "shortcuts/GlobalShortcuts.h"
#include "splitter/BangSplitController.h"
#include "sticky/StickyNoteController.h"
#include "settings/UserDefaults.h"
#include "store/AppPreferences.h"
#include "store/ClipboardStore.h"
#include "store/ClipboardWriter.h"
#include "store/ImageExportTemplateStore.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

Q_LOGGING_CATEGORY(lcLifecycle, "app.vastel.clipboard.lifecycle")

AppDelegate::AppDelegate(AppPreferences &preferences, Pasteboard &pasteboard, Workspace &workspace,
                         GlobalHotKeys &hotKeys, const QStringList &arguments, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_pasteboard(pasteboard)
    , m_workspace(workspace)
    , m_arguments(arguments)
    , m_floatingPanel(std::make_unique<X11FloatingPanel>())
    , m_taskbar(std::make_unique<X11TaskbarPresence>())
    , m_applications(std::make_unique<DesktopEntries>())
    , m_store(std::make_unique<ClipboardStore>(preferences))
    , m_clipboard(std::make_unique<ClipboardWriter>(*m_store, pasteboard, workspace))
    , m_shortcuts(std::make_unique<GlobalShortcuts>(preferences.defaults(), hotKeys))
    , m_toast(std::make_unique<ToastController>(*m_floatingPanel))
    , m_presenter(std::make_unique<WindowPresenter>(*m_taskbar))
    , m_router(std::make_unique<CommandRouter>(*m_store, *m_clipboard))
    , m_statusItem(std::make_unique<StatusItem>(*m_router, *m_shortcuts, preferences, *m_presenter))
    , m_secrets(std::make_unique<SecretServiceStore>())
    , m_localTables(std::make_unique<LocalTableEngineLoader>())
    , m_stickyNotes(std::make_unique<StickyNoteController>(preferences.defaults(), m_store.get(), *m_floatingPanel))
    , m_wordSplitter(std::make_unique<BangSplitController>(*m_clipboard, pasteboard, m_presenter.get()))
    , m_desktopAppearance(std::make_unique<PortalDesktopAppearance>())
    , m_appearance(std::make_unique<AppAppearance>(preferences, *m_desktopAppearance))
    , m_syncFolder(std::make_unique<LocalSyncFolder>([&preferences] { return preferences.syncFolder(); }))
    , m_sync(std::make_unique<ICloudSyncService>(preferences, *m_syncFolder))
    , m_loginItem(std::make_unique<XdgAutostartEntry>())
    , m_history(std::make_unique<HistoryWindowController>(*m_store, *m_shortcuts, *m_router, *m_presenter, workspace))
{
    AppIconLookup::install(m_applications.get());
}

AppDelegate::~AppDelegate()
{
    m_router->setSettings(nullptr);
    m_store->onOpenAISettings = nullptr;
    m_settings.reset();
    // The router must not reach a shelf that is gone.
    m_router->setShelf(nullptr);
    m_shelf.reset();
    m_router->setDocumentExport(nullptr);
    m_router->setImageTable(nullptr);
    m_clipboard->onCaptured = nullptr;
    m_router->setImageExport(nullptr);
    m_router->setAI(nullptr);
    m_ai.reset();
    // The store must not report to a toast controller that is already gone, nor to the
    // sync service.
    m_store->onNotice = nullptr;
    m_store->onItemsRemoved = nullptr;
    m_store->onMarksDeparted = nullptr;
    m_store->lastDeletionOf = nullptr;
    // The About window is a top-level window without a parent.
    delete m_about;
    m_router->setStickyNotes(nullptr);
    m_router->setWordSplitter(nullptr);
    m_router->setQuit(nullptr);
    // Nor may the agent connectors write through a clipboard that is about to go.
    MCPConnector::setClipboardWriter(nullptr);
    AppIconLookup::install(nullptr);
}

MCPServer &AppDelegate::mcp()
{
    if (!m_mcp)
        m_mcp = std::make_unique<MCPServer>(*m_store, m_preferences);
    return *m_mcp;
}

MCPAgentConnections &AppDelegate::agents()
{
    if (!m_agents)
        m_agents = std::make_unique<MCPAgentConnections>(m_preferences, mcp());
    return *m_agents;
}

void AppDelegate::applicationDidFinishLaunching()
{
    if (m_launched)
        return;
    m_launched = true;
    QPointer<AppDelegate> self(this);

    // The steps run in this order.
    // 1. The store's request to open the AI settings: the settings window at that page,
    // through the router's settings target.
    m_store->onOpenAISettings = [self] {
        if (self)
            self->m_router->openAISettings();
    };
    // 2. The theme preference followed by the application's appearance, now and after
    // every change (of the preference, or of the desktop's scheme while it is "system").
    m_appearance->start();
    // 3. The command routing behind the menus: the About entry opens its window through
    // the presenter. Each ordinary window attaches the main menu when it is made.
    m_router->setAbout([self] {
        if (self)
            self->showAbout();
    });
    // "Settings…" of the menus and the shelf.
    m_router->setSettings(this);
    // Exports of clips to files, their previews and Obsidian notes; an Excel export of
    // a picture goes on to table recognition.
    m_fileChooser = std::make_unique<DesktopFileChooser>();
    m_exporter = std::make_unique<DocumentExporter>(*m_store, *m_fileChooser, m_presenter.get());
    m_exporter->recognizeImageTable = [self](const ClipItem &image) {
        if (self)
            self->m_router->recognizeClipTable(image);
    };
    m_router->setDocumentExport(m_exporter.get());
    // The user's quit asks first about editors holding changes, then about sticky notes
    // holding text that could not be saved; once both are answered nothing asks again.
    m_router->setQuit([self] {
        UnsavedEdits::confirmQuit([self] {
            if (self)
                self->m_stickyNotes->confirmQuit(*self->m_fileChooser, [] {
                    UnsavedEdits::setEnding(true);
                    QCoreApplication::quit();
                });
        });
    });
    // Every other end (a termination signal, the session's end) asks nobody: the editors'
    // changes are kept as drafts first, and no editor holds the end up with a question.
    qApp->installEventFilter(this);
    LineLengthNotice::install();
    connect(m_exporter.get(), &DocumentExporter::exportsChanged, m_router.get(), &CommandRouter::exportsChanged);
    // Tables recognised in pictures (the image-table entries, their hot key, an Excel
    // export or drag of a picture), on this machine or with the cloud service.
    m_imageTables = std::make_unique<ImageTableExporter>(*m_store, *m_fileChooser, *m_secrets, *m_localTables,
                                                         m_presenter.get());
    m_router->setImageTable(m_imageTables.get());
    connect(m_imageTables.get(), &ImageTableExporter::activeIDChanged, m_router.get(), &CommandRouter::exportsChanged);
    // A copied picture is the likeliest to be read next: the on-device readers are loaded
    // now, in the background, and kept for the usual idle while. Never at start: most
    // runs read no picture, and the readers take hundreds of megabytes.
    m_clipboard->onCaptured = [router = m_router.get()](const ClipItem &clip) {
        if (clip.kind == ClipItem::Kind::image)
            router->expectImageTable();
    };
    // The history window ("History and Export…", the first launch, --show-history, a
    // second launch); opening it puts an unpinned shelf away.
    m_router->setHistory(m_history.get());
    m_history->beforeShowing = [self] {
        if (self)
            self->m_router->hideUnpinnedShelf();
    };
    // 4. The image-style store (the first start writes the built-in styles), and the
    // export of clips as page images in those styles.
    if (!m_imageStyles)
        m_imageStyles = std::make_unique<ImageExportTemplateStore>(m_preferences.defaults());
    m_imageExporter = std::make_unique<ImageExporter>(*m_store, *m_imageStyles, *m_fileChooser, m_presenter.get());
    m_router->setImageExport(m_imageExporter.get());
    connect(m_imageExporter.get(), &ImageExporter::exportsChanged, m_router.get(), &CommandRouter::exportsChanged);
    // 5. The shelf controller: its hot key and the status menu toggle it through the
    // router.
    m_shelf = std::make_unique<ShelfController>(*m_router, *m_shortcuts, m_workspace, *m_floatingPanel,
                                                [self](const std::optional<QUuid> &clipID) {
                                                    if (self)
                                                        self->showHistory(clipID);
                                                });
    m_router->setShelf(m_shelf.get());
    ShelfProbe::attachIfAsked(m_shelf.get());
    // Every window that comes up while the shelf is showing (a splitter, an export's
    // preview or save dialog) comes up below and over it: the shelf sees to that.
    // 6.-7. The status item, shown or removed as showStatusItem says now and later.
    m_statusItem->start();

    // 8. Every notice of the store becomes a toast.
    m_store->onNotice = [self](const QString &message, bool isError) {
        if (self)
            self->m_toast->show(message, isError);
    };
    // 9. Clips the user removes become tombstones, so that the deletion travels.
    m_store->onItemsRemoved = [self](const QList<ClipItem> &removed) {
        if (self)
            self->m_sync->recordDeletions(removed);
    };
    // And the history without them reaches the disk only after their tombstones.
    if (HistoryStorage *history = m_store->history())
        history->beforeWrite = m_sync->filesLanded();
    // What the limits remove with the user's marks on it is remembered until it travelled.
    m_store->onMarksDeparted = [self](const QString &content, const ClipMarks &marks) {
        if (self)
            self->m_sync->recordDeparted(content, marks);
    };
    // A capture is dated after the deletions of its content, so that a copy made after a
    // deletion reached this computer stays, whatever clock dated the deletion.
    m_store->lastDeletionOf = [self](const ClipItem &clip) {
        return self ? self->m_sync->tombstones().deletedAt(clip.id, SyncMerge::contentKey(clip)) : QDateTime();
    };
    // 10. The sync service follows its preferences from now on; a failed pass shows at
    // the foot of the history window.
    m_sync->start(*m_store);
    m_history->windowMade = [self](HistoryView &window) {
        if (self) {
            window.addBanner(new SyncFailureBanner(*self->m_sync, self->m_preferences, &window));
            window.addBanner(preferencesBanner(self->m_preferences.defaults(), &window));
        }
        HistoryWindowProbe::attachIfAsked(&window, self ? self->m_sync.get() : nullptr);
    };
    // Preferences (sticky notes among them) that cannot be written are said at once,
    // as a toast, and stay said at the foot of the history window and of each note.
    UserDefaults &stored = m_preferences.defaults();
    connect(&stored, &UserDefaults::saveStateChanged, this, &AppDelegate::preferencesSaveStateChanged);
    preferencesSaveStateChanged();

    // 11. The hot keys, run by the router.
    m_shortcuts->start(m_router->hotKeyActions());

    // 12. The prompt templates' hot keys, now and after every change.
    m_shortcuts->syncTemplates(m_preferences.promptTemplates());
    connect(&m_preferences, &AppPreferences::promptTemplatesChanged, this,
            [this](const QList<PromptTemplate> &templates) { m_shortcuts->syncTemplates(templates); });

    // 13.-14. What is on the clipboard at launch is not captured; then watch it.
    m_clipboard->setLastCount(m_pasteboard.changeCount());
    m_clipboard->setMonitoring(m_preferences.recording());
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        qCWarning(lcLifecycle) << "native Wayland session: the clipboard is only read while a Vastel window has the focus";

    // 15. Starting the shelf.
    m_shelf->start();
    // 16. The sticky notes come back as they were left and answer their keys; the
    // menus pin notes and open the word splitter through the router.
    m_router->setStickyNotes(m_stickyNotes.get());
    m_router->setWordSplitter(m_wordSplitter.get());
    // The AI actions of the menus and hot keys, with the key from the desktop's store.
    m_ai = std::make_unique<AIActionController>(*m_clipboard, *m_secrets, m_presenter.get());
    m_router->setAI(m_ai.get());
    m_stickyNotes->restoreAll();
    m_stickyNotes->start();

    // 17. The MCP server, which starts its listener itself when enabled. The setup
    // text for other agent tools holds a token: it goes through our clipboard layer,
    // marked as ours so that it is not captured, and hidden from other managers.
    mcp();
    MCPConnector::setClipboardWriter([self](const QString &text, const QString &markerType, const QByteArray &markerValue) {
        if (!self)
            return false;
        PasteboardContent content;
        content.text = text;
        content.otherTypes.insert(markerType, markerValue);
        content.hiddenFromOtherManagers = true;
        return self->m_pasteboard.write(content);
    });

    // 18. The history window on the first launch or when asked for.
    UserDefaults &defaults = m_preferences.defaults();
    if (!defaults.boolean(hasOpenedKey).value_or(false) || m_arguments.contains(showHistoryArgument)) {
        defaults.setBool(hasOpenedKey, true);
        showHistory(std::nullopt);
    }
    // A relaunch after a change of language comes back to the settings page it left.
    bool settingsAsked = false;
    const QString page = ProgramRelaunch::requestedSettingsPage(m_arguments, &settingsAsked);
    if (settingsAsked)
        showSettingsPageNamed(page);
    // A history limit that would remove clips read at start asks first, over the history
    // window when it is open.
    HistoryView *history = m_history->window();
    HeldLimitQuestion::askIfHeld(*m_store, history && history->isVisible() ? history : nullptr);

    // 19. A hot key that could not be registered.
    if (const std::optional<QString> error = m_shortcuts->error()) {
        qCWarning(lcLifecycle) << "hot key not available:" << *error;
        m_toast->show(*error, true);
    }
    qCInfo(lcLifecycle) << "launched";
}

void AppDelegate::applicationWillTerminate()
{
    if (m_terminated)
        return;
    m_terminated = true;
    // Exports still running stop now, so that the end waits for no long one.
    if (m_exporter)
        m_exporter->cancelAll();
    if (m_imageTables)
        m_imageTables->cancelQuietly();
    if (m_imageExporter)
        m_imageExporter->cancelAll();
    // 1. The poll stops and the history is written before this returns.
    m_clipboard->stop();
    m_store->flushHistory();
    // 2. The shelf goes.
    if (m_shelf)
        m_shelf->stop();
    // 3. Every hot key released.
    m_shortcuts->stop();
    // 4. The notes' keys stop and their last typing is written; quitting keeps them.
    m_stickyNotes->stop();
    qCInfo(lcLifecycle) << "shut down";
}

bool AppDelegate::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance()) {
        if (!UnsavedEdits::isEnding())
            UnsavedEdits::keepDrafts();
        // A quit that some window still refuses is called off: editors ask again.
        QTimer::singleShot(0, this, [] { UnsavedEdits::setEnding(false); });
    }
    return QObject::eventFilter(watched, event);
}

QLabel *AppDelegate::preferencesBanner(UserDefaults &defaults, QWidget *parent)
{
    auto *banner = new QLabel(parent);
    banner->setObjectName(QStringLiteral("preferencesBanner"));
    banner->setTextFormat(Qt::PlainText);
    banner->setWordWrap(true);
    const auto refresh = [banner, &defaults] {
        banner->setText(defaults.saveError());
        banner->setVisible(!defaults.saveError().isEmpty());
    };
    connect(&defaults, &UserDefaults::saveStateChanged, banner, refresh);
    refresh();
    return banner;
}

void AppDelegate::preferencesSaveStateChanged()
{
    const QString error = m_preferences.defaults().saveError();
    // Once for each new reason, not for every retry.
    if (error.isEmpty() || error == m_shownPreferencesError) {
        m_shownPreferencesError = error;
        return;
    }
    m_shownPreferencesError = error;
    qCWarning(lcLifecycle).noquote() << "preferences not saved:" << error;
    m_toast->show(error, true);
}

void AppDelegate::commitData()
{
    m_store->flushHistory();
    m_stickyNotes->flush();
}

void AppDelegate::applicationShouldHandleReopen()
{
    showHistory(std::nullopt);
}

void AppDelegate::showSettingsPageNamed(const QString &page)
{
    showSettingsPage(SettingsPages::fromRawValue(page).value_or(SettingsPage::overview));
}

void AppDelegate::showHistory(const std::optional<QUuid> &clipID)
{
    qCInfo(lcLifecycle) << "history window requested";
    Q_EMIT historyRequested(clipID);
    m_history->showHistory(clipID);
}

void AppDelegate::showAbout()
{
    if (!m_about) {
        m_about = AboutView::makeWindow(AboutView::currentVersion());
        // Its closing never keeps the program in the taskbar on its own.
        m_presenter->watchClosing(m_about, false);
        WindowPresenter::centre(m_about);
    }
    m_presenter->present(m_about);
}

SettingsWindowController &AppDelegate::settingsWindow()
{
    if (!m_settings) {
        if (!m_fileChooser)
            m_fileChooser = std::make_unique<DesktopFileChooser>();
        if (!m_imageStyles)
            m_imageStyles = std::make_unique<ImageExportTemplateStore>(m_preferences.defaults());
        QPointer<AppDelegate> self(this);
        m_settingsServices.reset(new SettingsServices{
            m_preferences, *m_shortcuts, *m_store, mcp(), agents(), *m_secrets, *m_sync, *m_router, *m_fileChooser, m_workspace,
            *m_loginItem, *m_imageStyles, *m_localTables, *m_applications,
            [self] {
                if (self && self->m_exporter)
                    self->m_exporter->obsidian().chooseVault();
            },
            [](QString *error) {
                return ProgramRelaunch::start(QCoreApplication::applicationFilePath(),
                                              ProgramRelaunch::arguments(SettingsPages::rawValue(SettingsPage::general)),
                                              error);
            }});
        m_settings = std::make_unique<SettingsWindowController>(*m_settingsServices, *m_router, *m_presenter);
        SettingsWindowProbe::attachIfAsked(m_settings.get());
        m_settings->beforeShowing = [self] {
            if (self && self->m_shelf)
                self->m_shelf->hide();
        };
    }
    return *m_settings;
}

void AppDelegate::showSettings()
{
    qCInfo(lcLifecycle) << "settings window requested";
    settingsWindow().showSettings();
}

void AppDelegate::showSettingsPage(SettingsPage page)
{
    qCInfo(lcLifecycle) << "settings window requested at" << SettingsPages::rawValue(page);
    settingsWindow().showSettingsPage(page);
}

void AppDelegate::convert()
{
    m_router->hotKeyActions().convert();
}

