#pragma once

#include "commands/SettingsPage.h"
#include "commands/SettingsTarget.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QStringList>
#include <QUuid>

#include <memory>
#include <optional>

class AIActionController;
class AppAppearance;
class AppPreferences;
class BangSplitController;
class ClipboardStore;
class ClipboardWriter;
class CommandRouter;
class DesktopAppearance;
class DocumentExporter;
class FileChooser;
class GlobalHotKeys;
class ApplicationEntries;
class FloatingPanel;
class GlobalShortcuts;
class HistoryWindowController;
class ImageTableExporter;
class LocalTableEngineLoader;
class ImageExportTemplateStore;
class ImageExporter;
class QLabel;
class UserDefaults;
class ICloudSyncService;
class LoginItem;
class MCPAgentConnections;
class MCPServer;
class Pasteboard;
class SecretStore;
class SettingsWindowController;
class ShelfController;
class StatusItem;
class StickyNoteController;
class SyncFolder;
class TaskbarPresence;
class ToastController;
struct SettingsServices;
class WindowPresenter;
class Workspace;

// The spine of the running program: creates and owns the long-lived services, wires
// them to each other once launching has finished, receives every command (hot keys,
// a second launch) and shuts the services down in order when the program ends.
//
// Main thread only.
class AppDelegate final : public QObject, public SettingsTarget {
    Q_OBJECT
public:
    // The user defaults key set once the history window has been opened at launch.
    static inline const QString hasOpenedKey = QStringLiteral("hasOpened");
    static inline const QString showHistoryArgument = QStringLiteral("--show-history");

    // Creates the clip store (which loads the groups and the history), the clipboard
    // writer (which does not watch the clipboard yet), the shortcut registrar, the toast controller, the command
    // router, the window presenter and the (not yet shown) status item. The services
    // passed in must outlive the delegate; `arguments` is the command line.
    AppDelegate(AppPreferences &preferences, Pasteboard &pasteboard, Workspace &workspace, GlobalHotKeys &hotKeys,
                const QStringList &arguments, QObject *parent = nullptr);
    ~AppDelegate() override;

    // Once, when the event loop runs: the launch sequence.
    void applicationDidFinishLaunching();
    // Once, when the program ends (quit, a termination signal, the end of the session):
    // the shut-down sequence; the history is on disk when it returns.
    void applicationWillTerminate();
    // The program was launched again while running.
    void applicationShouldHandleReopen();
    // The desktop session is ending and may end the process without warning: write
    // what is pending now.
    void commitData();

    AppPreferences &preferences() const { return m_preferences; }
    ClipboardStore &store() const { return *m_store; }
    ClipboardWriter &clipboard() const { return *m_clipboard; }
    // The image styles, made at launch (step 4); null before.
    ImageExportTemplateStore *imageStyles() const { return m_imageStyles.get(); }
    GlobalShortcuts &shortcuts() const { return *m_shortcuts; }
    ToastController &toast() const { return *m_toast; }
    // Every command of the menus and hot keys goes through the router; each ordinary
    // window gets the main menu with MainMenu::attachTo(window, router()).
    CommandRouter &router() const { return *m_router; }
    WindowPresenter &presenter() const { return *m_presenter; }
    StatusItem &statusItem() const { return *m_statusItem; }
    // The clothesline shelf, made when launching has finished (null before).
    ShelfController *shelf() const { return m_shelf.get(); }
    // The MCP server, created on first use.
    MCPServer &mcp();
    // The connections of agent tools to it, made with it; they outlive the settings
    // pages that ask for them.
    MCPAgentConnections &agents();
    // The export of clips to files, previews and Obsidian, made at launch (null before);
    // tests give it a file chooser of their own.
    DocumentExporter *documentExporter() const { return m_exporter.get(); }
    // The sticky notes and the word splitter.
    StickyNoteController &stickyNotes() const { return *m_stickyNotes; }
    BangSplitController &wordSplitter() const { return *m_wordSplitter; }
    // The theme preference in the look of every window, from launch on.
    AppAppearance &appearance() const { return *m_appearance; }
    // The history sync through the chosen folder, started at launch; the settings
    // read its status.
    ICloudSyncService &sync() const { return *m_sync; }
    // The desktop's secret store, made once at start: the AI key and every later key
    // of a service go through this one instance.
    SecretStore &secrets() const { return *m_secrets; }
    // The AI actions and their result window, made at launch (null before).
    AIActionController *ai() const { return m_ai.get(); }

