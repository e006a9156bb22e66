#include "store/ClipboardStore.h"

#include "support/Clock.h"
#include "support/FileErrorText.h"
#include "support/MemoryAdvice.h"

#include "clips/ClipListRoom.h"
#include "clips/ClipMarks.h"
#include "clips/ClipSearch.h"
#include "sync/SyncMerge.h"
#include "settings/Localization.h"
#include "clips/PreparedClip.h"
#include "support/BackgroundWork.h"
#include "store/AppPreferences.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStorageInfo>
#include <QPointer>
#include <QLoggingCategory>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <utility>
#include <vector>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcStore, "app.vastel.clipboard.store")

namespace {

// The monotonic clock in milliseconds: how long ago a capture was, whatever the wall
// clock does meanwhile.
qint64 freshClock()
{
    static const QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return started.elapsed();
}

bool isFavorite(const ClipItem &clip)
{
    return clip.favorite().value_or(false);
}

bool isProtected(const ClipItem &clip)
{
    return clip.pinned || isFavorite(clip) || clip.groupID().has_value();
}

qint64 pinnedBytes(const QList<ClipItem> &items)
{
    qint64 total = 0;
    for (const ClipItem &clip : items) {
        if (clip.pinned)
            total += clip.bytes();
    }
    return total;
}

// Positions of the clips, newest first; clips of the same time keep their order.
std::vector<qsizetype> newestFirst(const QList<ClipItem> &items)
{
    std::vector<std::pair<qint64, qsizetype>> keyed;
    keyed.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        keyed.emplace_back(items[i].createdAt.toMSecsSinceEpoch(), i);
    const auto newer = [](const auto &a, const auto &b) { return a.first > b.first; };
    // The history is kept newest first, so the sort has nothing to do nearly always.
    if (!std::is_sorted(keyed.begin(), keyed.end(), newer))
        std::stable_sort(keyed.begin(), keyed.end(), newer);
    std::vector<qsizetype> order;
    order.reserve(keyed.size());
    for (const auto &entry : keyed)
        order.push_back(entry.second);
    return order;
}

// Every clip the store takes in is composed and case-folded for the search once, here,
// so that a keystroke in a search field only scans. Clips that kept their form (all but
// new or changed ones) cost a look.
void prepare(QList<ClipItem> &items)
{
    // Only the clips that need it are touched: touching one detaches a shared list.
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!items.at(i).prepared())
            items[i].prepare();
    }
}

} // namespace

