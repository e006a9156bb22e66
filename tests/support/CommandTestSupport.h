#pragma once

// A command router on a real clip store (on the fake clipboard and desktop), wired to
// recording stand-ins for the components that later work builds.

#include "commands/AITarget.h"
#include "commands/CommandRouter.h"
#include "commands/DocumentExportTarget.h"
#include "commands/HistoryTarget.h"
#include "commands/ImageExportTarget.h"
#include "commands/ImageTableTarget.h"
#include "commands/SettingsTarget.h"
#include "commands/ShelfTarget.h"
#include "commands/StickyNotesTarget.h"
#include "commands/WordSplitterTarget.h"
#include "platform/fake/FakeFloatingPanel.h"
#include "platform/fake/FakeGlobalHotKeys.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeWorkspace.h"
#include "settings/UserDefaults.h"
#include "shortcuts/GlobalShortcuts.h"
#include "store/AppPreferences.h"
#include "store/ClipboardStore.h"
#include "store/ClipboardWriter.h"
#include "shelfcards/ShelfFilter.h"
#include "support/UuidText.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QMenu>
#include <QStringList>

#include <memory>

// Every call a stand-in receives, as "name" or "name:argument", in order.
struct CallLog {
    QStringList calls;
    void add(const QString &call) { calls.append(call); }
};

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

// The entry of a Qt menu that shows this title to the user (mnemonics resolved).
inline QAction *actionShowing(const QMenu *menu, const QString &title)
{
    for (QAction *action : menu->actions()) {
        if (action->iconText() == title)
            return action;
    }
    return nullptr;
}

// A clip as the stand-ins log it: its text, else its title.
inline QString describe(const ClipItem &item)
{
    return item.kind == ClipItem::Kind::text ? item.text.value_or(QString()) : item.title();
}

// A small real PNG picture.
inline QByteArray pngBytes(const QColor &color = Qt::red)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline ClipItem textClip(const QString &text, const QString &source = QStringLiteral("Editor"))
{
    ClipItem item;
    item.kind = ClipItem::Kind::text;
    item.text = text;
    item.source = source;
    item.fingerprint = ClipItem::digest(text.toUtf8());
    return item;
}

inline ClipItem imageClip(const QByteArray &png = pngBytes())
{
    ClipItem item;
    item.kind = ClipItem::Kind::image;
    item.setImage(png);
    item.fingerprint = ClipItem::digest(png);
    return item;
}

inline ClipItem filesClip(const QStringList &paths)
{
    ClipItem item;
    item.kind = ClipItem::Kind::files;
    item.setFilePaths(paths);
    item.fingerprint = ClipItem::digest(paths.join(u'\n').toUtf8());
    return item;
}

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
        visible = false;
        m_log.add(QStringLiteral("shelf.hide"));
    }

private:
    CallLog &m_log;
};

// Logs the clip it is opened on by its content, looked up in the history by id.
class RecordingHistory final : public HistoryTarget {
public:
    RecordingHistory(CallLog &log, const ClipboardStore &store) : m_log(log), m_store(store) {}
    void showHistory(const std::optional<QUuid> &clipID) override
    {
        QString shown = QStringLiteral("none");
        if (clipID) {
            shown = QStringLiteral("missing");
            for (const ClipItem &item : m_store.items()) {
                if (item.id == *clipID)
                    shown = describe(item);
            }
        }
        m_log.add(QStringLiteral("history:") + shown);
    }

private:
    CallLog &m_log;
    const ClipboardStore &m_store;
};

class RecordingSettings final : public SettingsTarget {
public:
    explicit RecordingSettings(CallLog &log) : m_log(log) {}
    void showSettings() override { m_log.add(QStringLiteral("settings")); }
    void showSettingsPage(SettingsPage page) override { m_log.add(QStringLiteral("settings.") + SettingsPages::rawValue(page)); }

private:
    CallLog &m_log;
};

class RecordingExport final : public DocumentExportTarget {
public:
    explicit RecordingExport(CallLog &log) : m_log(log) {}
    std::function<void(const ClipItem &)> onExport;
    void exportClip(const ClipItem &item, ExportFormat format) override
    {
        if (onExport)
            onExport(item);
        m_log.add(QStringLiteral("export.%1:%2").arg(exportFormatName(format), describe(item)));
    }
    void preview(const ClipItem &item, ExportFormat format) override
    {
        m_log.add(QStringLiteral("preview.%1:%2").arg(exportFormatName(format), describe(item)));
    }
    void saveToObsidian(const ClipItem &item) override
    {
        m_log.add(QStringLiteral("obsidian:") + describe(item));
    }

private:
    CallLog &m_log;
};

class RecordingImageTable final : public ImageTableTarget {
public:
    explicit RecordingImageTable(CallLog &log) : m_log(log) {}
    std::function<void(const ClipItem &)> onRecognize;
    void recognizeTable(const ClipItem &image) override
    {
        if (onRecognize)
            onRecognize(image);
        m_log.add(QStringLiteral("recognizeTable:") + describe(image));
    }
    std::optional<QUuid> recognizing;
    std::optional<QUuid> recognizingClip() const override { return recognizing; }
    void cancelRecognition() override { m_log.add(QStringLiteral("cancelRecognition")); }

private:
    CallLog &m_log;
};

