#pragma once

#include <QString>

#include <optional>

class AppPreferences;
class ClipItem;
class ClipboardStore;
class FileChooser;

// Saves a text clip as a new Markdown note in the user's Obsidian vault (a plain
// folder), in the folder the preferences name inside it, and chooses the vault.
// A note never replaces a file: a name in use gets the next free number. Outcomes are
// posted as the store's notices. Main thread only; the chooser is modal.
class ObsidianExporter {
public:
    // Both must outlive the exporter.
    ObsidianExporter(ClipboardStore &store, FileChooser &chooser);

    void setFileChooser(FileChooser &chooser) { m_chooser = &chooser; }

    // The path of the note written, or empty when nothing was written.
    QString save(const ClipItem &item);
    // Asks for the vault folder and stores it in the preferences; nothing on cancel.
    std::optional<QString> chooseVault();

private:
    void post(const QString &message, bool isError);

    ClipboardStore &m_store;
    AppPreferences &m_preferences;
    FileChooser *m_chooser;
};