ClipboardStore::ClipboardStore(AppPreferences &preferences, const HistoryFactory &historyFactory, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
{
    loadGroups();
    loadHistory(historyFactory);
    followPreferences();
    holdLimitAtStart();
    trim();
    save();
}

ClipboardStore::~ClipboardStore()
{
    // A write still waiting reads the clips when it starts: hand it them now, while
    // they are all still here.
    if (m_history && m_history->hasPending())
        m_history->save(m_items);
    // A pass still reading the lent clips frees them when it ends.
    if (const std::shared_ptr<Lent> lent = m_lent.lock(); lent && readersShareClips())
        lent->kept.append(std::exchange(m_items, {}));
}

std::unique_ptr<HistoryStorage> ClipboardStore::openHistory(QString *error)
{
    return HistoryStorage::create(error);
}

void ClipboardStore::loadGroups()
{
    UserDefaults &defaults = m_preferences.defaults();
    if (!defaults.isStored(groupsKey))
        return;
    const std::optional<QByteArray> stored = defaults.data(groupsKey);
    JsonListDecoding<ClipGroup> decoded = ClipGroup::decodeList(stored.value_or(QByteArray()));
    if (!stored || decoded.lossy()) {
        qCWarning(lcStore) << "group list partly unreadable:" << (stored ? decoded.error : QStringLiteral("not data"))
                           << "skipped" << decoded.skipped << "defaulted" << decoded.defaulted << decoded.defaultedNote;
        // The next group change rewrites the list; the part we could not read is
        // kept aside first.
        defaults.preserveBeforeOverwrite(groupsKey);
    }
    m_groups = std::move(decoded.items);
}

void ClipboardStore::loadHistory(const HistoryFactory &historyFactory)
{
    QString error;
    std::unique_ptr<HistoryStorage> storage = historyFactory(&error);
    if (storage) {
        HistoryStorage::LoadResult loaded = storage->load();
        if (loaded.canSave()) {
            prepare(loaded.items);
            m_items = std::move(loaded.items);
            // With room before the first clip for the captures to come, made while the
            // list is fresh: moving it later writes every clip's record again, and pages
            // that a fork since (the web engine's start) left write-protected fault at
            // each write (60-120 ms for 20,000 clips at the first sync pass).
            if (!m_items.isEmpty())
                takeIntoNewList(std::nullopt);
            m_history = std::move(storage);
            m_storedHistoryBytes = m_history->storedBytes();
            // A damaged file was kept aside and what could be read goes on being
            // saved; the user still learns that something was lost.
            if (loaded.warning)
                m_persistenceError = loaded.warning;
            QPointer<ClipboardStore> self(this);
            m_history->onSave = [self](qint64 bytes) {
                if (self)
                    self->historyWritten(bytes);
            };
            m_history->onError = [self](const QString &message) {
                if (self)
                    self->historyWriteFailed(message);
            };
            return;
        }
        error = loaded.error.value_or(QString());
    }
    qCWarning(lcStore) << "history kept in memory only";
    m_persistenceError = Localization::format("本地历史未能读取，当前仅在内存中保存：%@", error);
}

void ClipboardStore::followPreferences()
{
    // The preference holds its new value once the signal has been delivered; act on
    // the next turn of the event loop.
    const auto trimAndSave = [this] {
        trim();
        save();
    };
    // A limit the user sets replaces the one held since the start; the settings asked
    // about what it removes, reckoned without the held one.
    connect(&m_preferences, &AppPreferences::historyLimitChanged, this, [this, trimAndSave] {
        endLimitHold();
        trimAndSave();
    }, Qt::QueuedConnection);
    connect(&m_preferences, &AppPreferences::historyRetentionDaysChanged, this, trimAndSave, Qt::QueuedConnection);
}

template <typename T, typename Signal>
void ClipboardStore::assign(T &member, const T &value, Signal signal)
{
    Q_EMIT willChange();
    member = value;
    Q_EMIT(this->*signal)();
}

void ClipboardStore::setSearch(const QString &value)
{
    assign(m_search, value, &ClipboardStore::searchChanged);
}

void ClipboardStore::setSelectedID(const std::optional<QUuid> &value)
{
    assign(m_selectedID, value, &ClipboardStore::selectedIDChanged);
}

void ClipboardStore::setItems(QList<ClipItem> items, Preparation preparation, std::optional<ItemsChange> change)
{
    Q_EMIT willChange();
    replaceItems(std::move(items));
    if (change)
        m_itemsChange = std::move(*change);
    else
        noteEverythingChanged();
    publishItems(preparation, true);
}

void ClipboardStore::publishItems(Preparation preparation, bool newList)
{
    // A clip taken in on its own is prepared where it is taken in (add()); only a new
    // list needs a look at every clip.
    if (newList || m_itemsChange.everything) {
        ++m_preparation;
        if (preparation == Preparation::here)
            prepare(m_items);
        else
            prepareOnPool();
    }
    Q_EMIT itemsChanged();
    m_itemsChange = ItemsChange();
}

void ClipboardStore::prepareOnPool()
{
    // After the replaced history is gone: the forms of tens of thousands of clips are
    // never made while it is still held.
    if (m_replacedBeingFreed > 0) {
        afterReplacedFreed(this, [this, generation = m_preparation] {
            if (generation == m_preparation)
                prepareOnPool();
        });
        return;
    }
    using Forms = QHash<QUuid, std::shared_ptr<const PreparedClip>>;
    // Until the forms are here the clips work their values out at every call, as any
    // clip without one does.
    auto shared = std::make_shared<QList<ClipItem>>(m_items);
    const quint64 generation = m_preparation;
    inBackground<Forms>(
        this,
        [shared] {
            // Let go before the result is handed back: a list still shared then would be
            // copied whole by the first change on the main thread.
            const QList<ClipItem> clips = std::exchange(*shared, {});
            Forms forms;
            for (const ClipItem &clip : clips) {
                if (!clip.prepared())
                    forms.insert(clip.id, PreparedClip::make(clip));
            }
            return forms;
        },
        [this, generation](const Forms &forms) {
            if (!forms.isEmpty())
                takeForms(forms, generation, 0);
        });
}

void ClipboardStore::takeForms(const QHash<QUuid, std::shared_ptr<const PreparedClip>> &forms, quint64 generation,
                               int attempt)
{
    if (generation != m_preparation)
        return;
    // While others still read the clips (the history being written, a view working them
    // out on the pool), giving a clip its form would copy the whole history here: the
    // forms wait a moment for them, and the clips work their values out meanwhile.
    constexpr int attempts = 100;
    constexpr int pauseMs = 25;
    if ((!m_items.isDetached() || isLent()) && attempt < attempts) {
        QTimer::singleShot(pauseMs, this, [this, forms, generation, attempt] { takeForms(forms, generation, attempt + 1); });
        return;
    }
    // By id: clips copied meanwhile moved the others down. A form that no longer fits
    // its clip's content is dropped by the clip.
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).prepared())
            continue;
        if (const auto form = forms.constFind(m_items.at(i).id); form != forms.cend()) {
            // The clip only gains the form it lacked: nothing a reader reads is changed
            // or freed, so it needs no changeClip().
            ownItems();
            m_items[i].takePrepared(*form);
        }
    }
}

