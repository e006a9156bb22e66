#pragma once

#include "clips/ClipItem.h"
#include "commands/AppCommand.h"
#include "commands/ImageExportTarget.h"
#include "commands/ImageTableTarget.h"
#include "office/ExportFormat.h"
#include "settings/AIAction.h"
#include "shortcuts/GlobalShortcuts.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class AITarget;
class AppPreferences;
class ClipboardStore;
class ClipboardWriter;
class DocumentExportTarget;
class HistoryTarget;
class SettingsTarget;
class ShelfTarget;
class StickyNotesTarget;
class QWidget;
class WordSplitterTarget;

// The one place where every command arrives, from the status menu, the main menu and
// the hot keys alike. The router decides which clip a command works on, checks it,
// posts the notice when there is nothing to work on, and hands the work to the
// component that does it.
//
// Components that arrive later are connected with their setter; until then their
// commands are unavailable: menus show them disabled and their hot keys do nothing.
// Main thread only.
class CommandRouter final : public QObject {
    Q_OBJECT
public:
    // Appended to a prompt template's instruction so that the model does not obey
    // commands hidden in the user's text.
    static const QString promptGuard;

    // The store and the clipboard writer must outlive the router.
    CommandRouter(ClipboardStore &store, ClipboardWriter &clipboard, QObject *parent = nullptr);
    ~CommandRouter() override;

    // The components behind the commands. Each must outlive the router or be replaced
    // by null before it goes.
    void setShelf(ShelfTarget *shelf) { m_shelf = shelf; }
    void setHistory(HistoryTarget *history) { m_history = history; }
    void setSettings(SettingsTarget *settings) { m_settings = settings; }
    void setDocumentExport(DocumentExportTarget *exporter) { m_documentExport = exporter; }
    void setImageTable(ImageTableTarget *imageTable) { m_imageTable = imageTable; }
    void setImageExport(ImageExportTarget *imageExport) { m_imageExport = imageExport; }
    void setAI(AITarget *ai) { m_ai = ai; }
    void setWordSplitter(WordSplitterTarget *splitter) { m_wordSplitter = splitter; }
    void setStickyNotes(StickyNotesTarget *notes) { m_stickyNotes = notes; }
    // Opens the About window.
    void setAbout(std::function<void()> about) { m_about = std::move(about); }
    // Ends the program; QCoreApplication::quit() unless replaced.
    void setQuit(std::function<void()> quit) { m_quit = std::move(quit); }

    ClipboardStore &store() const { return m_store; }
    ClipboardWriter &clipboard() const { return m_clipboard; }
    AppPreferences &preferences() const { return m_preferences; }
    // Whether the component behind the command is there.
    bool isAvailable(AppCommand command) const;
    // Whether an export to `format` runs now; the exporter starts no second one.
    bool isExporting(ExportFormat format) const;

    // Runs a command chosen in a menu; `argument` is the entry's template or clip id.
    // An unavailable command does nothing.
    void run(AppCommand command, const QString &argument = {});

    // The Edit commands act on a text field or text view; `widget` can take `command`
    // when it has the matching slot (copy(), paste(), ...).
    static bool isEdit(AppCommand command);
    static bool canEdit(const QWidget *widget, AppCommand command);

    // The actions the shortcut registrar runs for the hot keys. Unlike the menu
    // entries, the convert and plain-text keys leave the shelf open.
    GlobalShortcuts::Actions hotKeyActions();

