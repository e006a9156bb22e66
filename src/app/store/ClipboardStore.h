#pragma once

#include "clips/CaptureType.h"
#include "clips/ClipHistorySource.h"
#include "clips/ClipGroup.h"
#include "clips/ClipItem.h"
#include "clips/ClipListChange.h"
#include "clips/ClipMarks.h"
#include "clips/HistoryLimits.h"
#include "clips/HistoryStorage.h"
#include "clips/LentClips.h"
#include "sync/SyncedHistory.h"
#include "sync/Tombstones.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class AppPreferences;
class PreparedClip;

// The one central store of the program: the clip history (newest first) with its marks,
// the groups, the history window's search and selection, the latest notice for the user
// and the state of the history file. What reaches the desktop clipboard is the
// ClipboardWriter's; what the shelf shows of the history is its ShelfFilter's.
//
// Main thread only. Every published property emits willChange() before it changes and
// its own signal afterwards.
class ClipboardStore final : public QObject, public ClipHistorySource {
    Q_OBJECT
    Q_PROPERTY(QList<ClipItem> items READ items NOTIFY itemsChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(QList<ClipGroup> groups READ groups NOTIFY groupsChanged)
    Q_PROPERTY(std::optional<QUuid> selectedID READ selectedID WRITE setSelectedID NOTIFY selectedIDChanged)
    Q_PROPERTY(std::optional<QString> notice READ notice NOTIFY noticeChanged)
    Q_PROPERTY(std::optional<QString> persistenceError READ persistenceError NOTIFY persistenceErrorChanged)
    Q_PROPERTY(std::optional<qint64> storedHistoryBytes READ storedHistoryBytes NOTIFY storedHistoryBytesChanged)

public:
    // The unprotected clips together never exceed this many bytes (with the pinned ones).
    static constexpr qint64 totalSizeCap = HistoryLimits::totalSizeCap;
    static constexpr int maximumPinnedCount = HistoryLimits::maximumPinnedCount;
    static constexpr qint64 maximumPinnedBytes = HistoryLimits::maximumPinnedBytes;
    // The user defaults key of the group list.
    static inline const QString groupsKey = QStringLiteral("clipGroups");

    // Opens the history file; tests pass one of their own.
    using HistoryFactory = std::function<std::unique_ptr<HistoryStorage>(QString *error)>;

    // Loads the groups and the history and follows the limit preferences. The
    // preferences must outlive the store.
    explicit ClipboardStore(AppPreferences &preferences, const HistoryFactory &historyFactory = &ClipboardStore::openHistory,
                            QObject *parent = nullptr);
    ~ClipboardStore() override;

    static std::unique_ptr<HistoryStorage> openHistory(QString *error);

    // Published state.
    QList<ClipItem> items() const override { return m_items; }
    // The same list where the store holds it, for a reader on the main thread that looks
    // at a few clips at a time and must not share the list (the history window's rows):
    // a copy of it would make the store's next change copy the whole history.
    const QList<ClipItem> &heldItems() const { return m_items; }
    // Whether the history holds the clip with this id.
    bool containsClip(const QUuid &id) const { return indexOf(id) >= 0; }
    QList<ClipGroup> groups() const { return m_groups; }
    QString search() const { return m_search; }
    void setSearch(const QString &value);
    std::optional<QUuid> selectedID() const { return m_selectedID; }
    void setSelectedID(const std::optional<QUuid> &value);
    std::optional<QString> notice() const { return m_notice; }
    // Why the history is not (fully) being kept on disk; shown in place by the settings.
    std::optional<QString> persistenceError() const { return m_persistenceError; }
    std::optional<qint64> storedHistoryBytes() const { return m_storedHistoryBytes; }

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
    // The latest deletion of this clip's id or content that this computer knows of (the
    // sync's tombstones); invalid when there is none. A capture is dated after it.
    std::function<QDateTime(const ClipItem &clip)> lastDeletionOf;

    // How long a clip captured here counts as just copied, unless a sync pass shared it
    // before: a sync that would push it out with clips another computer's clock dates
    // after it dates it after them instead (SyncedHistory::dateFreshAfter).
    static constexpr qint64 freshSeconds = 600;

    // Posts an outcome for the user: sets `notice` and calls onNotice. `message` is
    // already localised.
    void post(const QString &message, bool isError);

    // Writes the history now and waits for it (the session is about to end).
    void flushHistory();

    // Puts a clip at the top of the history, or moves the clip with the same content and
    // kind there (keeping that clip and its marks); then trims and saves. Every producer
    // of clips goes through here. The clip is dated after every clip held here and after
    // the latest deletion of its content (a hybrid logical clock), so that no limit,
    // retention or sync removes it for another computer's clock being ahead. Gives the id of the clip that now holds the content
    // (the earlier clip's when it was moved), or none when the limits dropped it at once.
    std::optional<QUuid> add(const ClipItem &item);
    // Applies the history limits: protected clips (pinned, favourite, grouped) always
    // stay; the rest go when expired, beyond the count limit or beyond the size cap,
    // oldest first. Leaves the clips newest first.
    void trim();
    // How many clips a count limit of `limit` would remove beyond those the limits in
    // force remove: what lowering the limit to it deletes.
    qsizetype clipsOverLimit(qint64 limit) const;
    // The same for a retention of `days` (0: for ever): what shortening it deletes.
    qsizetype clipsBeyondRetention(qint64 days) const;

    // A count limit that would remove clips from the history as it is read at start
    // (the preferences edited or restored since the history was last written) is held:
    // nothing goes by count until the user answers or sets a limit. How many clips the
    // held limit would remove now; 0 when none is held.
    qsizetype clipsHeldFromLimit() const;
    // The answers: the held limit removes its clips, or it is raised to the number of
    // clips it counts, so that every clip stays. Either ends the hold; nothing is done
    // when no limit is held.
    void applyHeldLimit();
    void raiseHeldLimit();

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
    // Takes in the merged history of a sync pass as SyncedHistory makes it: every clip
    // joined with this computer's copy of the same content, the clips `tombstones`
    // cover removed, the rest added, within this computer's limits. Returns how many
    // clips were added and stayed. Changes and writes nothing when the result is the
    // history there is.
    int applySynced(const QList<ClipItem> &incoming, const Tombstones &tombstones = {});

    // The same in two steps, so that the work can leave the main thread: the sync pass
    // makes the history (SyncedHistory::make) with the history and limits taken here
    // before, and the store adopts it back on the main thread. Adopting gives none, and
    // changes nothing, when the history changed meanwhile (the caller merges again).
    // Adopting takes the lists out of `merged` (nothing when it gives none); the history
    // it replaces is let go on the pool.
    using Limits = HistoryLimits;
    Limits limits() const;
    std::optional<int> adoptSynced(SyncedHistory &&merged);
    // The history lent to a reader that only reads it, off the main thread, for a while
    // (a sync pass, the history file's write): the clips where the store holds them,
    // neither copied nor shared. Until every lease is let go the store never moves,
    // changes or frees those clips: a capture meanwhile goes in the room kept before the
    // first clip, and any other change moves the clips' records as they are into a list
    // of its own (ownItems) and changes that one, keeping each clip it changes or drops
    // whole for the readers until they are done (changeClip, removeClips). Shared
    // instead, the history was copied whole by the first change on the main thread (a
    // capture during a pass over 20,000 clips held it 70-150 ms); copied by any change
    // but a capture into the room, 30-60 ms. The room is made when the history is loaded
    // and whenever a change makes a new list; a history taken from a sync pass has none
    // until the next change (moving 40,000 clips to make it when a pass starts held the
    // main thread 10-40 ms at every pass after one that brought clips).
    LentClips lendItems();
    // Runs `work` on the main thread once the history that an adoption replaced has been
    // freed on the pool, at once when none is being freed (dropped when `context` is
    // gone first). Work on the pool that reads the whole new history waits for it, so
    // that the history as it was is never held beside the new one and that work's own.
    void afterReplacedFreed(QObject *context, std::function<void()> work);
    // The clips captured here in the last freshSeconds that no sync pass has carried
    // yet, each with its capture's stamp.
    QHash<QUuid, qint64> freshCaptures() const;
    QSet<QUuid> freshClips() const;
    // A sync pass carried these captures into the shared file: those not captured again
    // since are no longer fresh.
    void noteShared(const QHash<QUuid, qint64> &captures);
    // Removes the clips deleted on another computer. Not reported through
    // onItemsRemoved: their tombstones came with the sync. Returns how many went.
    int removeSynced(const QSet<QUuid> &ids);

    // What the last change of the clips did, for views that follow them row by row
    // instead of reading them all again: the clips that came, went or changed, by id
    // (a sync pass's too), or `everything` after clearing and loading. Read it while
    // itemsChanged is delivered; it starts empty for the next change.
    using ItemsChange = ClipListChange;
    const ItemsChange &itemsChange() const { return m_itemsChange; }

    // Filters, selection and search; computed afresh on every call.
    QList<ClipItem> visibleItems() const;
    // The same for another search text than the store's own.
    QList<ClipItem> visibleItems(const QString &query) const;
    // The positions in items() of every clip in the order the lists show them: pinned
    // first, each part newest first (visibleItems() with an empty search, as positions).
    QList<int> displayOrder() const;
    // The same for any list of clips (any thread).
    static QList<int> displayOrder(const QList<ClipItem> &items);
    std::optional<ClipItem> selected() const;
    // The clips that pass `accept`, pinned first, each part newest first; only the first
    // `limit` of them when it is not negative.
    QList<ClipItem> inDisplayOrder(const std::function<bool(const ClipItem &)> &accept, qsizetype limit = -1) const;

Q_SIGNALS:
    void willChange();
    void itemsChanged();
    void searchChanged();
    void groupsChanged();
    // The group is gone from `groups` and its clips have left it; they are published
    // right after.
    void groupDeleted(const QUuid &id);
    void selectedIDChanged();
    void noticeChanged();
    void persistenceErrorChanged();
    void storedHistoryBytesChanged();
    // The count limit held at start applies again (answered or replaced).
    void limitHoldEnded();

private:
    void loadGroups();
    void loadHistory(const HistoryFactory &historyFactory);
    void followPreferences();
    void holdLimitAtStart();
    void endLimitHold();
    void save();
    void persistGroups();
    // Where the clips of a new list are prepared for the search: here, or on the pool
    // for a list that arrives whole (a sync), so that the history being replaced and
    // the forms of tens of thousands of clips are never held at once.
    enum class Preparation { here, onPool };
    // `change` says what makes the new list of the one there is; without it, everything
    // changed.
    void setItems(QList<ClipItem> items, Preparation preparation = Preparation::here,
                  std::optional<ItemsChange> change = std::nullopt);
    void prepareOnPool();
    // Lets go of a replaced history on the pool, then runs what waited for it.
    void freeReplaced(QList<ClipItem> replaced);
    // Gives the clips of the list prepared as `generation` their forms, once no one else
    // holds the list (within a few seconds).
    void takeForms(const QHash<QUuid, std::shared_ptr<const PreparedClip>> &forms, quint64 generation, int attempt);
    // How many clips limits of `then` remove beyond those the limits in force remove.
    qsizetype clipsRemovedBy(const Limits &then) const;
    void rememberDeparted(const ClipItem &clip);
    // The date of a capture of `item` (a copy again of a clip held here, or a new one)
    // made at `now` (SyncMerge::captureDate).
    QDateTime captureDate(const ClipItem &item, const QDateTime &now) const;
    void dropExpiredCaptures() const;
    // Prepares the clips not prepared yet (all of a new list), announces the change and
    // starts the next.
    void publishItems(Preparation preparation = Preparation::here, bool newList = false);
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
    // Makes the history the store's own before it is changed in place, with `front` put
    // first when given. A history that another holder shares is copied, and one lent to
    // a reader or without room before its first clip is moved, into a new list whose
    // memory is mapped at once (MemoryAdvice::mapFresh) and which keeps room for the
    // next captures before its first clip: left to the list itself, every such copy or
    // move mapped its new memory a page at a time as it was written, most of the
    // 40-70 ms a capture held the main thread over 20,000 clips. A clip of it is then
    // changed through changeClip() and removed through removeClips().
    void ownItems(std::optional<ClipItem> front = std::nullopt);
    // The same into a new list whatever the history is.
    void takeIntoNewList(std::optional<ClipItem> front);
    // Puts `items` in the history's place; the list it replaces is kept while readers
    // read it or its clips. `holdsLentClips`: the clips of `items` are those of a list
    // lent meanwhile (m_holdsLentClips).
    void replaceItems(QList<ClipItem> &&items, bool holdsLentClips = false);
    // The clip at `index`, the history made the store's own, to be changed in place;
    // kept as it was for the readers that still read it.
    ClipItem &changeClip(qsizetype index);
    // Removes the clips `gone` names, in place; those that readers still read are kept
    // for them. Gives how many went.
    template <typename Gone>
    qsizetype removeClips(Gone &&gone)
    {
        ownItems();
        return m_items.removeIf([this, &gone](const ClipItem &clip) {
            if (!gone(clip))
                return false;
            keepForReaders(clip);
            return true;
        });
    }
    // Keeps a copy of `clip` (its texts, marks and form as they are) until the readers of
    // the lists lent meanwhile are done, when the history's clips are theirs too.
    void keepForReaders(const ClipItem &clip);
    // Whether the history's list is lent (its records are read where they lie).
    bool isLent() const { return m_itemsLent && !m_lent.expired(); }
    // Whether readers lent a list read the history's clips, there or in an earlier list.
    bool readersShareClips() const;
    // Their positions in m_items, pinned ones first.
    std::pair<std::vector<qsizetype>, std::vector<qsizetype>>
    positionsInDisplayOrder(const std::function<bool(const ClipItem &)> &accept, qsizetype limit) const;
    static std::pair<std::vector<qsizetype>, std::vector<qsizetype>>
    positionsInDisplayOrder(const QList<ClipItem> &items, const std::function<bool(const ClipItem &)> &accept,
                            qsizetype limit);

    template <typename T, typename Signal>
    void assign(T &member, const T &value, Signal signal);

    AppPreferences &m_preferences;

    // What the leases keep: the lists the history left while they were read, and the
    // clips changed or dropped meanwhile as they were, freed when the last lease goes,
    // by whoever lets it go (the pass's or the write's thread).
    struct Lent {
        ~Lent();
        QList<QList<ClipItem>> kept;
        QList<ClipItem> clips;
    };
    // Shared by the leases that overlap; expired while nothing is lent.
    std::weak_ptr<Lent> m_lent;
    // The history's list is the one lent last (its records are read where they lie).
    bool m_itemsLent = false;
    // The history's clips were moved as bytes out of a list still lent (ownItems): its
    // readers read them there without counting themselves holders of their texts, so
    // each is kept whole before it is changed or dropped, until the leases are let go.
    bool m_holdsLentClips = false;

    // Never shared with a view or the history file between changes (they take what
    // they need when they need it), so that a change is made in place, not on a copy
    // of the whole history. Read through const access and written only after ownItems():
    // a non-const access to it while another holder shares it lets the list copy itself
    // and let go of the clips a reader may have been lent (lendItems).
    QList<ClipItem> m_items;
    ItemsChange m_itemsChange;
    // Drops forms prepared on the pool for a list replaced since.
    quint64 m_preparation = 0;
    // Replaced histories being freed on the pool, and what waits for them.
    int m_replacedBeingFreed = 0;
    QList<std::pair<QPointer<QObject>, std::function<void()>>> m_afterFreed;
    QString m_search;
    QList<ClipGroup> m_groups;
    std::optional<QUuid> m_selectedID;
    std::optional<QString> m_notice;
    std::optional<QString> m_persistenceError;
    // See clipsHeldFromLimit().
    bool m_limitHeld = false;
    // The published error is a failed write's, which a good write clears (a damaged
    // file found at load time stays reported).
    bool m_persistenceErrorFromWrite = false;
    std::optional<qint64> m_storedHistoryBytes;

    std::unique_ptr<HistoryStorage> m_history;
    // When each recent capture not yet shared was made, on the monotonic clock (ms).
    mutable QHash<QUuid, qint64> m_captured;
    qint64 m_lastCapture = 0;
};