void ClipboardStore::setPersistenceError(const std::optional<QString> &message)
{
    assign(m_persistenceError, message, &ClipboardStore::persistenceErrorChanged);
}

void ClipboardStore::historyWritten(qint64 bytes)
{
    setStoredHistoryBytes(bytes);
    if (m_persistenceErrorFromWrite) {
        m_persistenceErrorFromWrite = false;
        setPersistenceError(std::nullopt);
    }
}

void ClipboardStore::historyWriteFailed(const QString &message)
{
    const QString reason = fileErrorText(historyWriteErrno());
    m_persistenceErrorFromWrite = true;
    // Without a cause found here the write's own text stands (our words where the
    // storage refused the write itself, such as a history too large to read back).
    setPersistenceError(reason.isEmpty() ? message : Localization::format("历史记录未能保存：%@", reason));
}

int ClipboardStore::historyWriteErrno() const
{
    if (!m_history)
        return 0;
    const QFileInfo file(m_history->filePath());
    if (file.isDir())
        return EISDIR;
    const QString folder = file.absolutePath();
    const QFileInfo folderInfo(folder);
    if (folderInfo.exists() && !folderInfo.isDir())
        return ENOTDIR;
    // Every folder on the way must be one we may enter and the last one we may write
    // in (the file is replaced by renaming, so its own permissions do not count).
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        return errno;
    const QStorageInfo volume(folder);
    if (volume.isValid()) {
        if (volume.isReadOnly())
            return EROFS;
        // The next snapshot is about the size of the last one; a disk without that
        // much room (and some to spare) is why it failed.
        const qint64 needed = m_storedHistoryBytes.value_or(0) + 16 * 1024 * 1024;
        if (volume.bytesAvailable() >= 0 && volume.bytesAvailable() < needed)
            return ENOSPC;
    }
    return 0;
}

QString ClipboardStore::fileErrorText(int errnoValue)
{
    return FileErrorText::ownWords(errnoValue).value_or(QString());
}

void ClipboardStore::setStoredHistoryBytes(const std::optional<qint64> &bytes)
{
    assign(m_storedHistoryBytes, bytes, &ClipboardStore::storedHistoryBytesChanged);
}

void ClipboardStore::post(const QString &message, bool isError)
{
    assign(m_notice, std::optional<QString>(message), &ClipboardStore::noticeChanged);
    if (onNotice)
        onNotice(message, isError);
}

void ClipboardStore::save()
{
    // The clips are read when the write starts, and lent, not shared, until written.
    if (m_history)
        m_history->saveLater([this] { return lendItems(); });
}

void ClipboardStore::flushHistory()
{
    if (m_history) {
        m_history->save(m_items);
        m_history->flush();
    }
}

