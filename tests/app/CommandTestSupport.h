/*
 * Turns each call the router makes into a line of text, so that tests can compare whole sequences
 * as string lists. RouterFixture owns everything: a router built on the fake store, and one
 * recorder for each component interface. The recorders share a single CallLog, which keeps the
 * order of calls across components; the store has a separate one, so the order between a store
 * call and a component call is not recorded. A test prepares the store, calls connectAll() if it
 * needs the components, runs commands and reads the logs. The exact wording of the entries is what
 * the tests rely on.
 */
#pragma once

// A command router wired to recording stand-ins for the components behind it, for the
// menu and routing tests.

#include "AITarget.h"
#include "AppPreferences.h"
#include "CommandRouter.h"
#include "CommandStore.h"
#include "DocumentExportTarget.h"
#include "FakeGlobalHotKeys.h"
#include "FakePasteboard.h"
#include "GlobalShortcuts.h"
#include "HistoryTarget.h"
#include "ImageTableTarget.h"
#include "SettingsTarget.h"
#include "ShelfTarget.h"
#include "StickyNotesTarget.h"
#include "UserDefaults.h"
#include "UuidText.h"
#include "WordSplitterTarget.h"

#include <QDateTime>
#include <QStringList>

#include <memory>

// Every call a stand-in receives, as "name" or "name:argument", in order.
struct CallLog {
    QStringList calls;
    void add(const QString &call) { calls.append(call); }
};

// The names become part of log entries such as "export.word:<id>", so changing one breaks the
// expected strings in the tests. A value without a case gives an empty name.
inline QString exportFormatName(ExportFormat format)
{
    switch (format) {
    case ExportFormat::word: return QStringLiteral("word");
    case ExportFormat::pdf: return QStringLiteral("pdf");
    case ExportFormat::excel: return QStringLiteral("excel");
    case ExportFormat::markdown: return QStringLiteral("markdown");
    case ExportFormat::html: return QStringLiteral("html");
    case ExportFormat::svg: return QStringLiteral("svg");
    case ExportFormat::xmind: return QStringLiteral("xmind");
    }
    return {};
}

inline QString aiActionName(AIAction action)
{
    switch (action) {
    case AIAction::summarize: return QStringLiteral("summarize");
    case AIAction::translate: return QStringLiteral("translate");
    case AIAction::polish: return QStringLiteral("polish");
    }
    return {};
}

// Only the text goes into the fingerprint. Two clips made from the same text thus count as the
// same content for the store, even with different sources, while each has its own id.
inline ClipItem textClip(const QString &text, const QString &source = QStringLiteral("Editor"))
{
    ClipItem item;
    item.kind = ClipItem::Kind::text;
    item.text = text;
    item.source = source;
    item.fingerprint = ClipItem::digest(text.toUtf8());
    return item;
}

// The default bytes are not a real picture; they only feed the fingerprint. Two default image
// clips count as duplicates, so a test that needs distinct images must pass different bytes.
inline ClipItem imageClip(const QByteArray &png = QByteArrayLiteral("\x89PNG fake"))
{
    ClipItem item;
    item.kind = ClipItem::Kind::image;
    item.image = png;
    item.fingerprint = ClipItem::digest(png);
    return item;
}

inline ClipItem filesClip(const QStringList &paths)
{
    ClipItem item;
    item.kind = ClipItem::Kind::files;
    item.filePaths = paths;
    // The paths are hashed in the order given, so the same files in another order make a different
    // fingerprint.
    item.fingerprint = ClipItem::digest(paths.join(u'\n').toUtf8());
    return item;
}

// The store as the router sees it: the current clipboard is whatever the test sets, and
// the history de-duplicates by content the way the real store does.
class FakeCommandStore final : public CommandStore {
public:
    QList<ClipItem> history;
    // Setting this neither logs a call nor changes the history; a clip enters the history only
    // through add() or by the test's own hand.
    std::optional<ClipItem> current;
    std::optional<QUuid> selectedID;
    // While true, containsSecret() reports it and readCurrent() returns nothing, even if current
    // is set.
    bool secret = false;
    CallLog log;
    // Every notice: the message and whether it is an error.
    QList<QPair<QString, bool>> notices;

