#include "historysync/ICloudSyncService.h"

#include "settings/Localization.h"
#include "store/AppPreferences.h"
#include "store/ClipboardStore.h"
#include "support/AppPaths.h"
#include "support/BackgroundWork.h"
#include "support/Clock.h"
#include "support/PathText.h"
#include "support/SecureFile.h"
#include "support/UuidText.h"
#include "sync/SyncMerge.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>
#include <QThread>

#include <algorithm>

#include <chrono>
#include <utility>

Q_LOGGING_CATEGORY(lcSync, "app.vastel.clipboard.sync")

namespace {

// A content's departed marks joined with the marks `marks` gives it.
void joinDeparted(SyncMerge::Departed &departed, const QString &content, const ClipMarks &marks)
{
    const auto found = departed.constFind(content);
    departed.insert(content, found == departed.cend() ? marks : ClipMarks::joined(*found, marks));
}

int configuredInterval()
{
    bool ok = false;
    const int asked = qEnvironmentVariableIntValue(ICloudSyncService::intervalVariable, &ok);
    return ok && asked >= 50 ? asked : ICloudSyncService::defaultIntervalMs;
}

QString defaultTombstonePath()
{
    const QString folder = AppPaths::dataDirectory();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("deletions.json"));
}

QString folderMessage(const SyncFolder::Location &location)
{
    if (location.problem == SyncFolder::Location::Problem::notChosen)
        return Localization::text("尚未选择同步文件夹。请选择一个由同步工具（如 Nextcloud、Syncthing）在各台电脑间同步的文件夹。");
    return Localization::format("找不到同步文件夹 %@。请确认它存在（网络共享已挂载），或另选一个文件夹。",
                                PathText::shown(location.folder));
}

} // namespace