std::optional<QUuid> ClipboardStore::add(const ClipItem &item)
{
    Q_EMIT willChange();
    // Looked for without writing: while a sync pass or a save shares the history, the
    // first write copies every clip, and a search through mutable iterators made that
    // copy before the prepend made a second one (tens of ms each for 20,000 clips).
    const auto duplicate = std::find_if(m_items.cbegin(), m_items.cend(), [&item](const ClipItem &clip) {
        return clip.kind == item.kind && clip.fingerprint == item.fingerprint;
    });
    QUuid id = item.id;
    if (duplicate != m_items.cend()) {
        // Copied again: dated after the copy it renews (and everything else here),
        // whatever the clock says, so that the renewal wins on every computer.
        const QDateTime date = captureDate(*duplicate, Clock::now());
        const qsizetype at = duplicate - m_items.cbegin();
        ownItems();
        // Brought to the front within the list: moved, no clip copied, no new buffer.
        std::rotate(m_items.begin(), m_items.begin() + at, m_items.begin() + at + 1);
        ClipItem &existing = changeClip(0);
        existing.createdAt = date;
        id = existing.id;
        m_itemsChange.noteChanged(id);
    } else {
        ClipItem added = item;
        added.createdAt = captureDate(item, item.createdAt);
        added.prepare();
        ownItems(std::move(added));
        m_itemsChange.noteInserted(id);
    }
    // Strictly increasing, so that a capture is told from the one before it. The
    // expired ones go here too: with sync off, nothing else asks for them.
    dropExpiredCaptures();
    m_lastCapture = std::max(freshClock(), m_lastCapture + 1);
    m_captured.insert(id, m_lastCapture);
    trim();
    save();
    if (indexOf(id) < 0)
        return std::nullopt;
    return id;
}

QDateTime ClipboardStore::captureDate(const ClipItem &item, const QDateTime &now) const
{
    return SyncMerge::captureDate(m_items, lastDeletionOf ? lastDeletionOf(item) : QDateTime(), now);
}

void ClipboardStore::dropExpiredCaptures() const
{
    const qint64 now = freshClock();
    for (auto it = m_captured.begin(); it != m_captured.end();) {
        if (now - it.value() >= freshSeconds * 1000)
            it = m_captured.erase(it);
        else
            ++it;
    }
}

QHash<QUuid, qint64> ClipboardStore::freshCaptures() const
{
    dropExpiredCaptures();
    return m_captured;
}

QSet<QUuid> ClipboardStore::freshClips() const
{
    const QHash<QUuid, qint64> captures = freshCaptures();
    QSet<QUuid> fresh;
    for (auto it = captures.cbegin(); it != captures.cend(); ++it)
        fresh.insert(it.key());
    return fresh;
}

void ClipboardStore::noteShared(const QHash<QUuid, qint64> &captures)
{
    for (auto it = captures.cbegin(); it != captures.cend(); ++it) {
        if (const auto found = m_captured.constFind(it.key()); found != m_captured.cend() && *found == it.value())
            m_captured.erase(found);
    }
}

ClipboardStore::Limits ClipboardStore::limits() const
{
    Limits limits;
    // A limit that was not read from a stored value (see AppPreferences), or one held
    // since the start, removes nothing.
    limits.count = m_limitHeld ? std::nullopt : m_preferences.enforcedHistoryLimit();
    limits.retentionDays = m_preferences.historyRetentionDays();
    for (const ClipGroup &group : m_groups)
        limits.groups.insert(group.id);
    return limits;
}

qsizetype ClipboardStore::clipsOverLimit(qint64 limit) const
{
    Limits then = limits();
    then.count = limit;
    return clipsRemovedBy(then);
}

qsizetype ClipboardStore::clipsBeyondRetention(qint64 days) const
{
    Limits then = limits();
    then.retentionDays = days;
    return clipsRemovedBy(then);
}

qsizetype ClipboardStore::clipsRemovedBy(const Limits &then) const
{
    const std::vector<qsizetype> order = newestFirst(m_items);
    const Limits now = limits();
    const QDateTime at = Clock::now();
    const std::vector<bool> overNow = now.dropped(m_items, order, at);
    const std::vector<bool> overThen = then.dropped(m_items, order, at);
    return std::max<qsizetype>(0, std::count(overThen.begin(), overThen.end(), true)
                                      - std::count(overNow.begin(), overNow.end(), true));
}

void ClipboardStore::holdLimitAtStart()
{
    // The history is written only after the limits were applied, and a lower limit asks
    // before it applies; so clips over the limit at start come from the preferences or
    // the history being edited or restored meanwhile, and a hand-typed "historyLimit": 5
    // must not delete the rest of the history without a word.
    const std::optional<qint64> limit = m_preferences.enforcedHistoryLimit();
    if (!limit)
        return;
    m_limitHeld = true;
    if (clipsOverLimit(*limit) == 0) {
        m_limitHeld = false;
        return;
    }
    qCWarning(lcStore) << "the history limit" << *limit << "would remove" << clipsOverLimit(*limit)
                       << "clips read at start; held until the user answers";
}

qsizetype ClipboardStore::clipsHeldFromLimit() const
{
    const std::optional<qint64> limit = m_preferences.enforcedHistoryLimit();
    return m_limitHeld && limit ? clipsOverLimit(*limit) : 0;
}