    // The commands.
    void convert();
    void plainText();
    // The clipboard's table written back as a table (hot key only).
    void table();
    void cleanClipboardURL();
    void splitClipboardWords();
    void runAIAction(AIAction action);
    void runAIPrompt(const QString &templateID);
    void exportCurrent(ExportFormat format);
    void exportCurrentImage();
    void previewCurrent(ExportFormat format);
    void recognizeImageTable();
    void pinStickyFromClipboard();
    // The clip menus of the shelf and the history window: a note of the clip's text
    // (a clip that is not text posts "便签只支持文本内容"), and the splitter on the clip.
    // Both do nothing while their component is not there; isAvailable() of
    // pinStickyFromClipboard and splitClipboardWords says whether it is.
    void pinSticky(const ClipItem &item);
    void splitWords(const ClipItem &item);
    void saveToObsidian();
    // The same on a clip the caller names (a history row, the clip edited in the
    // detail pane, a shelf card): nothing is added to the history and no window opens.
    // They do nothing while isAvailable() of the matching command is false; the
    // exporter itself refuses clips it cannot export, with its own notice. An image
    // clip exported to excel has its table recognised.
    void exportClip(const ClipItem &item, ExportFormat format);
    void previewClip(const ClipItem &item, ExportFormat format);
    void saveClipToObsidian(const ClipItem &item);
    // Recognises the table in an image clip and offers it as a workbook; nothing while
    // the image-table component is not there.
    void recognizeClipTable(const ClipItem &image);
    // A picture's table is likely to be asked for soon (one was copied, its command is
    // shown): the recogniser gets ready off the main thread.
    void expectImageTable();
    void toggleShelf();
    void toggleRecording();
    void history();
    void settings();
    // The AI page of the settings, where AI is switched on and set up (the clip menus'
    // AI entries with AI off, the store's request).
    void openAISettings();
    void about();
    void quit();
    // Copies the history clip with that id (upper-case UUID text) back to the
    // clipboard; nothing when the text is no id or the clip is gone.
    void copyRecent(const QString &clipID);

    // The clipboard's text content when it has any besides white space, else posts
    // "请先复制要处理的文本内容" and gives none.
    std::optional<ClipItem> currentTextClip();

    // AI on a clip the user chose (the history window's and the shelf's clip menus);
    // with AI switched off these open the AI settings instead of running. Nothing while
    // the AI component is not there.
    void runAIAction(const ClipItem &item, AIAction action);
    void runAIPrompt(const ClipItem &item, const QString &templateID);
    // The table recognition running now, and image export in a chosen style, for the
    // clip menus and the detail pane.
    void cancelTableRecognition();
    // The clip whose table is being recognised now, if any.
    std::optional<QUuid> recognizingClip() const;
    // The tables recognised in the picture before, if any (the shelf's Excel drag).
    std::optional<QList<RecognizedTable>> recognizedTables(const ClipItem &image) const;
    QList<ImageExportTarget::ImageStyle> imageExportStyles() const;
    void exportImage(const ClipItem &item, const QString &styleID);
    // Whether an image export runs now; the image entries wait while it does.
    bool isExportingImages() const;

    // What the menu commands do before their work: the shelf goes away unless the user
    // pinned it.
    void hideUnpinnedShelf();

Q_SIGNALS:
    // An export started or ended (the exporter's own signal, passed on to the views).
    void exportsChanged();

private:
    // Runs an available command at once.
    void dispatch(AppCommand command, const QString &argument);
    void postError(const char *message);
    // Adds the clip to the history; gives the clip as the history now holds it.
    ClipItem addToHistory(const ClipItem &item);
    // The same, then opens the history window on it.
    ClipItem addAndShow(const ClipItem &item);
    void runEdit(AppCommand command);
    // Whether an AI run on a chosen clip may start; with AI switched off it opens the
    // AI settings instead.
    bool aiReadyForClip();

    ClipboardStore &m_store;
    ClipboardWriter &m_clipboard;
    AppPreferences &m_preferences;
    ShelfTarget *m_shelf = nullptr;
    HistoryTarget *m_history = nullptr;
    SettingsTarget *m_settings = nullptr;
    DocumentExportTarget *m_documentExport = nullptr;
    ImageTableTarget *m_imageTable = nullptr;
    ImageExportTarget *m_imageExport = nullptr;
    AITarget *m_ai = nullptr;
    WordSplitterTarget *m_wordSplitter = nullptr;
    StickyNotesTarget *m_stickyNotes = nullptr;
    std::function<void()> m_about;
    std::function<void()> m_quit;
};