ICloudSyncService::ICloudSyncService(AppPreferences &preferences, SyncFolder &folder, const QString &tombstonePath,
                                     QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_folder(folder)
    , m_tombstonePath(tombstonePath.isEmpty() ? defaultTombstonePath() : tombstonePath)
{
    m_timer.setInterval(configuredInterval());
    connect(&m_timer, &QTimer::timeout, this, &ICloudSyncService::syncNow);
    m_files.setMaxThreadCount(1);
}

ICloudSyncService::~ICloudSyncService()
{
    // The last deletion recorded must reach the disk before the program ends.
    waitForFiles();
}

void ICloudSyncService::waitForFiles()
{
    m_files.waitForDone();
}

std::function<void()> ICloudSyncService::filesLanded() const
{
    return [progress = m_fileProgress] {
        std::unique_lock lock(progress->mutex);
        const quint64 asked = progress->asked;
        progress->ended.wait(lock, [&] { return progress->done >= asked; });
    };
}

void ICloudSyncService::startFileTask(std::function<void()> task)
{
    {
        const std::lock_guard lock(m_fileProgress->mutex);
        ++m_fileProgress->asked;
    }
    m_files.start([progress = m_fileProgress, task = std::move(task)] {
        task();
        const std::lock_guard lock(progress->mutex);
        ++progress->done;
        progress->ended.notify_all();
    });
}

void ICloudSyncService::start(ClipboardStore &store)
{
    if (m_started)
        return;
    m_started = true;
    m_store = &store;
    connect(&store, &ClipboardStore::itemsChanged, this, [this] { ++m_itemsVersion; });
    // The preferences hold their new values once their signals have been delivered.
    connect(&m_preferences, &AppPreferences::iCloudSyncChanged, this,
            [this](bool on) {
                // Turning sync on is no choice of folder: over a share that is not mounted
                // the pass says the folder is missing instead of filling the mount point.
                setEnabled(on);
            },
            Qt::QueuedConnection);
    connect(&m_preferences, &AppPreferences::syncFolderChanged, this, &ICloudSyncService::folderChanged,
            Qt::QueuedConnection);
    auto loading = std::make_shared<Loaded>();
    m_loading = loading;
    startFileTask([this, loading, tombstonePath = m_tombstonePath, departedPath = departedPath(), now = m_folder.now()] {
        load(*loading, tombstonePath, departedPath, now, &m_preserveTombstoneFile, &m_preserveDepartedFile);
        // The service waits for its file tasks before it goes: it is there to be told.
        QMetaObject::invokeMethod(
            this,
            [this] {
                takeLoaded();
                setEnabled(m_preferences.iCloudSync());
            },
            Qt::QueuedConnection);
    });
}

void ICloudSyncService::takeLoaded()
{
    const std::shared_ptr<Loaded> loaded = std::exchange(m_loading, nullptr);
    if (!loaded)
        return;
    {
        std::unique_lock lock(loaded->mutex);
        loaded->landed.wait(lock, [&loaded] { return loaded->done; });
    }
    // What was recorded while the files were read joins what they held.
    Tombstones all = loaded->tombstones;
    all.unite(m_tombstones);
    m_tombstones = std::move(all);
    SyncMerge::Departed departed = loaded->departed;
    for (auto it = m_departed.cbegin(); it != m_departed.cend(); ++it)
        joinDeparted(departed, it.key(), *it);
    m_departed = std::move(departed);
    m_computer = loaded->computer;
}

const Tombstones &ICloudSyncService::tombstones()
{
    takeLoaded();
    return m_tombstones;
}

SyncMerge::Departed ICloudSyncService::departed()
{
    takeLoaded();
    return m_departed;
}

QUuid ICloudSyncService::computer()
{
    takeLoaded();
    return m_computer;
}

void ICloudSyncService::setEnabled(bool on)
{
    m_timer.stop();
    if (!on)
        return;
    m_timer.start();
    // Turning the switch on always reads the shared file, whatever was seen before.
    m_baseline.reset();
    request(true);
}

void ICloudSyncService::syncNow()
{
    request(false);
}

void ICloudSyncService::folderChanged()
{
    // The pass running for the old folder no longer counts.
    ++m_generation;
    m_baseline.reset();
    m_mayCreateFolder = true;
    setSyncing(false);
    if (m_preferences.iCloudSync())
        request(true);
}

void ICloudSyncService::request(bool takeAsEnabled)
{
    // Before start()'s files are in, the pass that their landing starts is the first.
    if (m_syncing || !m_store || m_loading)
        return;
    if (!takeAsEnabled && !m_preferences.iCloudSync())
        return;
    const SyncFolder::Location location = m_folder.locate();
    if (location.problem != SyncFolder::Location::Problem::none) {
        qCWarning(lcSync) << "no sync folder:" << (location.problem == SyncFolder::Location::Problem::notChosen
                                                       ? "none chosen"
                                                       : "the chosen one does not exist");
        setStatus(SyncStatus::failed(folderMessage(location)));
        return;
    }
    setSyncing(true);
    // A failure stays shown until a pass ends otherwise: the banner and the settings do
    // not blink to another state at every pass while it lasts.
    if (m_status.kind() != SyncStatus::Case::failed)
        setStatus(SyncStatus::syncing());

    SyncPass::Input input;
    // Lent, not shared: a copy made meanwhile goes before the clips the pass reads
    // instead of copying them all (ClipboardStore::lendItems).
    LentClips loan = m_store->lendItems();
    input.local = std::move(loan.items);
    input.departed = m_departed;
    input.limits = m_store->limits();
    // The copies made here lately that no pass has carried yet.
    const QHash<QUuid, qint64> captures = m_store->freshCaptures();
    for (auto it = captures.cbegin(); it != captures.cend(); ++it)
        input.fresh.insert(it.key());
    input.tombstones = m_tombstones;
    m_recordedDuringPass = {};
    input.file = location.file;
    input.now = m_folder.now();
    input.createFolder = m_mayCreateFolder;
    input.computer = m_computer;
    if (m_baseline && m_baseline->items == m_itemsVersion && m_baseline->tombstones == m_tombstonesVersion)
        input.unchangedSince = m_baseline->stamp;
    input.afterFirstRead = afterFirstRead ? afterFirstRead : testHold();

    const quint64 generation = m_generation;
    const quint64 itemsAtStart = m_itemsVersion;
    const quint64 tombstonesAtStart = m_tombstonesVersion;
    const SyncMerge::Departed departed = input.departed;
    // If the service goes first, the result is dropped with it; the pass itself touches
    // only its input.
    // Handed back by pointer, so that the history the pass made is moved into the store,
    // not copied and kept in the future beside it (the store's next change would then
    // copy the whole history on the main thread).
    using Result = std::shared_ptr<SyncPass::Outcome>;
    inBackground<Result>(
        this,
        [input, lease = std::move(loan.lease)]() mutable {
            // Taken out of the task, so that the history it shares is let go when the pass
            // ends, not whenever the pool deletes the task: the adoption frees the history
            // it replaces on its own schedule (ClipboardStore::afterReplacedFreed).
            auto outcome = std::make_shared<SyncPass::Outcome>(SyncPass::run(std::exchange(input, {})));
            // The lent clips are read no more; the history the pass made names them only
            // by where they lay.
            lease.reset();
            return outcome;
        },
        [this, generation, itemsAtStart, tombstonesAtStart, departed, captures](const Result &outcome) {
            SyncPass::Outcome none; // a pass that ended without a result fails
            finish(generation, itemsAtStart, tombstonesAtStart, departed, captures, outcome ? *outcome : none);
        });
}

void ICloudSyncService::finish(quint64 generation, quint64 itemsAtStart, quint64 tombstonesAtStart,
                               const SyncMerge::Departed &departed, const QHash<QUuid, qint64> &captures,
                               SyncPass::Outcome &outcome)
{
    if (generation != m_generation) {
        qCInfo(lcSync) << "a pass for the previous sync folder ended; not applied";
        Q_EMIT passEnded();
        return;
    }
    const QDateTime now = m_folder.now();
    switch (outcome.kind) {
    case SyncPass::Outcome::Kind::failed:
        m_baseline.reset();
        setStatus(SyncStatus::failed(
            Localization::format("同步失败：%@", outcome.error ? outcome.error->localizedDescription() : QString())));
        break;
    case SyncPass::Outcome::Kind::unchanged:
        setLastSync(now);
        setStatus(SyncStatus::done(0));
        break;
    case SyncPass::Outcome::Kind::merged: {
        // Deletions recorded while the pass ran are not in its result: the current
        // tombstones decide, so that such a clip does not come back and no such
        // tombstone is lost.
        const bool changedMeanwhile = m_itemsVersion != itemsAtStart || m_tombstonesVersion != tombstonesAtStart;
        // The pass united the tombstones it started from. When it changed them, the
        // deletions recorded since join its result: those alone, since uniting or even
        // comparing a hundred thousand marks here would hold the main thread. When it did
        // not, the current tombstones are its result with those deletions already. The
        // few marks past the count limit this may leave go at the next save and pass.
        const bool tombstonesChanged = outcome.tombstonesChanged;
        Tombstones current = tombstonesChanged ? std::move(outcome.tombstones) : m_tombstones;
        if (tombstonesChanged)
            current.unite(m_recordedDuringPass);
        else
            releaseOnPool(std::move(outcome.tombstones)); // the pass's own copy: freeing it is no work for here
        m_recordedDuringPass = {};
        int added = 0;
        ClipboardStore *store = m_store;
        // The shared file holds the copies the pass started with (dated after what
        // arrived where need be): they are dated so no more, also when the file forgets
        // them later. Told first, so that taking the pass's history in again below dates
        // only the copies made during the pass.
        if (store)
            store->noteShared(captures);
        // Made on the pool from the history as it was when the pass started: taken as it
        // is while nothing changed here since (the common case); otherwise merged again
        // with the history as it is now, also on the pool (mergeAgain).
        std::optional<int> adopted;
        if (store && outcome.local && !changedMeanwhile) {
            adopted = store->adoptSynced(std::move(*outcome.local));
            if (adopted)
                added = *adopted;
        }
        const bool mergingAgain = store && !adopted;
        // The shared file holds those decisions now (unless one was decided again since).
        bool departedTaken = false;
        for (auto it = departed.cbegin(); it != departed.cend(); ++it) {
            if (const auto found = m_departed.constFind(it.key()); found != m_departed.cend() && *found == *it) {
                m_departed.erase(found);
                departedTaken = true;
            }
        }
        if (departedTaken)
            saveDeparted();
        if (tombstonesChanged) {
            releaseOnPool(std::exchange(m_tombstones, std::move(current)));
            saveTombstones();
        }
        // The folder "Vastel" is there now: should it go, the sync folder has gone with it.
        m_mayCreateFolder = false;
        if (changedMeanwhile || mergingAgain)
            m_baseline.reset(); // what changed meanwhile is not in the shared file yet
        else
            m_baseline = Baseline{m_itemsVersion, m_tombstonesVersion, outcome.stamp};
        if (mergingAgain) {
            // The history the pass made stands for the merge: it holds every merged clip
            // but those this computer's limits dropped, which the shared file keeps and
            // the next pass offers again. The pass ends once it is taken.
            QList<ClipItem> made = outcome.local ? std::move(outcome.local->items) : std::move(outcome.merged);
            // The history the pass started from is held by nothing else now: freed on the pool.
            if (outcome.local)
                releaseOnPool(std::exchange(*outcome.local, {}));
            outcome.local.reset();
            mergeAgain(generation, std::move(made), 1, {now, outcome.attempts});
            return;
        }
        endMerged({now, outcome.attempts}, added);
        return;
    }
    }
    setSyncing(false);
    Q_EMIT passEnded();
}

void ICloudSyncService::mergeAgain(quint64 generation, QList<ClipItem> history, int attempt, const Merged &pass)
{
    ClipboardStore *store = m_store;
    if (!store) {
        endMerged(pass, 0);
        return;
    }
    if (attempt > maximumMergesAgain) {
        // The user kept changing the history faster than it could be merged on the pool:
        // merged here, so that the pass ends all the same.
        QSet<QUuid> deletedElsewhere;
        // Read where the store holds them: a copy still alive while the clips are removed
        // below would make that removal copy the whole history.
        for (const ClipItem &clip : store->heldItems()) {
            if (m_tombstones.covers(clip))
                deletedElsewhere.insert(clip.id);
        }
        if (const int removed = store->removeSynced(deletedElsewhere))
            qCInfo(lcSync) << "removed" << removed << "clips deleted on another computer";
        const int added = store->applySynced(history, m_tombstones);
        releaseOnPool(std::move(history));
        endMerged(pass, added);
        return;
    }
    // The same as ClipboardStore::applySynced, from what the store holds now; the clips
    // the tombstones cover leave with the merge.
    const quint64 itemsAtStart = m_itemsVersion;
    using Result = std::shared_ptr<SyncedHistory>;
    LentClips loan = store->lendItems();
    inBackground<Result>(
        this,
        [local = std::move(loan.items), lease = std::move(loan.lease), history = std::move(history),
         tombstones = m_tombstones, limits = store->limits(), now = Clock::now(), fresh = store->freshClips(),
         hold = whileMergingAgain]() mutable {
            if (hold)
                hold();
            auto made = std::make_shared<SyncedHistory>(SyncedHistory::make(
                std::exchange(local, {}), std::exchange(history, {}), std::exchange(tombstones, {}), limits, now, fresh));
            lease.reset();
            return made;
        },
        [this, generation, itemsAtStart, attempt, pass](const Result &made) {
            if (generation != m_generation) {
                qCInfo(lcSync) << "a pass for the previous sync folder ended; not applied";
                Q_EMIT passEnded();
                return;
            }
            if (!made) {
                // Nothing came back: the next pass reads the shared file again.
                endMerged(pass, 0);
                return;
            }
            if (m_store && m_itemsVersion == itemsAtStart) {
                if (const std::optional<int> adopted = m_store->adoptSynced(std::move(*made))) {
                    endMerged(pass, *adopted);
                    return;
                }
            }
            // Changed again meanwhile: what was just made holds the pass's clips joined
            // with the history as it was, and is merged with the history as it is now.
            QList<ClipItem> again = std::exchange(made->items, {});
            releaseOnPool(std::move(*made));
            mergeAgain(generation, std::move(again), attempt + 1, pass);
        });
}

void ICloudSyncService::endMerged(const Merged &pass, int added)
{
    qCInfo(lcSync) << "pass merged; added" << added << "after" << pass.attempts << "read(s)";
    setLastSync(pass.endedAt);
    setStatus(SyncStatus::done(added));
    setSyncing(false);
    Q_EMIT passEnded();
}

void ICloudSyncService::recordDeletions(const QList<ClipItem> &removed)
{
    const QDateTime now = m_folder.now();
    for (const ClipItem &clip : removed) {
        const std::optional<Deletion> earlier = m_tombstones.value(clip.id);
        QDateTime at = ClipMarks::after(clip.createdAt, now);
        if (earlier && earlier->at >= at)
            at = earlier->at.addMSecs(1);
        // A copy dated beyond the horizon (no clock's) gets no mark beyond it: such a
        // mark would be clamped on arrival anyway, and here it would date every later
        // capture of the content out of range.
        at = std::min(at, ClipMarks::horizon(now));
        const Deletion deletion{clip.id, at, SyncMerge::contentKey(clip), {}};
        m_tombstones.add(deletion);
        if (m_syncing)
            m_recordedDuringPass.add(deletion);
    }
    ++m_tombstonesVersion;
    saveTombstones();
}

void ICloudSyncService::recordDeparted(const QString &content, const ClipMarks &marks)
{
    joinDeparted(m_departed, content, marks);
    // Not a change of the history: the next pass need not read the shared file for it
    // alone, but it must not be skipped either.
    ++m_tombstonesVersion;
    saveDeparted();
}

namespace {

// One of the service's own list files (tombstones, departed marks), read entry by entry:
// what can be read is kept, and a file not read whole is to be kept aside before it is
// next written (`preserve`). None when there is nothing to take.
template <typename T>
std::optional<QList<T>> readListFile(const QString &path, const char *what, bool *preserve)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return std::nullopt;
    QByteArray bytes;
    QString error;
    if (!SecureFile::readRegularFile(path, HistoryStorage::readLimit - 1, &bytes, &error)) {
        qCWarning(lcSync) << what << "not read:" << error;
        *preserve = true;
        return std::nullopt;
    }
    JsonListDecoding<T> decoded = T::decodeList(bytes);
    if (decoded.lossy()) {
        qCWarning(lcSync) << what << "partly unreadable:" << decoded.error << "skipped" << decoded.skipped << "defaulted"
                          << decoded.defaulted << decoded.defaultedNote;
        *preserve = true;
        if (!decoded.readable)
            return std::nullopt;
    }
    return std::move(decoded.items);
}

// Writes such a file, unless what could not be read of it cannot be kept aside first.
void writeListFile(const QString &path, const QByteArray &bytes, const char *what, bool *preserve)
{
    if (path.isEmpty())
        return;
    if (*preserve) {
        const QString copy = SecureFile::preserveCorrupt(path);
        if (!copy.isEmpty() || !QFileInfo::exists(path))
            *preserve = false;
        else
            return; // never overwrite what could not be kept aside
    }
    QString error;
    if (!SecureFile::writeAtomically(path, bytes, &error))
        qCWarning(lcSync) << what << "not written:" << error;
}

} // namespace

