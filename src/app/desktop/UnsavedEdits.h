#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QMessageBox;

// The editors that are open with changes stored nowhere yet (a Word template, an image
// style, a prompt, a group, a clip's edited source, keys typed for the keyring): what the end of the program asks
// about, and keeps when nobody can be asked. An editor registers for as long as it is
// open; whether it holds changes is asked at the moment it matters.
//
// The user's quit asks once about all of them (confirmQuit); any other end (a
// termination signal, the session's end, an answered quit) first writes what can be
// kept of each as a draft file and marks the program as ending, from which moment an
// editor closes without asking, so that nothing holds the end up. Main thread only.
class UnsavedEdits final {
public:
    struct Draft {
        // The file's name without the time and the extension ("unsaved-word-template").
        QString name;
        QString extension;
        QByteArray bytes;
    };
    struct Editor {
        // Whether it holds changes now.
        std::function<bool()> hasChanges;
        // How the question names it ("Word 模板“报告”"), already localised; one line for
        // each thing changed.
        std::function<QString()> title;
        // Stores the changes and closes the editor: false when refused (the editor then
        // stays open and says why).
        std::function<bool()> save;
        // Closes it without storing.
        std::function<void()> discard;
        // What is kept of it when nobody can be asked; none when nothing is worth a file
        // or nothing may go into one (a key typed for the keyring).
        std::function<std::optional<Draft>()> draft;
        // Brings its window forward (after a refused save).
        std::function<void()> show;
        // In place of `save` where storing answers later (the keyring): stores the
        // changes and calls its argument with whether they were stored.
        std::function<void(std::function<void(bool)>)> saveLater = nullptr;
    };

    // Held by an open editor: it is counted from its making to its end.
    class Registration {
    public:
        Registration() = default;
        ~Registration();
        Registration(Registration &&other) noexcept;
        Registration &operator=(Registration &&other) noexcept;
        Registration(const Registration &) = delete;
        Registration &operator=(const Registration &) = delete;

    private:
        friend class UnsavedEdits;
        explicit Registration(std::shared_ptr<Editor> editor) : m_editor(std::move(editor)) {}
        std::shared_ptr<Editor> m_editor;
    };
    [[nodiscard]] static Registration add(Editor editor);

    // The registered editors that hold changes now, oldest first.
    static QList<std::shared_ptr<Editor>> changed();

    // The user's quit: straight on to `quit` when no editor holds changes; otherwise
    // asks once ("退出前保存所做的更改？", naming each): "保存" stores each in turn, one
    // that answers later before the next (a refused save keeps the program running and
    // shows that editor), "不保存" closes them
    // unstored, "取消" and Escape keep everything. Then `quit`, which marks the program
    // as ending once nothing else asks.
    static void confirmQuit(std::function<void()> quit);
    // The question while it is open.
    static QMessageBox *quitQuestion();

    // An end nobody is asked about: each editor's draft is written to a file of its own
    // (the data folder, else the runtime folder, the temporary folder, the home folder;
    // the log says where), and the program is marked as ending. Gives the files written.
    static QStringList keepDrafts();

    // From here on editors close without asking. Given back when an end is called off.
    static bool isEnding();
    static void setEnding(bool ending);

private:
    struct State;
    static State &state();
    // "保存" of the quit's question: the first editor that holds changes, then the rest.
    static void saveInTurn(const std::function<void()> &quit);
};