    // Opens the history window with the clip selected (the first visible one when none
    // is given).
    void showHistory(const std::optional<QUuid> &clipID);
    // The history window's maker; the window itself exists once it has been opened.
    HistoryWindowController &history() const { return *m_history; }

    // Opens the About window, or brings it to the front when it is open.
    void showAbout();
    // The About window while it exists.
    QWidget *aboutWindow() const { return m_about; }

    // The settings window ("Settings…" in the menus and on the shelf): made at the first
    // request, kept for the run; opening it puts the shelf away, pinned or not.
    void showSettings() override;
    // Opens it at `page`, unless its editor is open (then only brings it forward).
    void showSettingsPage(SettingsPage page) override;
    // The same for a page named on a command line ("general", "ai"): a name no page has,
    // or none, opens the overview.
    void showSettingsPageNamed(const QString &page);
    SettingsWindowController &settingsWindow();
    // The login start the general settings page switches.
    LoginItem &loginItem() const { return *m_loginItem; }

    // Commands of the hot keys that work on the current clipboard.
    void convert();

Q_SIGNALS:
    // The history window was asked for (and is opening).
    void historyRequested(const std::optional<QUuid> &clipID);

protected:
    // Sees the application's quit, whoever asked for it.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The notice at the foot of the history window that preferences are not saved.
    static QLabel *preferencesBanner(UserDefaults &defaults, QWidget *parent);
    void preferencesSaveStateChanged();

    AppPreferences &m_preferences;
    Pasteboard &m_pasteboard;
    Workspace &m_workspace;
    QStringList m_arguments;
    // The desktop's side of the program's own windows and of the installed
    // applications, before everything that is handed them.
    std::unique_ptr<FloatingPanel> m_floatingPanel;
    std::unique_ptr<TaskbarPresence> m_taskbar;
    std::unique_ptr<ApplicationEntries> m_applications;
    std::unique_ptr<ClipboardStore> m_store;
    std::unique_ptr<ClipboardWriter> m_clipboard;
    std::unique_ptr<GlobalShortcuts> m_shortcuts;
    std::unique_ptr<MCPServer> m_mcp;
    std::unique_ptr<MCPAgentConnections> m_agents;
    std::unique_ptr<ToastController> m_toast;
    std::unique_ptr<WindowPresenter> m_presenter;
    std::unique_ptr<CommandRouter> m_router;
    std::unique_ptr<StatusItem> m_statusItem;
    std::unique_ptr<ShelfController> m_shelf;
    std::unique_ptr<FileChooser> m_fileChooser;
    std::unique_ptr<DocumentExporter> m_exporter;
    std::unique_ptr<SecretStore> m_secrets;
    std::unique_ptr<LocalTableEngineLoader> m_localTables;
    std::unique_ptr<ImageTableExporter> m_imageTables;
    std::unique_ptr<ImageExportTemplateStore> m_imageStyles;
    std::unique_ptr<ImageExporter> m_imageExporter;
    std::unique_ptr<StickyNoteController> m_stickyNotes;
    std::unique_ptr<BangSplitController> m_wordSplitter;
    std::unique_ptr<DesktopAppearance> m_desktopAppearance;
    std::unique_ptr<AppAppearance> m_appearance;
    std::unique_ptr<SyncFolder> m_syncFolder;
    std::unique_ptr<ICloudSyncService> m_sync;
    std::unique_ptr<LoginItem> m_loginItem;
    std::unique_ptr<AIActionController> m_ai;
    // Goes first: its window refers to the services above.
    std::unique_ptr<HistoryWindowController> m_history;
    std::unique_ptr<SettingsServices> m_settingsServices;
    std::unique_ptr<SettingsWindowController> m_settings;
    QPointer<QWidget> m_about;
    bool m_launched = false;
    bool m_terminated = false;
    QString m_shownPreferencesError;
};