void ICloudSyncService::load(Loaded &loaded, const QString &tombstonePath, const QString &departedPath,
                             const QDateTime &now, bool *preserveTombstones, bool *preserveDeparted)
{
    // Dead entries stay until the next save or merge drops them.
    // Marks an earlier version took in from beyond the clock are dated now, as arriving.
    if (const auto deletions = readListFile<Deletion>(tombstonePath, "tombstone file", preserveTombstones))
        loaded.tombstones = Tombstones::fromDeletions(*deletions).clamped(now);
    if (const auto marks = readListFile<DepartedMark>(departedPath, "departed marks", preserveDeparted)) {
        for (const DepartedMark &mark : *marks)
            loaded.departed.insert(mark.content, mark.marks);
    }
    if (!tombstonePath.isEmpty()) {
        // Made once: written (and synced to the disk) here, off the main thread.
        const QString path = QFileInfo(tombstonePath).dir().filePath(QStringLiteral("computer-id"));
        QByteArray bytes;
        QString error;
        std::optional<QUuid> id;
        if (QFileInfo::exists(path) && SecureFile::readRegularFile(path, 64, &bytes, &error))
            id = UuidText::parse(QString::fromLatin1(bytes.trimmed()));
        if (!id) {
            id = QUuid::createUuid();
            if (!SecureFile::writeAtomically(path, UuidText::toString(*id).toLatin1(), &error))
                qCWarning(lcSync) << "computer id not written:" << error; // this run states it all the same
        }
        loaded.computer = *id;
    }
    const std::lock_guard lock(loaded.mutex);
    loaded.done = true;
    loaded.landed.notify_all();
}

