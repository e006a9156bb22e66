#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The desktop's file choosers: where to save a new file, which file to open, and which
// folder to use.
// The real one shows the desktop's dialogs; tests answer with a fake.
// Main thread only.
class FileChooser {
public:
    // One entry of a picker in a save dialog. An entry with an extension is a kind of
    // file: picking it makes it the dialog's kind, and the typed name takes its
    // extension in place of the last one.
    struct SaveOption {
        QString value; // what the answer holds when it is picked
        QString title; // what the picker shows
        QString extension = {};
    };
    // A labelled picker the save dialog shows under its files (the format and the
    // scale of page images).
    struct SaveChoice {
        QString name;     // the picker's object name, for tests
        QString label;
        QList<SaveOption> options;
        QString selected; // the value picked at first; none is picked when it is no entry's
    };
    struct SaveRequest {
        QString title;         // the dialog's title
        QString suggestedName; // the proposed file name, extension included
        QString extension;     // without the dot: the kind of file offered
        QString typeName;      // the kind's short name ("Word"), shown with the extension
        QList<SaveChoice> choices = {};
    };
    struct SaveAnswer {
        QString path;
        QStringList choices; // the value picked in each choice, in order (empty: none)
    };
    struct OpenRequest {
        QString title;
        QString typeName;       // the kind of file offered ("Word 文档")
        QStringList extensions; // without the dot; the dialog lists only these
    };
    struct FolderRequest {
        QString title;
        QString acceptLabel; // the confirm button
        QString message;     // what the folder is for
        // The folder chosen before, where the dialog opens (at its nearest parent that
        // is there when it is gone); empty: where the chooser starts otherwise.
        QString current = {};
    };
    // The chosen path, or nothing when the user cancelled.
    using SaveDone = std::function<void(const std::optional<QString> &path)>;
    using SaveAnswerDone = std::function<void(const std::optional<SaveAnswer> &answer)>;

    virtual ~FileChooser() = default;

    // Opens a chooser for a new file and returns at once; `done` is called once, later,
    // on the main thread. The chooser asks before an existing file is replaced.
    virtual void chooseSaveLocation(const SaveRequest &request, SaveDone done) = 0;
    // The same with the request's choices shown under the files; the answer says what
    // was picked in each. Without a picker of its own a chooser answers the values
    // picked at first.
    virtual void chooseSaveLocationWithChoices(const SaveRequest &request, SaveAnswerDone done)
    {
        QStringList picked;
        for (const SaveChoice &choice : request.choices)
            picked.append(choice.selected);
        chooseSaveLocation(request, [done = std::move(done), picked](const std::optional<QString> &path) {
            done(path ? std::optional(SaveAnswer{*path, picked}) : std::nullopt);
        });
    }
    // Opens a chooser for one existing file and returns at once; `done` is called once,
    // later, on the main thread, with its path or nothing when the user cancelled.
    virtual void chooseOpenFile(const OpenRequest &request, SaveDone done) = 0;
    // Asks for a folder and waits for the answer: its path, or nothing on cancel.
    virtual std::optional<QString> chooseFolder(const FolderRequest &request) = 0;
    // A file chosen in a save dialog was written: later save dialogs start in its
    // folder. A folder is remembered only after a save into it worked, so a failed
    // save never sends the next dialog back to where it failed.
    virtual void savedTo(const QString &path) = 0;
};
