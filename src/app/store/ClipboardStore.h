#pragma once

#include "clips/CaptureType.h"
#include "clips/ClipHistorySource.h"
#include "clips/ClipGroup.h"
#include "clips/ClipItem.h"
#include "clips/ClipMarks.h"
#include "clips/HistoryStorage.h"
#include "sync/Tombstones.h"
#include "documents/MarkdownDocument.h"
#include "platform/Pasteboard.h"
#include "store/PasteboardCapture.h"
#include "documents/TableExtractor.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class AppPreferences;
class Workspace;

// The one central store of the program: the clip history (newest first), the groups,
// the search and shelf filters, the selection, the latest notice for the user, the
// state of the history file, the clipboard monitor and the clipboard writes.
//
// Main thread only. Every published property emits willChange() before it changes and
// its own signal afterwards.
class ClipboardStore final : public QObject, public ClipHistorySource {
    Q_OBJECT
    Q_PROPERTY(QList<ClipItem> items READ items NOTIFY itemsChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(std::optional<CaptureType> shelfTypeFilter READ shelfTypeFilter WRITE setShelfTypeFilter NOTIFY shelfTypeFilterChanged)
    Q_PROPERTY(std::optional<QString> shelfSourceFilter READ shelfSourceFilter WRITE setShelfSourceFilter NOTIFY shelfSourceFilterChanged)
    Q_PROPERTY(std::optional<QUuid> shelfGroupFilter READ shelfGroupFilter WRITE setShelfGroupFilter NOTIFY shelfGroupFilterChanged)
    Q_PROPERTY(QString shelfQuery READ shelfQuery WRITE setShelfQuery NOTIFY shelfQueryChanged)
    Q_PROPERTY(bool shelfSearchActive READ shelfSearchActive WRITE setShelfSearchActive NOTIFY shelfSearchActiveChanged)
    Q_PROPERTY(QList<ClipGroup> groups READ groups NOTIFY groupsChanged)
    Q_PROPERTY(std::optional<QUuid> selectedID READ selectedID WRITE setSelectedID NOTIFY selectedIDChanged)
    Q_PROPERTY(bool converting READ converting NOTIFY convertingChanged)
    Q_PROPERTY(std::optional<QString> notice READ notice NOTIFY noticeChanged)
    Q_PROPERTY(std::optional<QString> persistenceError READ persistenceError NOTIFY persistenceErrorChanged)
    Q_PROPERTY(std::optional<qint64> storedHistoryBytes READ storedHistoryBytes NOTIFY storedHistoryBytesChanged)

public:
    // The clipboard is asked for changes this often (milliseconds).
    static constexpr int pollInterval = 600;
    // The unprotected clips together never exceed this many bytes (with the pinned ones).
    static constexpr qint64 totalSizeCap = 52'428'800;
    static constexpr int maximumPinnedCount = 20;
    static constexpr qint64 maximumPinnedBytes = 31'457'280;
    // The user defaults key of the group list.
    static inline const QString groupsKey = QStringLiteral("clipGroups");
    // The largest text that is converted or searched for a table (UTF-8 bytes).
    static constexpr qint64 maximumConversionBytes = MarkdownDocument::maximumSourceBytes;

    // Opens the history file; tests pass one of their own.
    using HistoryFactory = std::function<std::unique_ptr<HistoryStorage>(QString *error)>;

    // Loads the groups and the history and follows the limit and recording preferences.
    // Does not watch the clipboard until setMonitoring(true). All three services must
    // outlive the store.
    ClipboardStore(AppPreferences &preferences, Pasteboard &pasteboard, Workspace &workspace,
                   const HistoryFactory &historyFactory = &ClipboardStore::openHistory, QObject *parent = nullptr);
    ~ClipboardStore() override;

    static std::unique_ptr<HistoryStorage> openHistory(QString *error);

    // Published state.
    QList<ClipItem> items() const override { return m_items; }
    QList<ClipGroup> groups() const { return m_groups; }
    QString search() const { return m_search; }
    void setSearch(const QString &value);
    std::optional<CaptureType> shelfTypeFilter() const { return m_shelfTypeFilter; }
    void setShelfTypeFilter(const std::optional<CaptureType> &value);
    std::optional<QString> shelfSourceFilter() const { return m_shelfSourceFilter; }
    void setShelfSourceFilter(const std::optional<QString> &value);
    std::optional<QUuid> shelfGroupFilter() const { return m_shelfGroupFilter; }
    void setShelfGroupFilter(const std::optional<QUuid> &value);
    QString shelfQuery() const { return m_shelfQuery; }
    void setShelfQuery(const QString &value);
    bool shelfSearchActive() const { return m_shelfSearchActive; }
    void setShelfSearchActive(bool value);
    std::optional<QUuid> selectedID() const { return m_selectedID; }
    void setSelectedID(const std::optional<QUuid> &value);
    bool converting() const { return m_converting; }
    std::optional<QString> notice() const { return m_notice; }
    // Why the history is not (fully) being kept on disk; shown in place by the settings.
    std::optional<QString> persistenceError() const { return m_persistenceError; }
    std::optional<qint64> storedHistoryBytes() const { return m_storedHistoryBytes; }

    // The clip under the pointer on the shelf, for keyboard commands (not published).
    std::optional<QUuid> shelfHoveredID() const { return m_shelfHoveredID; }
    void setShelfHoveredID(const std::optional<QUuid> &value) { m_shelfHoveredID = value; }

    AppPreferences &preferences() const { return m_preferences; }
    // The history file; null while the history is kept in memory only.
    HistoryStorage *history() const { return m_history.get(); }

    // Set once by the application after launch; while unset the reports are dropped.
    std::function<void()> onOpenAISettings;
    std::function<void(const QString &message, bool isError)> onNotice;
    // The clips the user removed (their ids and contents travel as tombstones).
    std::function<void(const QList<ClipItem> &removed)> onItemsRemoved;
    // The marks of a clip the limits removed although the user had decided a mark of
    // it (an un-pinned old clip goes at once): the sync carries that decision to the
    // other computers, whose copy would otherwise bring the old mark back. Named by
    // content (SyncMerge::contentKey).
    std::function<void(const QString &content, const ClipMarks &marks)> onMarksDeparted;

    // Posts an outcome for the user: sets `notice` and calls onNotice. `message` is
    // already localised.
    void post(const QString &message, bool isError);

    // The clipboard monitor.
    void setMonitoring(bool on);
    bool isMonitoring() const { return m_timer.isActive(); }
    // The clipboard change count last seen or written; what has this count is never
    // captured.
    qint64 lastCount() const { return m_lastCount; }
    void setLastCount(qint64 count) { m_lastCount = count; }
    // At shut-down: stops monitoring for good and writes the history before returning.
    void stop();
    // Writes the history now and waits for it (the session is about to end).
    void flushHistory();

    // One capture attempt: called by the poll timer.
    void poll();
    // The current clipboard as a clip (see PasteboardCapture); with
    // `respectingCaptureTypes` only the kinds the user captures.
    std::optional<ClipItem> readCurrent(bool respectingCaptureTypes);
    // Whether the last readCurrent() found a picture on the clipboard larger than any
    // picture is taken (a picture it gave no clip for).
    bool lastReadImageTooLarge() const { return m_capture.lastImageTooLarge(); }
    // Whether the clipboard's content is marked concealed or transient.
    bool containsSecret();

    // Clipboard writes. Each write carries the private marker (except the cleaned link)
    // and is never captured back; the outcome is posted as a notice.
    void copy(const ClipItem &item);
    // Converts the clipboard's Markdown (or plain text) into rich text in the
    // background and writes it unless something else was copied meanwhile.
    void convertCurrent();
    void convert(const ClipItem &item);
    void convertToPlainText();
    void writeTable(const std::optional<TableExtractor::Table> &rows);
    // The table in the clipboard's text or HTML, found off the main thread and written
    // by writeTable() unless something else was copied meanwhile.
    void writeCurrentTable();
    void writeCleanedURL(const QString &text, const QString &source);
    // Replaces the clipboard with plain text carrying the private marker with `marker`
    // as its value (the word splitter's "bang"), so that it is not captured back.
    // Posts nothing when it works: the caller shows its own outcome. False, with the
    // failure posted, when the desktop did not take the write.
    bool writeMarkedText(const QString &text, const QByteArray &marker);

    // Puts a clip at the top of the history, or moves the clip with the same content and
    // kind there (keeping that clip and its marks); then trims and saves. Every producer
    // of clips goes through here. Gives the id of the clip that now holds the content
    // (the earlier clip's when it was moved), or none when the limits dropped it at once.
    std::optional<QUuid> add(const ClipItem &item);
    // Applies the history limits: protected clips (pinned, favourite, grouped) always
    // stay; the rest go when expired, beyond the count limit or beyond the size cap,
    // oldest first. Leaves the clips newest first.
    void trim();
    // How many clips a count limit of `limit` would remove beyond those the limits in
    // force remove: what lowering the limit to it deletes.
    qsizetype clipsOverLimit(qint64 limit) const;

    // Clip and group operations. Clips are named by their id.
    void deleteItem(const ClipItem &item);
    void toggleFavorite(const ClipItem &item);
    void togglePin(const ClipItem &item);
    void clear(bool includePinned);
    void move(const ClipItem &item, const std::optional<ClipGroup> &group);
    std::optional<ClipGroup> group(const ClipItem &item) const;
    int count(const ClipGroup &group) const;
    void saveGroup(const ClipGroup &group);
    void deleteGroup(const ClipGroup &group);
    // Takes in the merged history of a sync pass: every clip joined with this
    // computer's copy of the same content (SyncMerge::join), the clips `tombstones`
    // cover removed, the rest added; then this computer's own rules hold: the history
    // limits and retention (a group that does not exist here protects nothing) and the
    // pin limits (pins beyond them are shown here unpinned, and the shared file keeps
    // them). Returns how many clips were added and stayed. Changes and writes nothing
    // when the result is the history there is.
    int applySynced(const QList<ClipItem> &incoming, const Tombstones &tombstones = {});

    // The same in two steps, so that the work can leave the main thread: mergeSynced()
    // on any thread with the history and limits taken here before, adoptSynced() back
    // on the main thread. Adopting gives none, and changes nothing, when the history
    // changed meanwhile (the caller merges again).
    struct Limits {
        std::optional<qint64> count;
        qint64 retentionDays = 0;
        // The groups that exist here.
        QSet<QUuid> groups;
    };
    struct SyncedHistory {
        // The history it was made from.
        QList<ClipItem> basis;
        QList<ClipItem> items;
        // The clips of this computer the limits removed.
        QList<ClipItem> departed;
        int added = 0;
        bool changed = false;
    };
    Limits limits() const;
    static SyncedHistory mergeSynced(const QList<ClipItem> &local, const QList<ClipItem> &incoming,
                                     const Tombstones &tombstones, const Limits &limits);
    std::optional<int> adoptSynced(SyncedHistory merged);
    // Removes the clips deleted on another computer. Not reported through
    // onItemsRemoved: their tombstones came with the sync. Returns how many went.
    int removeSynced(const QSet<QUuid> &ids);

    // What the last change of the clips touched, for views that follow them row by row
    // instead of reading them all again: the ids of the clips that came, went, moved or
    // changed, or `everything` after a change of the whole history (a sync, clearing).
    // Read it while itemsChanged is delivered; it starts empty for the next change.
    struct ItemsChange {
        bool everything = false;
        QSet<QUuid> ids;
    };
    const ItemsChange &itemsChange() const { return m_itemsChange; }

    // Filters, selection and search; computed afresh on every call.
    QList<ClipItem> visibleItems() const;
    // The same for another search text than the store's own.
    QList<ClipItem> visibleItems(const QString &query) const;
    // The positions in items() of every clip in the order the lists show them: pinned
    // first, each part newest first (visibleItems() with an empty search, as positions).
    QList<int> displayOrder() const;
    std::optional<ClipItem> selected() const;
    QList<ClipItem> shelfItems() const { return shelfItems(-1); }
    // Only the first `limit` of the list (the shelf shows 30, the copy keys count 10): the
    // rest is never copied. A negative limit gives them all.
    QList<ClipItem> shelfItems(qsizetype limit) const;
    bool shelfFilterActive() const;
    bool shelfQueryActive() const;
    void clearShelfFilters();
    void cycleShelfGroup(bool backwards);
    QList<CaptureType> availableTypes() const;
    QStringList availableSources() const;

Q_SIGNALS:
    void willChange();
    void itemsChanged();
    void searchChanged();
    void shelfTypeFilterChanged();
    void shelfSourceFilterChanged();
    void shelfGroupFilterChanged();
    void shelfQueryChanged();
    void shelfSearchActiveChanged();
    void groupsChanged();
    void selectedIDChanged();
    void convertingChanged();
    void noticeChanged();
    void persistenceErrorChanged();
    void storedHistoryBytesChanged();

private:
    void loadGroups();
    void loadHistory(const HistoryFactory &historyFactory);
    void followPreferences();
    void save();
    void persistGroups();
    void setItems(QList<ClipItem> items);
    // Which clips of `items` (taken in `order`, newest first) the history limits drop,
    // by position in `items`.
    std::vector<bool> overLimits(const QList<ClipItem> &items, const std::vector<qsizetype> &order) const;
    static std::vector<bool> overLimits(const QList<ClipItem> &items, const std::vector<qsizetype> &order,
                                        const Limits &limits);
    void rememberDeparted(const ClipItem &clip);
    // Prepares the clips not prepared yet, announces the change and starts the next.
    void publishItems();
    void noteChanged(const QUuid &id) { m_itemsChange.ids.insert(id); }
    void noteEverythingChanged() { m_itemsChange.everything = true; }
    void setPersistenceError(const std::optional<QString> &message);
    // Publishes a failed history write, then cleared again by the next good one.
    void historyWriteFailed(const QString &message);
    void historyWritten(qint64 bytes);
    // Why the history file could not be written, as an error number found by looking
    // at where it goes (the write itself reports only the system's English text); 0
    // when nothing there explains it.
    int historyWriteErrno() const;
    // Our own words for a file error number (FileErrorText); empty for a number
    // without words of its own.
    static QString fileErrorText(int errnoValue);
    void setStoredHistoryBytes(const std::optional<qint64> &bytes);
    qsizetype indexOf(const QUuid &id) const;
    void setConverting(bool value);
    // What every write but the cleaned link does first: a running conversion is
    // dropped.
    void cancelConversion();
    void convert(const QString &text, qint64 expectedCount);
    // The clipboard's text of a role, read only up to the conversion limit. `failure`
    // tells an absent role from one over the limit and from one that could not be read.
    std::optional<QByteArray> boundedData(Pasteboard::Type type, Pasteboard::ReadFailure *failure);
    // Posts why a role that is offered could not be used; false when it was absent.
    bool refuseUnusable(Pasteboard::ReadFailure failure);
    // Replaces the clipboard with our own content and remembers its change count; false,
    // with the failure posted, when the desktop did not take the write.
    bool writeOwn(PasteboardContent content, const QByteArray &marker);
    bool writeOrReport(const PasteboardContent &content);
    // The clips that pass `accept`, pinned first, each part newest first.
    QList<ClipItem> inDisplayOrder(const std::function<bool(const ClipItem &)> &accept, qsizetype limit = -1) const;
    // Their positions in m_items, pinned ones first.
    std::pair<std::vector<qsizetype>, std::vector<qsizetype>>
    positionsInDisplayOrder(const std::function<bool(const ClipItem &)> &accept, qsizetype limit) const;

    template <typename T, typename Signal>
    void assign(T &member, const T &value, Signal signal);

    AppPreferences &m_preferences;
    Pasteboard &m_pasteboard;

    // Never shared with a view or the history file between changes (they take what
    // they need when they need it), so that a change is made in place, not on a copy
    // of the whole history.
    QList<ClipItem> m_items;
    ItemsChange m_itemsChange;
    QString m_search;
    std::optional<CaptureType> m_shelfTypeFilter;
    std::optional<QString> m_shelfSourceFilter;
    std::optional<QUuid> m_shelfGroupFilter;
    QString m_shelfQuery;
    bool m_shelfSearchActive = false;
    QList<ClipGroup> m_groups;
    std::optional<QUuid> m_shelfHoveredID;
    std::optional<QUuid> m_selectedID;
    bool m_converting = false;
    std::optional<QString> m_notice;
    std::optional<QString> m_persistenceError;
    // The published error is a failed write's, which a good write clears (a damaged
    // file found at load time stays reported).
    bool m_persistenceErrorFromWrite = false;
    std::optional<qint64> m_storedHistoryBytes;

    std::unique_ptr<HistoryStorage> m_history;
    PasteboardCapture m_capture;
    QTimer m_timer;
    bool m_stopped = false;
    qint64 m_lastCount = 0;
    // Raised by every new conversion and every write that supersedes one; a finished
    // conversion whose number is no longer current writes nothing.
    quint64 m_conversionGeneration = 0;
    // The same for the search of the clipboard's table, raised also by a newer search.
    // A search never cancels a conversion by itself: only the table write it may end in.
    quint64 m_tableGeneration = 0;
    // The change count the latest search expects to find when it is done. A conversion
    // that was already running writes without making the search stale.
    qint64 m_tableExpectedCount = -1;
    struct Converted {
        QString source;
        qint64 count = 0;
    };
    std::optional<Converted> m_lastConverted;
};