void ICloudSyncService::saveTombstones()
{
    const quint64 save = ++*m_tombstoneSave;
    // A save asked for before start()'s files were taken in writes what the file held
    // too (it runs after their reading: the file thread keeps order).
    startFileTask([latest = m_tombstoneSave, save, tombstones = m_tombstones, loading = m_loading,
                   now = m_folder.now(), path = m_tombstonePath, preserve = &m_preserveTombstoneFile] {
        if (latest->load() != save)
            return; // a later save writes a newer state
        Tombstones written = loading ? loading->tombstones : tombstones;
        if (loading)
            written.unite(tombstones);
        writeListFile(path, Deletion::encodeList(written.live(now).toDeletions()), "tombstone file", preserve);
    });
}

QString ICloudSyncService::departedPath() const
{
    return m_tombstonePath.isEmpty() ? QString()
                                     : QFileInfo(m_tombstonePath).dir().filePath(QStringLiteral("departed.json"));
}

void ICloudSyncService::saveDeparted()
{
    const quint64 save = ++*m_departedSave;
    // As for the tombstones: a save asked for before the file was taken in keeps what it held.
    startFileTask([latest = m_departedSave, save, recorded = m_departed, loading = m_loading, now = m_folder.now(),
                   path = departedPath(), preserve = &m_preserveDepartedFile] {
        if (latest->load() != save)
            return;
        SyncMerge::Departed all = loading ? loading->departed : recorded;
        for (auto it = recorded.cbegin(); loading && it != recorded.cend(); ++it)
            joinDeparted(all, it.key(), *it);
        QList<DepartedMark> marks;
        for (auto it = all.cbegin(); it != all.cend(); ++it) {
            if (Tombstones::isLive(it->latest(), now))
                marks.append(DepartedMark{it.key(), *it});
        }
        std::sort(marks.begin(), marks.end(),
                  [](const DepartedMark &a, const DepartedMark &b) { return a.content < b.content; });
        writeListFile(path, DepartedMark::encodeList(marks), "departed marks", preserve);
    });
}

