#pragma once

#include <QString>

#include <functional>
#include <optional>

// The desktop's file choosers: where to save a new file, and which folder to use.
// The real one shows the desktop's dialogs; tests answer with a fake.
// Main thread only.
class FileChooser {
public:
    struct SaveRequest {
        QString title;         // the dialog's title
        QString suggestedName; // the proposed file name, extension included
        QString extension;     // without the dot: the kind of file offered
        QString typeName;      // the kind's short name ("Word"), shown with the extension
    };
    struct FolderRequest {
        QString title;
        QString acceptLabel; // the confirm button
        QString message;     // what the folder is for
    };
    // The chosen path, or nothing when the user cancelled.
    using SaveDone = std::function<void(const std::optional<QString> &path)>;

    virtual ~FileChooser() = default;

    // Opens a chooser for a new file and returns at once; `done` is called once, later,
    // on the main thread. The chooser asks before an existing file is replaced.
    virtual void chooseSaveLocation(const SaveRequest &request, SaveDone done) = 0;
    // Asks for a folder and waits for the answer: its path, or nothing on cancel.
    virtual std::optional<QString> chooseFolder(const FolderRequest &request) = 0;
    // A file chosen in a save dialog was written: later save dialogs start in its
    // folder. A folder is remembered only after a save into it worked, so a failed
    // save never sends the next dialog back to where it failed.
    virtual void savedTo(const QString &path) = 0;
};
