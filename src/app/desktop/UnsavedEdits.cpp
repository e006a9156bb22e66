/*
 * Keeps one list of the open editors for the whole program and settles what becomes of their
 * changes when it ends. The list holds weak references; the Registration that add() returns owns
 * the record, and changed() picks out those with something to store. confirmQuit() leads from the
 * question to discarding or to saveInTurn(), while keepDrafts() writes files without asking. Both
 * paths share the ending flag: once it is set, an answer or a late save that still arrives does
 * nothing more.
 */
#include "desktop/UnsavedEdits.h"

#include "desktop/RescueFile.h"
#include "settings/Localization.h"
#include "support/Clock.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>

Q_LOGGING_CATEGORY(lcUnsaved, "app.vastel.clipboard.unsaved")

struct UnsavedEdits::State {
    // In order of registration, which is also the order in which editors are named, saved and
    // drafted.
    QList<std::weak_ptr<Editor>> editors;
    // Becomes null by itself when the box is deleted on closing, so that a later quit can ask
    // again.
    QPointer<QMessageBox> question;
    bool ending = false;
};

UnsavedEdits::State &UnsavedEdits::state()
{
    static State shared;
    return shared;
}

UnsavedEdits::Registration::~Registration()
{
    // A moved-from registration holds no editor and leaves the list alone. Otherwise the record is
    // still alive here, so its entry can be found by comparing pointers; entries already expired
    // go along with it.
    if (m_editor) {
        state().editors.removeIf([this](const std::weak_ptr<Editor> &each) {
            const std::shared_ptr<Editor> held = each.lock();
            return !held || held == m_editor;
        });
    }
}

UnsavedEdits::Registration::Registration(Registration &&other) noexcept
    : m_editor(std::move(other.m_editor))
{
}

UnsavedEdits::Registration &UnsavedEdits::Registration::operator=(Registration &&other) noexcept
{
    if (this != &other) {
        // Takes over the old editor and unregisters it at the end of this block. Assigning
        // straight over m_editor would release the record but leave its dead entry in the list.
        Registration gone(std::move(*this));
        m_editor = std::move(other.m_editor);
    }
    return *this;
}

UnsavedEdits::Registration UnsavedEdits::add(Editor editor)
{
    auto held = std::make_shared<Editor>(std::move(editor));
    // The list takes only a weak reference. If the caller drops the returned registration, the
    // editor is unregistered at once.
    state().editors.append(held);
    return Registration(held);
}

QList<std::shared_ptr<UnsavedEdits::Editor>> UnsavedEdits::changed()
{
    QList<std::shared_ptr<Editor>> found;
    // A copy: asking an editor may run code that opens or closes another.
    const QList<std::weak_ptr<Editor>> editors = state().editors;
    for (const std::weak_ptr<Editor> &each : editors) {
        const std::shared_ptr<Editor> editor = each.lock();
        // An editor without a hasChanges function counts as unchanged. The strong references in
        // the result keep the records alive while the caller works through them, even if an editor
        // closes meanwhile.
        if (editor && editor->hasChanges && editor->hasChanges())
            found.append(editor);
    }
    return found;
}

QMessageBox *UnsavedEdits::quitQuestion()
{
    return state().question;
}

bool UnsavedEdits::isEnding()
{
    return state().ending;
}

void UnsavedEdits::setEnding(bool ending)
{
    state().ending = ending;
}