void ICloudSyncService::setStatus(const SyncStatus &status)
{
    if (status == m_status)
        return;
    Q_EMIT willChange();
    m_status = status;
    Q_EMIT statusChanged();
    if (status.kind() == SyncStatus::Case::failed)
        qCWarning(lcSync).noquote() << "sync failed:" << status.message();
}

void ICloudSyncService::setLastSync(const QDateTime &date)
{
    Q_EMIT willChange();
    m_lastSync = date;
    Q_EMIT lastSyncChanged();
}

void ICloudSyncService::setSyncing(bool on)
{
    if (on == m_syncing)
        return;
    Q_EMIT willChange();
    m_syncing = on;
    Q_EMIT syncingChanged();
}

std::function<void()> ICloudSyncService::testHold() const
{
    const QString hold = qEnvironmentVariable(holdVariable);
    if (hold.isEmpty())
        return {};
    return [hold] {
        if (!QFile::remove(hold + QStringLiteral(".armed")))
            return;
        QFile marker(hold + QStringLiteral(".reading"));
        if (marker.open(QIODevice::WriteOnly))
            marker.close();
        for (int waited = 0; waited < 60'000 && !QFileInfo::exists(hold); waited += 20)
            QThread::msleep(20);
        QFile::remove(hold);
        QFile::remove(marker.fileName());
    };
}