void ClipboardStore::endLimitHold()
{
    if (!m_limitHeld)
        return;
    m_limitHeld = false;
    Q_EMIT limitHoldEnded();
}

void ClipboardStore::applyHeldLimit()
{
    if (!m_limitHeld)
        return;
    endLimitHold();
    trim();
    save();
}

void ClipboardStore::raiseHeldLimit()
{
    const std::optional<qint64> limit = m_preferences.enforcedHistoryLimit();
    if (!m_limitHeld || !limit)
        return;
    // Every clip the limit counts beyond itself is one more it has to allow.
    const qint64 raised = *limit + clipsOverLimit(*limit);
    endLimitHold();
    m_preferences.setHistoryLimit(raised);
}

void ClipboardStore::rememberDeparted(const ClipItem &clip)
{
    // Only a decision about a mark can be lost with the clip; see onMarksDeparted.
    const ClipMarks marks = ClipMarks::of(clip);
    if (marks.decided() && onMarksDeparted)
        onMarksDeparted(SyncMerge::contentKey(clip), marks);
}

void ClipboardStore::trim()
{
    const std::vector<qsizetype> order = newestFirst(m_items);
    const std::vector<bool> dropped = limits().dropped(m_items, order, Clock::now());
    bool anyDropped = false;
    bool inOrder = true;
    // `order` lists the positions newest first; `dropped` is by position.
    for (size_t i = 0; i < order.size(); ++i) {
        inOrder = inOrder && order[i] == qsizetype(i);
        if (dropped[i]) {
            anyDropped = true;
            m_itemsChange.noteRemoved(m_items.at(qsizetype(i)).id);
            rememberDeparted(m_items.at(qsizetype(i)));
        }
    }
    Q_EMIT willChange();
    if (!inOrder) {
        // Out of order (clips merged from elsewhere): put in order on a new list.
        QList<ClipItem> kept;
        kept.reserve(m_items.size());
        MemoryAdvice::mapFresh(kept.data(), size_t(kept.capacity()) * sizeof(ClipItem));
        // Moved out of a list of the store's own, copied out of a shared or lent one.
        const bool own = m_items.isDetached() && !isLent();
        for (qsizetype index : order) {
            if (!dropped[size_t(index)])
                kept.append(own ? std::move(m_items[index]) : m_items.at(index));
        }
        // Moved or copied, the clips are the ones readers may still read elsewhere.
        replaceItems(std::move(kept), m_holdsLentClips);
        noteEverythingChanged();
    } else if (anyDropped) {
        // In place: the clips that stay are moved, none copied.
        qsizetype position = 0;
        removeClips([&dropped, &position](const ClipItem &) { return dropped[size_t(position++)]; });
    }
    publishItems();
}

void ClipboardStore::ownItems(std::optional<ClipItem> front)
{
    // A clip put in the room before the first moves none of the others and writes none
    // that a reader was lent, so it goes there also while the history is lent.
    if (m_items.isDetached() && (front ? ClipListRoom::before(m_items) > 0 : !isLent())) {
        if (front)
            m_items.prepend(std::move(*front));
        return;
    }
    takeIntoNewList(std::move(front));
}

void ClipboardStore::takeIntoNewList(std::optional<ClipItem> front)
{
    QList<ClipItem> own =
        ClipListRoom::emptyWithRoom(ClipListRoom::forCount(m_items.size()), (front ? 1 : 0) + m_items.size());
    if (front)
        own.append(std::move(*front));
    // Moved as the bytes they are, the old records are neither written nor destroyed, so
    // a reader lent them reads them on, and no clip's text is counted again. Copied
    // instead, every clip's text and search form counted one more holder, a write to a
    // page that the web engine's fork had left write-protected: 30-60 ms for 20,000
    // clips. A list another holder shares is copied, each clip counted once more.
    const bool lent = readersShareClips();
    const bool moved = ClipListRoom::moveAfter(m_items, own);
    // Whether the clips of the new list are read through a lent list that counts no
    // holder of their texts: then they are changed and freed only through changeClip()
    // and removeClips(), which keep them for those readers.
    replaceItems(std::move(own), moved ? lent : m_holdsLentClips && !m_lent.expired());
}