void UnsavedEdits::confirmQuit(std::function<void()> quit)
{
    State &shared = state();
    // With nothing to store, `quit` runs inside this call; otherwise the call returns while the
    // question is open and `quit` runs after the answer, if at all.
    const QList<std::shared_ptr<Editor>> editors = changed();
    if (editors.isEmpty()) {
        quit();
        return;
    }
    // A second quit brings the open question forward. The `quit` passed with it is dropped; the
    // first one stays in force.
    if (shared.question) {
        shared.question->raise();
        shared.question->activateWindow();
        return;
    }
    QStringList names;
    for (const std::shared_ptr<Editor> &editor : editors) {
        // A title of two lines, "A" and "B", gives two entries, "· A" and "· B".
        for (const QString &line : (editor->title ? editor->title() : QString()).split(u'\n'))
            names.append(QStringLiteral("· ") + line);
    }
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Vastel"),
                                Localization::text(QT_TRANSLATE_NOOP("Vastel", "退出前保存所做的更改？")));
    box->setObjectName(QStringLiteral("unsavedEditsQuitQuestion"));
    box->setInformativeText(Localization::text(QT_TRANSLATE_NOOP("Vastel", "这些更改还没有保存：")) + u'\n'
                            + names.join(u'\n') + u'\n'
                            + Localization::text(QT_TRANSLATE_NOOP("Vastel", "不保存就退出，所做的更改将会丢失。")));
    QPushButton *save = box->addButton(Localization::text(QT_TRANSLATE_NOOP("Vastel", "保存")), QMessageBox::AcceptRole);
    QPushButton *discard = box->addButton(Localization::text(QT_TRANSLATE_NOOP("Vastel", "不保存")), QMessageBox::DestructiveRole);
    QPushButton *stay = box->addButton(Localization::text(QT_TRANSLATE_NOOP("Vastel", "取消")), QMessageBox::RejectRole);
    save->setObjectName(QStringLiteral("saveChanges"));
    discard->setObjectName(QStringLiteral("discardChanges"));
    stay->setObjectName(QStringLiteral("keepEditing"));
    box->setDefaultButton(save);
    box->setEscapeButton(stay);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Keeps the closing of this box from counting as the close of the last window, which could end
    // the program after "取消".
    box->setAttribute(Qt::WA_QuitOnClose, false);
    box->setWindowModality(Qt::ApplicationModal);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    shared.question = box;
    QObject::connect(box, &QMessageBox::finished, box, [box, save, discard, quit] {
        // An end that came meanwhile (a signal) closed the question: it has decided.
        if (isEnding())
            return;
        // "取消", or no button at all, matches neither branch, and the program runs on.
        QAbstractButton *answer = box->clickedButton();
        if (answer == discard) {
            // Asked afresh: an editor may have been saved or closed while the question was up.
            for (const std::shared_ptr<Editor> &editor : changed()) {
                if (editor->discard)
                    editor->discard();
            }
            quit();
        } else if (answer == save) {
            saveInTurn(quit);
        }
    });
    box->open();
}

// Saves one editor, then calls itself for the rest. With A and B changed, the first call saves A,
// the second finds only B, and the third finds none and quits. Each step requires the saved editor
// to report no changes, so the same one doesn't come round again.
void UnsavedEdits::saveInTurn(const std::function<void()> &quit)
{
    // Asked afresh each time: an editor may have been saved or closed while the question
    // was up, or while a save before it waited for its answer.
    const QList<std::shared_ptr<Editor>> editors = changed();
    if (editors.isEmpty()) {
        quit();
        return;
    }
    const std::shared_ptr<Editor> editor = editors.first();
    // Weak, so that a save answering later doesn't keep the record of a closed editor alive; a
    // record that is gone counts as having no changes.
    const std::weak_ptr<Editor> asked = editor;
    // A save that reports success but leaves the changes would be asked again for ever.
    const auto stillChanged = [asked] {
        const std::shared_ptr<Editor> held = asked.lock();
        return held && held->hasChanges && held->hasChanges();
    };
    const auto refused = [asked] {
        qCInfo(lcUnsaved) << "quit called off: a save was refused";
        if (const std::shared_ptr<Editor> held = asked.lock(); held && held->show)
            held->show();
    };
    // Takes precedence when an editor has both kinds of save. The chain stops here and goes on
    // from the callback, so `quit` and the helpers are captured by value.
    if (editor->saveLater) {
        editor->saveLater([quit, stillChanged, refused](bool saved) {
            // An end that came while the save waited has decided.
            if (isEnding())
                return;
            if (!saved || stillChanged()) {
                refused();
                return;
            }
            saveInTurn(quit);
        });
        return;
    }
    // A missing `save` counts as a refusal. The order matters: the changes are looked at only
    // after a save that reported success.
    if (!editor->save || !editor->save() || stillChanged()) {
        refused();
        return;
    }
    saveInTurn(quit);
}

QStringList UnsavedEdits::keepDrafts()
{
    // Set before any draft is asked for, so that an open quit question or a save still waiting
    // stands down instead of going on to quit.
    setEnding(true);
    QStringList written;
    const QString time = Clock::now().toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // Counts the drafts of this run, whatever their kind; editors without one aren't counted. The
    // first name carries no number, the second gets "-2" after the time, the third "-3".
    int number = 0;
    for (const std::shared_ptr<Editor> &editor : changed()) {
        const std::optional<Draft> draft = editor->draft ? editor->draft() : std::nullopt;
        if (!draft) {
            qCWarning(lcUnsaved).noquote() << "the program ends with unsaved changes that no file may keep:"
                                           << (editor->title ? editor->title() : QString());
            continue;
        }
        // Two drafts of one kind in one second keep apart.
        const QString name = QStringLiteral("%1-%2%3.%4")
                                 .arg(draft->name, time, ++number > 1 ? QStringLiteral("-%1").arg(number) : QString(),
                                      draft->extension);
        qCWarning(lcUnsaved).noquote() << "the program ends with unsaved changes:" << name;
        // A draft that can't be written is missing from the result, and the loop goes on with the
        // next editor.
        if (const std::optional<QString> path = RescueFile::write(name, draft->bytes))
            written.append(*path);
    }
    return written;
}
