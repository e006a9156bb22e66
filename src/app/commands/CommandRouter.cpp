/*
 * Turns commands from menus and hot keys into calls on the clipboard, the store, the preferences
 * and a set of optional targets. `run` drops a command whose target is not set, lets those that
 * read the clipboard wait until it has settled, and hands over to `dispatch`; `hotKeyActions`
 * offers a second way in with its own waiting. One group of methods reads the current clipboard
 * and posts a message when the content does not fit, while another takes a clip from the caller.
 * Targets can be unset, so the methods test them again before use.
 */
#include "commands/CommandRouter.h"

#include "ai/AIInstruction.h"
#include "clips/URLCleaner.h"
#include "commands/AITarget.h"
#include "commands/DocumentExportTarget.h"
#include "commands/HistoryTarget.h"
#include "commands/ImageExportTarget.h"
#include "commands/ImageTableTarget.h"
#include "commands/SettingsTarget.h"
#include "commands/ShelfTarget.h"
#include "commands/StickyNotesTarget.h"
#include "commands/WordSplitterTarget.h"
#include "settings/Localization.h"
#include "store/AppPreferences.h"
#include "store/ClipboardStore.h"
#include "store/ClipboardWriter.h"
#include "support/UuidText.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QWidget>

Q_LOGGING_CATEGORY(lcCommands, "app.vastel.clipboard.commands")

namespace {
// QT_TRANSLATE_NOOP only marks these literals for extraction; `postError` passes them through
// Localization::text at the time of posting.
const char *const noLinkMessage = QT_TRANSLATE_NOOP("Vastel", "剪贴板里没有找到链接");
const char *const noTextMessage = QT_TRANSLATE_NOOP("Vastel", "请先复制要处理的文本内容");
const char *const aiOffMessage = QT_TRANSLATE_NOOP("Vastel", "请先在设置的 AI 页面启用并配置 AI。");
const char *const noExportMessage = QT_TRANSLATE_NOOP("Vastel", "请先复制要导出的 Markdown 或文字。");
const char *const noPreviewMessage = QT_TRANSLATE_NOOP("Vastel", "请先复制要预览的 Markdown 或文字。");
const char *const noImageMessage = QT_TRANSLATE_NOOP("Vastel", "请先复制图片，或在Vastel历史中选中一张图片。");
const char *const stickyTextOnlyMessage = QT_TRANSLATE_NOOP("Vastel", "便签只支持文本内容");

// False for an empty optional too, so a caller may dereference the item once this has returned
// true.
bool isText(const std::optional<ClipItem> &item)
{
    return item && item->kind == ClipItem::Kind::text;
}

bool isImage(const std::optional<ClipItem> &item)
{
    return item && item->kind == ClipItem::Kind::image;
}

// The commands that act on what the clipboard holds now: they wait until another
// program's copy has been read, rather than act on nothing.
bool readsClipboard(AppCommand command)
{
    // A command not listed here falls to the default and is dispatched at once, so a new one that
    // reads the clipboard has to be added. copyRecent is absent because it takes its clip from the
    // history.
    switch (command) {
    case AppCommand::convert:
    case AppCommand::plainText:
    case AppCommand::table:
    case AppCommand::cleanClipboardURL:
    case AppCommand::splitClipboardWords:
    case AppCommand::aiSummarize:
    case AppCommand::aiTranslate:
    case AppCommand::aiPolish:
    case AppCommand::runPrompt:
    case AppCommand::exportCurrentWord:
    case AppCommand::exportCurrentPDF:
    case AppCommand::exportCurrentExcel:
    case AppCommand::exportCurrentHTML:
    case AppCommand::exportCurrentSVG:
    case AppCommand::exportCurrentXMind:
    case AppCommand::exportCurrentImage:
    case AppCommand::previewCurrentHTML:
    case AppCommand::previewCurrentSVG:
    case AppCommand::recognizeImageTable:
    case AppCommand::pinStickyFromClipboard:
    case AppCommand::saveToObsidian:
        return true;
    default:
        return false;
    }
}
} // namespace

// Appended to the template's text in both `runAIPrompt` overloads, so template prompts go to the
// AI target with it.
const QString CommandRouter::promptGuard = AIInstruction::contentGuard();