    QList<ClipItem> items() const override { return history; }
    // Searches the history for selectedID, so an id whose clip is not in the list gives no
    // selection.
    std::optional<ClipItem> selected() const override
    {
        for (const ClipItem &item : history) {
            if (selectedID && item.id == *selectedID)
                return item;
        }
        return std::nullopt;
    }
    std::optional<ClipItem> readCurrent(bool respectingCaptureTypes) override
    {
        // Logged before the secret check, so a read that returns nothing still leaves an entry.
        log.add(QStringLiteral("readCurrent:%1").arg(respectingCaptureTypes));
        return secret ? std::nullopt : current;
    }
    bool containsSecret() override { return secret; }
    void add(const ClipItem &item) override
    {
        // The logged id is that of the clip passed in, even when an older clip with the same
        // content is kept instead.
        log.add(QStringLiteral("add:") + UuidText::toString(item.id));
        for (qsizetype i = 0; i < history.size(); ++i) {
            if (history[i].fingerprint == item.fingerprint && history[i].kind == item.kind) {
                // The older clip keeps its id and source and only gets a new time; the incoming
                // clip is dropped. The return matters, since the list has changed under the loop
                // and the clip must not be added twice.
                ClipItem existing = history.takeAt(i);
                existing.createdAt = QDateTime::currentDateTimeUtc();
                history.prepend(existing);
                return;
            }
        }
        history.prepend(item);
    }
    // Leaves the history alone, so a change of order after a copy must come from an add().
    void copy(const ClipItem &item) override { log.add(QStringLiteral("copy:") + UuidText::toString(item.id)); }
    void convertCurrent() override { log.add(QStringLiteral("convertCurrent")); }
    void convertToPlainText() override { log.add(QStringLiteral("convertToPlainText")); }
    void writeTable(const std::optional<QList<QStringList>> &rows) override
    {
        QStringList lines;
        for (const QStringList &row : rows.value_or(QList<QStringList>()))
            lines.append(row.join(u','));
        // Cells are joined with a comma and rows with a bar: {a, b}, {c, d} becomes "a,b|c,d". No
        // table gives "none", which differs from an empty table, where nothing follows the colon.
        log.add(QStringLiteral("writeTable:") + (rows ? lines.join(u'|') : QStringLiteral("none")));
    }
    void writeCleanedURL(const QString &text, const QString &source) override
    {
        log.add(QStringLiteral("writeCleanedURL:%1 from %2").arg(text, source));
    }
    // Kept out of the log, so a test can require a notice and no writes at the same time.
    void postNotice(const QString &message, bool isError) override { notices.append({message, isError}); }

    // The calls other than the clipboard reads.
    QStringList writes() const
    {
        QStringList result;
        for (const QString &call : log.calls) {
            if (!call.startsWith(QStringLiteral("readCurrent")))
                result.append(call);
        }
        return result;
    }
};

class RecordingShelf final : public ShelfTarget {
public:
    explicit RecordingShelf(CallLog &log) : m_log(log) {}
    bool visible = false;
    bool isVisible() const override { return visible; }
    void show() override
    {
        visible = true;
        m_log.add(QStringLiteral("shelf.show"));
    }
    void hide() override
    {
        // Logs even when the shelf is already hidden, so the log shows each request and not each
        // change.
        visible = false;
        m_log.add(QStringLiteral("shelf.hide"));
    }

private:
    CallLog &m_log;
};

class RecordingHistory final : public HistoryTarget {
public:
    explicit RecordingHistory(CallLog &log) : m_log(log) {}
    void showHistory(const std::optional<QUuid> &clipID) override
    {
        m_log.add(QStringLiteral("history:") + (clipID ? UuidText::toString(*clipID) : QStringLiteral("none")));
    }

private:
    CallLog &m_log;
};

class RecordingSettings final : public SettingsTarget {
public:
    explicit RecordingSettings(CallLog &log) : m_log(log) {}
    void showSettings() override { m_log.add(QStringLiteral("settings")); }

private:
    CallLog &m_log;
};