void ClipboardStore::replaceItems(QList<ClipItem> &&items, bool holdsLentClips)
{
    const bool shared = readersShareClips();
    QList<ClipItem> replaced = std::exchange(m_items, std::move(items));
    if (shared) {
        if (const std::shared_ptr<Lent> lent = m_lent.lock())
            lent->kept.append(std::move(replaced));
    }
    m_itemsLent = false; // the new list is lent to no one
    m_holdsLentClips = holdsLentClips && !m_lent.expired();
}

bool ClipboardStore::readersShareClips() const
{
    return (m_itemsLent || m_holdsLentClips) && !m_lent.expired();
}

void ClipboardStore::keepForReaders(const ClipItem &clip)
{
    if (!m_holdsLentClips)
        return;
    if (const std::shared_ptr<Lent> lent = m_lent.lock())
        lent->clips.append(clip);
    else
        m_holdsLentClips = false;
}

ClipItem &ClipboardStore::changeClip(qsizetype index)
{
    ownItems();
    keepForReaders(m_items.at(index));
    return m_items[index];
}

ClipboardStore::Lent::~Lent()
{
    for (QList<ClipItem> &list : kept)
        MemoryAdvice::releaseList(list);
}

LentClips ClipboardStore::lendItems()
{
    // One keeper for every lease that overlaps another: what the lists lent meanwhile
    // shared is freed together once the last reader is done.
    std::shared_ptr<Lent> lent = m_lent.lock();
    if (!lent) {
        lent = std::make_shared<Lent>();
        m_lent = lent;
        m_holdsLentClips = false;
    }
    m_itemsLent = true;
    // A list over the clips as they lie, owning none of them: copying it copies no clip,
    // and letting it go frees none.
    return {QList<ClipItem>(QArrayDataPointer<ClipItem>::fromRawData(m_items.constData(), m_items.size())),
            std::move(lent)};
}

qsizetype ClipboardStore::indexOf(const QUuid &id) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items[i].id == id)
            return i;
    }
    return -1;
}

void ClipboardStore::deleteItem(const ClipItem &item)
{
    const QUuid id = item.id;
    const qsizetype index = indexOf(id);
    const ClipItem removed = index >= 0 ? m_items.at(index) : item;
    // The selection goes first, so that whoever follows the clips never sees it naming
    // a clip that is gone.
    if (m_selectedID == id)
        setSelectedID(std::nullopt);
    Q_EMIT willChange();
    if (index >= 0 && removeClips([&id](const ClipItem &clip) { return clip.id == id; }) > 0)
        m_itemsChange.noteRemoved(id);
    publishItems();
    // Reported even for an unknown id: another computer may still have that clip.
    if (onItemsRemoved)
        onItemsRemoved({removed});
    save();
}

void ClipboardStore::toggleFavorite(const ClipItem &item)
{
    const qsizetype index = indexOf(item.id);
    if (index < 0)
        return;
    Q_EMIT willChange();
    ClipItem &clip = changeClip(index);
    ClipMarks::setFavorite(clip, !isFavorite(clip), Clock::now());
    m_itemsChange.noteChanged(item.id);
    trim();
    save();
}

void ClipboardStore::togglePin(const ClipItem &item)
{
    const qsizetype index = indexOf(item.id);
    if (index < 0)
        return;
    if (!m_items.at(index).pinned) {
        const auto pinnedCount = std::count_if(m_items.cbegin(), m_items.cend(), [](const ClipItem &c) { return c.pinned; });
        if (pinnedCount >= maximumPinnedCount) {
            post(Localization::text("最多固定 20 条记录"), true);
            return;
        }
        if (pinnedBytes(m_items) + item.bytes() > maximumPinnedBytes) {
            post(Localization::text("固定记录总大小不能超过 30 MB"), true);
            return;
        }
    }
    Q_EMIT willChange();
    ClipItem &clip = changeClip(index);
    ClipMarks::setPinned(clip, !clip.pinned, Clock::now());
    m_itemsChange.noteChanged(item.id);
    trim();
    save();
}

void ClipboardStore::clear(bool includePinned)
{
    QList<ClipItem> removed;
    QList<ClipItem> kept;
    for (const ClipItem &clip : std::as_const(m_items)) {
        if (includePinned || !isProtected(clip))
            removed.append(clip);
        else
            kept.append(clip);
    }
    setSelectedID(std::nullopt);
    setItems(std::move(kept));
    if (onItemsRemoved)
        onItemsRemoved(removed);
    save();
}