CommandRouter::CommandRouter(ClipboardStore &store, ClipboardWriter &clipboard, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_clipboard(clipboard)
    , m_preferences(store.preferences())
{
}

CommandRouter::~CommandRouter() = default;

bool CommandRouter::isExporting(ExportFormat format) const
{
    return m_documentExport && m_documentExport->isExporting(format);
}

// Says only that the target for a command is set, not that the command will succeed: the AI
// commands count as available while AI is switched off in the preferences. quit needs no target
// because it has a fallback.
bool CommandRouter::isAvailable(AppCommand command) const
{
    switch (command) {
    case AppCommand::convert:
    case AppCommand::plainText:
    case AppCommand::table:
    case AppCommand::cleanClipboardURL:
    case AppCommand::copyRecent:
    case AppCommand::toggleRecording:
    case AppCommand::quit:
    case AppCommand::undo:
    case AppCommand::cut:
    case AppCommand::copy:
    case AppCommand::paste:
    case AppCommand::selectAll:
        return true;
    case AppCommand::splitClipboardWords:
        return m_wordSplitter;
    case AppCommand::aiSummarize:
    case AppCommand::aiTranslate:
    case AppCommand::aiPolish:
    case AppCommand::runPrompt:
        return m_ai;
    case AppCommand::exportCurrentWord:
    case AppCommand::exportCurrentPDF:
    case AppCommand::exportCurrentExcel:
    case AppCommand::exportCurrentHTML:
    case AppCommand::exportCurrentSVG:
    case AppCommand::exportCurrentXMind:
    case AppCommand::previewCurrentHTML:
    case AppCommand::previewCurrentSVG:
    case AppCommand::saveToObsidian:
        return m_documentExport;
    case AppCommand::exportCurrentImage:
        return m_imageExport;
    case AppCommand::recognizeImageTable:
        return m_imageTable;
    case AppCommand::pinStickyFromClipboard:
        return m_stickyNotes;
    case AppCommand::toggleShelf:
        return m_shelf;
    case AppCommand::history:
        return m_history;
    case AppCommand::settings:
        return m_settings;
    case AppCommand::about:
        return bool(m_about);
    }
    // The switch has no default, so a command added to the enum but not above ends here and `run`
    // ignores it.
    return false;
}

void CommandRouter::run(AppCommand command, const QString &argument)
{
    if (!isAvailable(command)) {
        qCInfo(lcCommands, "command %d is not available", int(command));
        return;
    }
    if (readsClipboard(command)) {
        // The callback may run after this router has been destroyed, and the QPointer is null by
        // then. Command and argument are captured by value because the caller's argument may be
        // gone as well.
        const QPointer<CommandRouter> self(this);
        m_clipboard.whenSettled([self, command, argument] {
            if (self)
                self->dispatch(command, argument);
        });
        return;
    }
    dispatch(command, argument);
}

// Expects a command that `run` has let through. After a wait the targets may differ from those
// `run` saw, which is one reason the methods below test them once more.
void CommandRouter::dispatch(AppCommand command, const QString &argument)
{
    switch (command) {
    case AppCommand::convert: return convert();
    case AppCommand::plainText: return plainText();
    case AppCommand::table: return table();
    case AppCommand::cleanClipboardURL: return cleanClipboardURL();
    case AppCommand::splitClipboardWords: return splitClipboardWords();
    case AppCommand::aiSummarize: return runAIAction(AIAction::summarize);
    case AppCommand::aiTranslate: return runAIAction(AIAction::translate);
    case AppCommand::aiPolish: return runAIAction(AIAction::polish);
    case AppCommand::runPrompt: return runAIPrompt(argument);
    case AppCommand::exportCurrentWord: return exportCurrent(ExportFormat::word);
    case AppCommand::exportCurrentPDF: return exportCurrent(ExportFormat::pdf);
    case AppCommand::exportCurrentExcel: return exportCurrent(ExportFormat::excel);
    case AppCommand::exportCurrentHTML: return exportCurrent(ExportFormat::html);
    case AppCommand::exportCurrentSVG: return exportCurrent(ExportFormat::svg);
    case AppCommand::exportCurrentXMind: return exportCurrent(ExportFormat::xmind);
    case AppCommand::exportCurrentImage: return exportCurrentImage();
    case AppCommand::previewCurrentHTML: return previewCurrent(ExportFormat::html);
    case AppCommand::previewCurrentSVG: return previewCurrent(ExportFormat::svg);
    case AppCommand::recognizeImageTable: return recognizeImageTable();
    case AppCommand::pinStickyFromClipboard: return pinStickyFromClipboard();
    case AppCommand::saveToObsidian: return saveToObsidian();
    case AppCommand::toggleShelf: return toggleShelf();
    case AppCommand::history: return history();
    case AppCommand::copyRecent: return copyRecent(argument);
    case AppCommand::toggleRecording: return toggleRecording();
    case AppCommand::settings: return settings();
    case AppCommand::about: return about();
    case AppCommand::quit: return quit();
    case AppCommand::undo:
    case AppCommand::cut:
    case AppCommand::copy:
    case AppCommand::paste:
    case AppCommand::selectAll:
        return runEdit(command);
    }
}

// These actions do not pass through `run`, so `isAvailable` is not asked; a missing target is
// caught by the null test in the method each one reaches.
GlobalShortcuts::Actions CommandRouter::hotKeyActions()
{
    // A key pressed while the program shuts down must not reach a router that is gone;
    // the keys that act on the clipboard wait until another program's copy is read.
    const QPointer<CommandRouter> self(this);
    // Tests `self` twice: before touching m_clipboard, and again in the callback, since the router
    // can go away during the wait.
    const auto onClipboard = [self](std::function<void(CommandRouter &)> command) {
        if (self)
            self->m_clipboard.whenSettled([self, command] {
                if (self)
                    command(*self);
            });
    };
    GlobalShortcuts::Actions actions;
    // Calls the clipboard directly, so unlike the `convert` command this key leaves an unpinned
    // shelf open. The plain-text key below does the same.
    actions.convert = [onClipboard] { onClipboard([](CommandRouter &router) { router.m_clipboard.convertCurrent(); }); };
    // Showing or hiding the shelf does not depend on the clipboard, so this key does not wait.
    actions.shelf = [self] {
        if (self)
            self->toggleShelf();
    };
    actions.plain = [onClipboard] {
        onClipboard([](CommandRouter &router) { router.m_clipboard.convertToPlainText(); });
    };
    actions.table = [onClipboard] { onClipboard([](CommandRouter &router) { router.table(); }); };
    actions.imageTable = [onClipboard] { onClipboard([](CommandRouter &router) { router.recognizeImageTable(); }); };
    // The action is copied into the inner function, because the parameter is gone by the time a
    // delayed callback runs. The template id below is handled the same way.
    actions.ai = [onClipboard](AIAction action) {
        onClipboard([action](CommandRouter &router) { router.runAIAction(action); });
    };
    actions.prompt = [onClipboard](const QString &templateID) {
        onClipboard([templateID](CommandRouter &router) { router.runAIPrompt(templateID); });
    };
    return actions;
}

// A pinned shelf stays where it is, and without a shelf target nothing happens.
void CommandRouter::hideUnpinnedShelf()
{
    if (m_shelf && !m_preferences.shelfPinned())
        m_shelf->hide();
}

void CommandRouter::postError(const char *message)
{
    m_store.post(Localization::text(message), true);
}

void CommandRouter::convert()
{
    hideUnpinnedShelf();
    m_clipboard.convertCurrent();
}

void CommandRouter::plainText()
{
    hideUnpinnedShelf();
    m_clipboard.convertToPlainText();
}

void CommandRouter::table()
{
    // The store refuses concealed and oversized content, finds the table off the main
    // thread and never overwrites a newer copy.
    m_clipboard.writeCurrentTable();
}

// An unreadable clipboard and a text without a link to clean both fall through to the same
// message; only a successful write returns early. The cleaned text keeps the source of the clip it
// came from.
void CommandRouter::cleanClipboardURL()
{
    hideUnpinnedShelf();
    if (const std::optional<ClipItem> item = m_clipboard.readCurrent(false)) {
        if (const std::optional<QString> cleaned = URLCleaner::cleanedText(item->text)) {
            m_clipboard.writeCleanedURL(*cleaned, item->source);
            return;
        }
    }
    postError(noLinkMessage);
}

void CommandRouter::splitClipboardWords()
{
    if (!m_wordSplitter)
        return;
    hideUnpinnedShelf();
    m_wordSplitter->showCurrent();
}

// Posts the message itself, so callers just stop on an empty result. A text clip with no text, or
// with white space alone, is refused like a picture.
std::optional<ClipItem> CommandRouter::currentTextClip()
{
    std::optional<ClipItem> item = m_clipboard.readCurrent(false);
    if (isText(item) && !item->text.value_or(QString()).trimmed().isEmpty())
        return item;
    postError(noTextMessage);
    return std::nullopt;
}

// Does not look at the AI switch, because `show` checks that itself. `present` makes no such
// promise, so the prompt path below tests it here.
void CommandRouter::runAIAction(AIAction action)
{
    if (!m_ai)
        return;
    hideUnpinnedShelf();
    if (const std::optional<ClipItem> item = currentTextClip())
        m_ai->show(*item, action);
}

// The checks run in a fixed order: template, text, AI switch. With no text copied and AI switched
// off, the user is told about the text first.
void CommandRouter::runAIPrompt(const QString &templateID)
{
    if (!m_ai)
        return;
    hideUnpinnedShelf();
    // Holds a copy, since the list looped over may be a temporary that ends with the loop.
    std::optional<PromptTemplate> chosen;
    for (const PromptTemplate &promptTemplate : m_preferences.enabledPromptTemplates()) {
        if (promptTemplate.id == templateID) {
            chosen = promptTemplate;
            break;
        }
    }
    // Disabled or deleted since the menu was built: nothing to run, nothing to say.
    if (!chosen)
        return;
    const std::optional<ClipItem> item = currentTextClip();
    if (!item)
        return;
    if (!m_preferences.aiEnabled()) {
        postError(aiOffMessage);
        return;
    }
    m_ai->present(*item, chosen->title, chosen->prompt + promptGuard);
}

// Returns the clip as the history holds it. If a clip was read with id B and the same content is
// already stored under id A, the stored clip with id A comes back.
ClipItem CommandRouter::addToHistory(const ClipItem &item)
{
    // A clip with the same content already in the history keeps its own id, so what
    // follows must name that one rather than the clip just read.
    if (const std::optional<QUuid> id = m_store.add(item)) {
        // Read through a const list: looping over the temporary would copy every clip.
        const QList<ClipItem> allClips = m_store.items();
        for (const ClipItem &candidate : allClips) {
            if (candidate.id == *id)
                return candidate;
        }
    }
    // Reached when the store returned no id or the id is not in the list; the caller then goes on
    // with the clip as read.
    return item;
}

// Storing comes first, so that the history opens on an id it really holds. Without a history
// target the clip is still stored and returned.
ClipItem CommandRouter::addAndShow(const ClipItem &item)
{
    const ClipItem stored = addToHistory(item);
    if (m_history)
        m_history->showHistory(stored.id);
    return stored;
}

// The clip is added to the history before it is exported, so the target gets the stored clip with
// its lasting id.
void CommandRouter::exportCurrent(ExportFormat format)
{
    if (!m_documentExport)
        return;
    // Text passes for every format. A picture passes for excel when m_imageTable is set, and fails
    // for word or pdf; an empty clipboard fails both tests.
    const std::optional<ClipItem> item = m_clipboard.readCurrent(false);
    // A picture goes to Excel only through table recognition, which may not be there.
    if (isText(item) || (format == ExportFormat::excel && isImage(item) && m_imageTable))
        m_documentExport->exportClip(addAndShow(*item), format);
    else
        postError(noExportMessage);
}

// Takes the clip as given: nothing is read from the clipboard, added to the history or checked for
// its kind. `previewClip` and `saveClipToObsidian` work the same way.
void CommandRouter::exportClip(const ClipItem &item, ExportFormat format)
{
    if (m_documentExport)
        m_documentExport->exportClip(item, format);
}

void CommandRouter::previewClip(const ClipItem &item, ExportFormat format)
{
    if (m_documentExport)
        m_documentExport->preview(item, format);
}

void CommandRouter::saveClipToObsidian(const ClipItem &item)
{
    if (m_documentExport)
        m_documentExport->saveToObsidian(item);
}

// A clip of another kind, or a missing target, leaves only a log line; the user sees no message.
void CommandRouter::recognizeClipTable(const ClipItem &image)
{
    if (m_imageTable && image.kind == ClipItem::Kind::image)
        m_imageTable->recognizeTable(image);
    else
        qCInfo(lcCommands, "no table recognition for this clip");
}

// The image is the output here: the clipboard must hold text, and a picture gets the error
// message. No style is named, unlike in `exportImage`.
void CommandRouter::exportCurrentImage()
{
    if (!m_imageExport)
        return;
    const std::optional<ClipItem> item = m_clipboard.readCurrent(false);
    if (isText(item))
        m_imageExport->exportImage(addAndShow(*item));
    else
        postError(noExportMessage);
}

// Previews the clip as read, without adding it to the history as the exports do.
void CommandRouter::previewCurrent(ExportFormat format)
{
    if (!m_documentExport)
        return;
    const std::optional<ClipItem> item = m_clipboard.readCurrent(false);
    if (isText(item))
        m_documentExport->preview(*item, format);
    else
        postError(noPreviewMessage);
}

// Looks for a picture in order: the clipboard, then the clip selected in the history. A text on
// the clipboard therefore does not stop a selected picture from being used.
void CommandRouter::recognizeImageTable()
{
    if (!m_imageTable)
        return;
    std::optional<ClipItem> target = m_clipboard.readCurrent(false);
    // A picture is on the clipboard, too large to be taken: that is the one meant, not
    // the one selected in the history.
    if (!target && m_clipboard.lastReadImageTooLarge()) {
        m_imageTable->refuseTooLargePicture();
        return;
    }
    if (!isImage(target))
        target = m_store.selected();
    // Tested again because the selection may be empty or not a picture.
    if (!isImage(target)) {
        postError(noImageMessage);
        return;
    }
    // A picture from the clipboard gets its history id here before recognition starts; unlike an
    // export, this does not open the history.
    m_imageTable->recognizeTable(addToHistory(*target));
}

void CommandRouter::pinStickyFromClipboard()
{
    if (!m_stickyNotes)
        return;
    // Any readable clip goes on to `pinSticky`, which turns away what is not text. An empty
    // clipboard gets the same message from here.
    if (const std::optional<ClipItem> item = m_clipboard.readCurrent(false))
        pinSticky(*item);
    else
        postError(stickyTextOnlyMessage);
}

// Passing a ClipItem to `isText` wraps a copy in a temporary optional. The second test is still
// needed, as a text clip may carry no text.
void CommandRouter::pinSticky(const ClipItem &item)
{
    if (!m_stickyNotes)
        return;
    // A text of only white space goes on: the notes refuse it with the same message.
    if (isText(item) && item.text)
        m_stickyNotes->pin(*item.text, item.source);
    else
        postError(stickyTextOnlyMessage);
}

void CommandRouter::splitWords(const ClipItem &item)
{
    if (m_wordSplitter)
        m_wordSplitter->show(item);
}

// Uses the same text check as the AI commands, so white space alone is refused, and the clip is
// not added to the history.
void CommandRouter::saveToObsidian()
{
    if (!m_documentExport)
        return;
    if (const std::optional<ClipItem> item = currentTextClip())
        m_documentExport->saveToObsidian(*item);
}

void CommandRouter::toggleShelf()
{
    if (!m_shelf)
        return;
    // Asks the shelf itself rather than keeping a flag, so it stays right when the shelf was
    // hidden some other way, as by `hideUnpinnedShelf`.
    if (m_shelf->isVisible())
        m_shelf->hide();
    else
        m_shelf->show();
}

void CommandRouter::toggleRecording()
{
    m_preferences.setRecording(!m_preferences.recording());
}

void CommandRouter::history()
{
    // Names no clip, whereas `addAndShow` passes the id of the one just stored.
    if (m_history)
        m_history->showHistory(std::nullopt);
}

void CommandRouter::settings()
{
    if (m_settings)
        m_settings->showSettings();
}

void CommandRouter::openAISettings()
{
    if (m_settings)
        m_settings->showSettingsPage(SettingsPage::ai);
}

void CommandRouter::about()
{
    if (m_about)
        m_about();
}

// A set m_quit takes over completely; the application's own quit is called only when there is
// none.
void CommandRouter::quit()
{
    if (m_quit)
        m_quit();
    else
        QCoreApplication::quit();
}

// Does nothing, without a message, when the text is not a valid id or when no clip in the history
// has it any more, for example after a deletion while a menu still listed it.
void CommandRouter::copyRecent(const QString &clipID)
{
    const std::optional<QUuid> id = UuidText::parse(clipID);
    if (!id)
        return;
    // Read through a const list: looping over the temporary would copy every clip.
    const QList<ClipItem> allClips = m_store.items();
    for (const ClipItem &item : allClips) {
        if (item.id == *id) {
            m_clipboard.copy(item);
            return;
        }
    }
}

// More than a query: with AI switched off it asks for the settings page to open, so call it only
// in answer to a user's action. A true result also means that m_ai is set, which the callers rely
// on.
bool CommandRouter::aiReadyForClip()
{
    if (!m_ai)
        return false;
    if (!m_preferences.aiEnabled()) {
        // Nothing is said: the settings page that opens is the answer.
        if (m_store.onOpenAISettings)
            m_store.onOpenAISettings();
        return false;
    }
    return true;
}

// Works on the clip it is given, so it neither reads the clipboard nor hides the shelf, unlike the
// overload that takes only an action.
void CommandRouter::runAIAction(const ClipItem &item, AIAction action)
{
    if (aiReadyForClip())
        m_ai->show(item, action);
}

// An id that matches no enabled template ends the loop without a message. Here the AI switch is
// tested before the template is looked up, the reverse of the clipboard overload.
void CommandRouter::runAIPrompt(const ClipItem &item, const QString &templateID)
{
    if (!aiReadyForClip())
        return;
    for (const PromptTemplate &promptTemplate : m_preferences.enabledPromptTemplates()) {
        if (promptTemplate.id == templateID) {
            m_ai->present(item, promptTemplate.title, promptTemplate.prompt + promptGuard);
            return;
        }
    }
}

void CommandRouter::expectImageTable()
{
    if (m_imageTable)
        m_imageTable->expectRecognition();
}

void CommandRouter::cancelTableRecognition()
{
    if (m_imageTable)
        m_imageTable->cancelRecognition();
}

// Empty when there is no recognition target, so callers need no separate test for one.
// `recognizedTables` below answers the same way.
std::optional<QUuid> CommandRouter::recognizingClip() const
{
    return m_imageTable ? m_imageTable->recognizingClip() : std::nullopt;
}

std::optional<QList<RecognizedTable>> CommandRouter::recognizedTables(const ClipItem &image) const
{
    return m_imageTable ? m_imageTable->recognizedTables(image) : std::nullopt;
}

QList<ImageExportTarget::ImageStyle> CommandRouter::imageExportStyles() const
{
    return m_imageExport ? m_imageExport->imageStyles() : QList<ImageExportTarget::ImageStyle>();
}

void CommandRouter::exportImage(const ClipItem &item, const QString &styleID)
{
    if (m_imageExport)
        m_imageExport->exportImage(item, styleID);
}

bool CommandRouter::isExportingImages() const
{
    return m_imageExport && m_imageExport->isExportingImages();
}

namespace {
// The one table behind `isEdit`, `canEdit` and `runEdit`. The names are looked up at run time and
// must match the slots of Qt's text widgets, such as QLineEdit, letter for letter; null marks a
// command that is not an edit.
const char *editMethod(AppCommand command)
{
    switch (command) {
    case AppCommand::undo: return "undo";
    case AppCommand::cut: return "cut";
    case AppCommand::copy: return "copy";
    case AppCommand::paste: return "paste";
    case AppCommand::selectAll: return "selectAll";
    default: return nullptr;
    }
}
} // namespace

bool CommandRouter::isEdit(AppCommand command)
{
    return editMethod(command) != nullptr;
}

// Tells whether the widget has such a method, not whether there is anything to undo or paste. A
// push button has no `undo()`, so the lookup gives -1 and the answer is false.
bool CommandRouter::canEdit(const QWidget *widget, AppCommand command)
{
    const char *method = editMethod(command);
    // indexOfMethod needs the full signature, "undo()" for undo, while invokeMethod in `runEdit`
    // takes the bare name.
    return widget && method && widget->metaObject()->indexOfMethod(QByteArray(method).append("()").constData()) >= 0;
}

void CommandRouter::runEdit(AppCommand command)
{
    // Null when no widget of this program has the keyboard; `canEdit` answers false for that, so
    // the command does nothing.
    QWidget *focus = QApplication::focusWidget();
    if (canEdit(focus, command))
        QMetaObject::invokeMethod(focus, editMethod(command));
}
