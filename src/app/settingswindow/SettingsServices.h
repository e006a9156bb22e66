#pragma once

#include <QString>

#include <functional>

class AppPreferences;
class ApplicationEntries;
class ClipboardStore;
class CommandRouter;
class FileChooser;
class GlobalShortcuts;
class ICloudSyncService;
class ImageExportTemplateStore;
class LocalTableEngineLoader;
class LoginItem;
class MCPAgentConnections;
class MCPServer;
class SecretStore;
class Workspace;

// Everything the settings pages read and change, handed to the settings window once by
// the application delegate (tests pass fakes). The pages own none of it; each must
// outlive the window.
struct SettingsServices {
    AppPreferences &preferences;
    GlobalShortcuts &shortcuts;
    ClipboardStore &store;
    MCPServer &mcp;
    MCPAgentConnections &agents;
    // Where the AI key and the table-recognition service's keys are kept.
    SecretStore &secrets;
    ICloudSyncService &sync;
    CommandRouter &router;
    FileChooser &fileChooser;
    Workspace &workspace;
    LoginItem &loginItem;
    // The page-image styles of the export page.
    ImageExportTemplateStore &imageStyles;
    // The OCR page: whether this machine can recognise tables.
    LocalTableEngineLoader &localTables;
    // The installed applications the privacy page offers.
    ApplicationEntries &applications;
    // Asks for the Obsidian vault folder and stores it in the preferences.
    std::function<void()> chooseObsidianVault;
    // Starts the program anew so that it takes the place of this one (which then
    // quits); false with the reason when it could not be started.
    std::function<bool(QString *error)> relaunch;
};