void ClipboardStore::move(const ClipItem &item, const std::optional<ClipGroup> &group)
{
    const qsizetype index = indexOf(item.id);
    if (index < 0)
        return;
    Q_EMIT willChange();
    ClipMarks::setGroup(changeClip(index), group ? std::optional<QUuid>(group->id) : std::nullopt, Clock::now());
    m_itemsChange.noteChanged(item.id);
    trim();
    save();
    if (group)
        post(Localization::format("已移到分组「%@」", group->name), false);
}

std::optional<ClipGroup> ClipboardStore::group(const ClipItem &item) const
{
    if (!item.groupID())
        return std::nullopt;
    for (const ClipGroup &group : m_groups) {
        if (group.id == *item.groupID())
            return group;
    }
    return std::nullopt;
}

int ClipboardStore::count(const ClipGroup &group) const
{
    return int(std::count_if(m_items.cbegin(), m_items.cend(),
                             [&group](const ClipItem &clip) { return clip.groupID() == group.id; }));
}

void ClipboardStore::saveGroup(const ClipGroup &group)
{
    QList<ClipGroup> groups = m_groups;
    const auto existing = std::find_if(groups.begin(), groups.end(), [&group](const ClipGroup &g) { return g.id == group.id; });
    if (existing != groups.end())
        *existing = group;
    else
        groups.append(group);
    assign(m_groups, groups, &ClipboardStore::groupsChanged);
    persistGroups();
}

void ClipboardStore::deleteGroup(const ClipGroup &group)
{
    QList<ClipGroup> groups = m_groups;
    groups.removeIf([&group](const ClipGroup &g) { return g.id == group.id; });
    assign(m_groups, groups, &ClipboardStore::groupsChanged);
    Q_EMIT willChange();
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).groupID() == group.id) {
            ClipMarks::setGroup(changeClip(i), std::nullopt, Clock::now());
            m_itemsChange.noteChanged(m_items.at(i).id);
        }
    }
    Q_EMIT groupDeleted(group.id);
    trim();
    save();
    persistGroups();
}

void ClipboardStore::persistGroups()
{
    UserDefaults &defaults = m_preferences.defaults();
    const QByteArray encoded = ClipGroup::encodeList(m_groups);
    if (encoded.isEmpty())
        defaults.remove(groupsKey);
    else
        defaults.setData(groupsKey, encoded);
}

int ClipboardStore::applySynced(const QList<ClipItem> &incoming, const Tombstones &tombstones)
{
    return adoptSynced(SyncedHistory::make(m_items, incoming, tombstones, limits(), Clock::now(), freshClips()))
        .value_or(0);
}

std::optional<int> ClipboardStore::adoptSynced(SyncedHistory &&merged)
{
    // Made from another history than the one here now: the caller merges again. A lent
    // history (lendItems) is known by where its clips lie, which tells whether it is
    // the one here: its clips may be gone by now, so it is never compared clip by clip.
    const bool lent = !merged.basis.isEmpty() && merged.basis.capacity() == 0;
    if (!merged.basis.isSharedWith(m_items) && (lent || merged.basis != m_items))
        return std::nullopt;
    for (const ClipItem &clip : std::as_const(merged.departed))
        rememberDeparted(clip);
    // Nothing written when nothing changed.
    if (!merged.changed)
        return 0;
    // What the pass changed, clip by clip, so that the views follow it row by row: found
    // where the history was made (on the pool for a pass).
    ItemsChange change = std::move(merged.change);
    if (change.isEmpty())
        change = ClipListChange::between(m_items, merged.items);
    if (m_selectedID && change.removed.contains(*m_selectedID))
        setSelectedID(std::nullopt);
    // The history as it was is freed on the pool, and nothing that reads the new one
    // whole starts there before that has run (afterReplacedFreed): freed beside such
    // work it was held at the same time as that work's memory, and the two fought over
    // the counts of the text they share (40 ms to free 20,000 clips instead of 5).
    merged.basis = {};
    QList<ClipItem> replaced = m_items;
    ++m_replacedBeingFreed;
    setItems(std::move(merged.items), Preparation::onPool, std::move(change));
    freeReplaced(std::move(replaced));
    releaseOnPool(std::exchange(merged.departed, {}));
    save();
    return merged.added;
}

void ClipboardStore::freeReplaced(QList<ClipItem> replaced)
{
    auto held = std::make_shared<QList<ClipItem>>(std::move(replaced));
    whenFinished(this, runOnPool<void>([held] { MemoryAdvice::releaseList(*held); }), [this] {
        if (--m_replacedBeingFreed > 0)
            return;
        const auto waiting = std::exchange(m_afterFreed, {});
        for (const auto &[context, work] : waiting) {
            if (context)
                work();
        }
    });
}