class RecordingImageExport final : public ImageExportTarget {
public:
    explicit RecordingImageExport(CallLog &log) : m_log(log) {}
    void exportImage(const ClipItem &item) override { m_log.add(QStringLiteral("exportImage:") + describe(item)); }
    QList<ImageStyle> styles;
    bool exporting = false;
    QList<ImageStyle> imageStyles() const override { return styles; }
    void exportImage(const ClipItem &item, const QString &styleID) override
    {
        m_log.add(QStringLiteral("exportImage.%1:%2").arg(styleID, describe(item)));
    }
    bool isExportingImages() const override { return exporting; }

private:
    CallLog &m_log;
};

class RecordingAI final : public AITarget {
public:
    explicit RecordingAI(CallLog &log) : m_log(log) {}
    QString lastInstruction;
    void show(const ClipItem &item, AIAction action) override
    {
        m_log.add(QStringLiteral("ai.%1:%2").arg(aiActionName(action), describe(item)));
    }
    void present(const ClipItem &item, const QString &title, const QString &instruction) override
    {
        lastInstruction = instruction;
        m_log.add(QStringLiteral("ai.present.%1:%2").arg(title, describe(item)));
    }

private:
    CallLog &m_log;
};

class RecordingSplitter final : public WordSplitterTarget {
public:
    explicit RecordingSplitter(CallLog &log) : m_log(log) {}
    void showCurrent() override { m_log.add(QStringLiteral("splitter")); }
    void show(const ClipItem &item) override { m_log.add(QStringLiteral("splitter:") + describe(item)); }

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

// A router on a clip store that keeps its history in memory, real preferences (in
// memory) and a real shortcut registrar on in-memory hot keys; the components are
// connected on demand.
struct RouterFixture {
    UserDefaults defaults;
    AppPreferences preferences{defaults};
    FakeGlobalHotKeys hotKeys;
    GlobalShortcuts shortcuts{defaults, hotKeys};
    FakePasteboard pasteboard;
    FakeWorkspace workspace;
    FakeFloatingPanel floating;
    ClipboardStore store{preferences, [](QString *) { return std::unique_ptr<HistoryStorage>(); }};
    ClipboardWriter clipboard{store, pasteboard, workspace};
    // The shelf's search and filters, for the shelf's views made without a controller.
    ShelfFilter shelfFilter{store};
    CommandRouter router{store, clipboard};
    // Every notice the store posted: the message and whether it is an error.
    QList<QPair<QString, bool>> notices;

    // What the components were asked to do, in order.
    CallLog targets;
    RecordingShelf shelf{targets};
    RecordingHistory historyWindow{targets, store};
    RecordingExport exporter{targets};
    RecordingImageTable imageTable{targets};
    RecordingImageExport imageExport{targets};
    RecordingAI ai{targets};
    RecordingSplitter splitter{targets};
    RecordingStickyNotes stickyNotes{targets};
    RecordingSettings settingsWindow{targets};
    int aboutCalls = 0;
    int quitCalls = 0;

    RouterFixture()
    {
        router.setQuit([this] { ++quitCalls; });
        store.onNotice = [this](const QString &message, bool isError) { notices.append({message, isError}); };
        workspace.setFrontmost(RunningApplication{QStringLiteral("org.example.Editor"), QStringLiteral("Editor")});
    }

    // Another program copies this.
    void copyText(const QString &text)
    {
        PasteboardContent content;
        content.text = text;
        pasteboard.setContent(content);
    }
    void copyImage(const QByteArray &png = pngBytes())
    {
        PasteboardContent content;
        content.png = png;
        pasteboard.setContent(content);
    }
    void copyNothing() { pasteboard.setContent({}); }

    // The history holds exactly these clips, newest first by their times. Clips a test
    // makes one after another carry the time of the moment, equal or a millisecond apart,
    // and the merge orders by time: a list whose times all lie within a second is taken
    // in the order given, each clip a millisecond older than the one before it.
    void setHistory(QList<ClipItem> items)
    {
        const auto [oldest, newest] = std::minmax_element(
            items.cbegin(), items.cend(), [](const ClipItem &a, const ClipItem &b) { return a.createdAt < b.createdAt; });
        if (!items.isEmpty() && oldest->createdAt.msecsTo(newest->createdAt) < 1000) {
            const QDateTime first = newest->createdAt;
            for (qsizetype i = 0; i < items.size(); ++i)
                items[i].createdAt = first.addMSecs(-i);
        }
        store.clear(true);
        store.applySynced(items);
    }

    // The pasteboard writes since `from`, each as its plain text.
    QStringList writtenTexts(qsizetype from = 0) const
    {
        QStringList result;
        for (qsizetype i = from; i < pasteboard.writes().size(); ++i)
            result.append(pasteboard.writes()[i].text.value_or(QString()));
        return result;
    }

    // Every component present, as at the end of the project.
    void connectAll()
    {
        router.setShelf(&shelf);
        router.setHistory(&historyWindow);
        router.setSettings(&settingsWindow);
        router.setDocumentExport(&exporter);
        router.setImageTable(&imageTable);
        router.setImageExport(&imageExport);
        router.setAI(&ai);
        router.setWordSplitter(&splitter);
        router.setStickyNotes(&stickyNotes);
        router.setAbout([this] { ++aboutCalls; });
    }
};