class RecordingExport final : public DocumentExportTarget {
public:
    explicit RecordingExport(CallLog &log) : m_log(log) {}
    // The answer notesAvailable() gives. It starts as false, so a test of the Notes command has to
    // set it first.
    bool notes = false;
    void exportClip(const ClipItem &item, ExportFormat format) override
    {
        m_log.add(QStringLiteral("export.%1:%2").arg(exportFormatName(format), UuidText::toString(item.id)));
    }
    void preview(const ClipItem &item, ExportFormat format) override
    {
        m_log.add(QStringLiteral("preview.%1:%2").arg(exportFormatName(format), UuidText::toString(item.id)));
    }
    void saveToObsidian(const ClipItem &item) override
    {
        m_log.add(QStringLiteral("obsidian:") + UuidText::toString(item.id));
    }
    void exportToNotes(const ClipItem &item) override { m_log.add(QStringLiteral("notes:") + UuidText::toString(item.id)); }
    bool notesAvailable() const override { return notes; }

private:
    CallLog &m_log;
};

class RecordingImageTable final : public ImageTableTarget {
public:
    explicit RecordingImageTable(CallLog &log) : m_log(log) {}
    void recognizeTable(const ClipItem &image) override
    {
        m_log.add(QStringLiteral("recognizeTable:") + UuidText::toString(image.id));
    }
    void exportImage(const ClipItem &item) override { m_log.add(QStringLiteral("exportImage:") + UuidText::toString(item.id)); }

private:
    CallLog &m_log;
};

class RecordingAI final : public AITarget {
public:
    explicit RecordingAI(CallLog &log) : m_log(log) {}
    // Holds only the latest instruction. The log entry carries just the title, so the full
    // instruction has to be checked here.
    QString lastInstruction;
    void show(const ClipItem &item, AIAction action) override
    {
        m_log.add(QStringLiteral("ai.%1:%2").arg(aiActionName(action), UuidText::toString(item.id)));
    }
    void present(const ClipItem &item, const QString &title, const QString &instruction) override
    {
        lastInstruction = instruction;
        m_log.add(QStringLiteral("ai.present.%1:%2").arg(title, UuidText::toString(item.id)));
    }

private:
    CallLog &m_log;
};

class RecordingSplitter final : public WordSplitterTarget {
public:
    explicit RecordingSplitter(CallLog &log) : m_log(log) {}
    void showCurrent() override { m_log.add(QStringLiteral("splitter")); }

private:
    CallLog &m_log;
};

class RecordingStickyNotes final : public StickyNotesTarget {
public:
    explicit RecordingStickyNotes(CallLog &log) : m_log(log) {}
    void pin(const QString &text, const QString &source) override
    {
        m_log.add(QStringLiteral("sticky:%1 from %2").arg(text, source));
    }

private:
    CallLog &m_log;
};

// A router on a fake store and clipboard, real preferences (in memory) and a real
// shortcut registrar on in-memory hot keys; the components are connected on demand.
struct RouterFixture {
    // The order of the members matters: they are built from top to bottom, and each object that
    // takes a reference needs its target built first. Defaults come before preferences and
    // shortcuts, the store, preferences and pasteboard before the router, and targets before the
    // recorders.
    UserDefaults defaults;
    AppPreferences preferences{defaults};
    FakeGlobalHotKeys hotKeys;
    GlobalShortcuts shortcuts{defaults, hotKeys};
    FakePasteboard pasteboard;
    FakeCommandStore store;
    CommandRouter router{store, preferences, pasteboard};

    // What the components were asked to do, in order.
    CallLog targets;
    RecordingShelf shelf{targets};
    RecordingHistory historyWindow{targets};
    RecordingSettings settingsWindow{targets};
    RecordingExport exporter{targets};
    RecordingImageTable imageTable{targets};
    RecordingAI ai{targets};
    RecordingSplitter splitter{targets};
    RecordingStickyNotes stickyNotes{targets};
    int aboutCalls = 0;
    int quitCalls = 0;

    // Quit is connected even without connectAll(). The callback captures this, so the fixture must
    // stay where it was built for as long as the router may call it.
    RouterFixture() { router.setQuit([this] { ++quitCalls; }); }

    // Every component present, as at the end of the project.
    void connectAll()
    {
        // The router gets plain addresses and the fixture keeps ownership. A test can take one
        // component away again by passing nullptr to its setter, as the export test does with the
        // history window.
        router.setShelf(&shelf);
        router.setHistory(&historyWindow);
        router.setSettings(&settingsWindow);
        router.setDocumentExport(&exporter);
        router.setImageTable(&imageTable);
        router.setAI(&ai);
        router.setWordSplitter(&splitter);
        router.setStickyNotes(&stickyNotes);
        router.setAbout([this] { ++aboutCalls; });
    }
};