void ClipboardStore::afterReplacedFreed(QObject *context, std::function<void()> work)
{
    if (m_replacedBeingFreed == 0) {
        work();
        return;
    }
    m_afterFreed.append({QPointer<QObject>(context), std::move(work)});
}

int ClipboardStore::removeSynced(const QSet<QUuid> &ids)
{
    const auto gone = [&ids](const ClipItem &clip) { return ids.contains(clip.id); };
    if (std::none_of(m_items.cbegin(), m_items.cend(), gone))
        return 0;
    if (m_selectedID && ids.contains(*m_selectedID))
        setSelectedID(std::nullopt);
    Q_EMIT willChange();
    for (const ClipItem &clip : std::as_const(m_items)) {
        if (gone(clip))
            m_itemsChange.noteRemoved(clip.id);
    }
    const qsizetype removed = removeClips(gone);
    publishItems();
    save();
    return int(removed);
}

std::pair<std::vector<qsizetype>, std::vector<qsizetype>>
ClipboardStore::positionsInDisplayOrder(const std::function<bool(const ClipItem &)> &accept, qsizetype limit) const
{
    return positionsInDisplayOrder(m_items, accept, limit);
}

std::pair<std::vector<qsizetype>, std::vector<qsizetype>>
ClipboardStore::positionsInDisplayOrder(const QList<ClipItem> &items, const std::function<bool(const ClipItem &)> &accept,
                                        qsizetype limit)
{
    std::vector<qsizetype> pinned;
    std::vector<qsizetype> others;
    others.reserve(size_t(items.size()));
    for (qsizetype index : newestFirst(items)) {
        const ClipItem &clip = items[index];
        // Every pinned clip may still come first; the others only until the limit.
        if (!clip.pinned && limit >= 0 && qsizetype(others.size()) >= limit)
            continue;
        if (accept(clip))
            (clip.pinned ? pinned : others).push_back(index);
    }
    if (limit >= 0 && qsizetype(pinned.size() + others.size()) > limit)
        others.resize(size_t(std::max<qsizetype>(0, limit - qsizetype(pinned.size()))));
    if (limit >= 0 && qsizetype(pinned.size()) > limit)
        pinned.resize(size_t(limit));
    return {std::move(pinned), std::move(others)};
}

QList<int> ClipboardStore::displayOrder() const
{
    return displayOrder(m_items);
}

QList<int> ClipboardStore::displayOrder(const QList<ClipItem> &items)
{
    const auto [pinned, others] = positionsInDisplayOrder(items, [](const ClipItem &) { return true; }, -1);
    QList<int> order;
    order.reserve(items.size());
    for (const std::vector<qsizetype> *part : {&pinned, &others}) {
        for (qsizetype index : *part)
            order.append(int(index));
    }
    return order;
}

QList<ClipItem> ClipboardStore::inDisplayOrder(const std::function<bool(const ClipItem &)> &accept, qsizetype limit) const
{
    // Positions first, clips last: each clip shown is copied once, and a result that is
    // the whole history in its own order is the history itself, shared.
    const auto [pinned, others] = positionsInDisplayOrder(accept, limit);
    const qsizetype count = qsizetype(pinned.size() + others.size());
    if (count == m_items.size() && pinned.empty()) {
        bool inOrder = true;
        for (qsizetype i = 0; i < count && inOrder; ++i)
            inOrder = others[size_t(i)] == i;
        if (inOrder)
            return m_items;
    }
    QList<ClipItem> shown;
    shown.reserve(count);
    for (const std::vector<qsizetype> *part : {&pinned, &others}) {
        for (qsizetype index : *part)
            shown.append(m_items[index]);
    }
    return shown;
}

QList<ClipItem> ClipboardStore::visibleItems() const
{
    return visibleItems(m_search);
}

QList<ClipItem> ClipboardStore::visibleItems(const QString &query) const
{
    const QString needle = ClipSearch::prepared(query);
    return inDisplayOrder([&needle](const ClipItem &clip) { return ClipSearch::matches(clip, needle); });
}

std::optional<ClipItem> ClipboardStore::selected() const
{
    if (!m_selectedID)
        return std::nullopt;
    const qsizetype index = indexOf(*m_selectedID);
    return index < 0 ? std::nullopt : std::optional<ClipItem>(m_items[index]);
}
