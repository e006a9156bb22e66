#include "historysync/ICloudSyncService.h"

#include "settings/Localization.h"
#include "store/AppPreferences.h"
#include "store/ClipboardStore.h"
#include "support/AppPaths.h"
#include "support/PathText.h"
#include "support/SecureFile.h"
#include "sync/SyncMerge.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLoggingCategory>
#include <QSet>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>

Q_LOGGING_CATEGORY(lcSync, "app.vastel.clipboard.sync")

namespace {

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
}

ICloudSyncService::~ICloudSyncService() = default;

void ICloudSyncService::start(ClipboardStore &store)
{
    if (m_started)
        return;
    m_started = true;
    m_store = &store;
    loadTombstones();
    connect(&store, &ClipboardStore::itemsChanged, this, [this] { ++m_itemsVersion; });
    // The preferences hold their new values once their signals have been delivered.
    connect(&m_preferences, &AppPreferences::iCloudSyncChanged, this,
            [this](bool on) {
                // The user turned sync on: a pass may start the shared folder anew.
                if (on)
                    m_mayCreateFolder = true;
                setEnabled(on);
            },
            Qt::QueuedConnection);
    connect(&m_preferences, &AppPreferences::syncFolderChanged, this, &ICloudSyncService::folderChanged,
            Qt::QueuedConnection);
    setEnabled(m_preferences.iCloudSync());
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
    if (m_syncing || !m_store)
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
    setStatus(SyncStatus::syncing());

    SyncPass::Input input;
    input.local = m_store->items();
    input.departed = m_store->departedMarks();
    input.tombstones = m_tombstones;
    input.file = location.file;
    input.now = m_folder.now();
    input.createFolder = m_mayCreateFolder;
    if (m_baseline && m_baseline->items == m_itemsVersion && m_baseline->tombstones == m_tombstonesVersion)
        input.unchangedSince = m_baseline->stamp;
    input.afterFirstRead = afterFirstRead ? afterFirstRead : testHold();

    const quint64 generation = m_generation;
    const quint64 itemsAtStart = m_itemsVersion;
    const quint64 tombstonesAtStart = m_tombstonesVersion;
    const QList<QUuid> departed = input.departed.keys();
    // The watcher belongs to the service: if the service goes first, the result is
    // dropped with it; the pass itself touches only its input.
    auto *watcher = new QFutureWatcher<SyncPass::Outcome>(this);
    connect(watcher, &QFutureWatcherBase::finished, this,
            [this, watcher, generation, itemsAtStart, tombstonesAtStart, departed] {
                watcher->deleteLater();
                finish(generation, itemsAtStart, tombstonesAtStart, departed, watcher->result());
            });
    watcher->setFuture(QtConcurrent::run([input] { return SyncPass::run(input); }));
}

void ICloudSyncService::finish(quint64 generation, quint64 itemsAtStart, quint64 tombstonesAtStart,
                               const QList<QUuid> &departed, const SyncPass::Outcome &outcome)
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
        const Tombstones current = SyncMerge::live(SyncMerge::unite(m_tombstones, outcome.tombstones), now);
        QList<ClipItem> merged = outcome.merged;
        merged.removeIf([&current](const ClipItem &clip) { return SyncMerge::isDeleted(clip, current); });
        int added = 0;
        if (ClipboardStore *store = m_store) {
            QSet<QUuid> deletedElsewhere;
            // Read through a const list: looping over the temporary would copy every clip.
            const QList<ClipItem> allClips = store->items();
            for (const ClipItem &clip : allClips) {
                if (SyncMerge::isDeleted(clip, current))
                    deletedElsewhere.insert(clip.id);
            }
            if (const int removed = store->removeSynced(deletedElsewhere))
                qCInfo(lcSync) << "removed" << removed << "clips deleted on another computer";
            added = store->applySynced(merged);
            // The shared file holds those decisions now.
            store->forgetDeparted(departed);
        }
        if (current != m_tombstones) {
            m_tombstones = current;
            saveTombstones();
        }
        // The folder "Vastel" is there now: should it go, the sync folder has gone with it.
        m_mayCreateFolder = false;
        qCInfo(lcSync) << "pass merged; added" << added << "after" << outcome.attempts << "read(s)";
        setLastSync(now);
        setStatus(SyncStatus::done(added));
        if (changedMeanwhile)
            m_baseline.reset(); // what changed meanwhile is not in the shared file yet
        else
            m_baseline = Baseline{m_itemsVersion, m_tombstonesVersion, outcome.stamp};
        break;
    }
    }
    setSyncing(false);
    Q_EMIT passEnded();
}

void ICloudSyncService::recordDeletions(const QList<QUuid> &ids)
{
    const QDateTime now = m_folder.now();
    for (const QUuid &id : ids)
        m_tombstones.insert(id, now);
    ++m_tombstonesVersion;
    saveTombstones();
}

void ICloudSyncService::loadTombstones()
{
    if (m_tombstonePath.isEmpty() || !QFileInfo::exists(m_tombstonePath))
        return;
    QByteArray bytes;
    QString error;
    if (!SecureFile::readRegularFile(m_tombstonePath, HistoryStorage::readLimit - 1, &bytes, &error)) {
        qCWarning(lcSync) << "tombstone file not read:" << error;
        m_preserveTombstoneFile = true;
        return;
    }
    JsonListDecoding<Deletion> decoded = Deletion::decodeList(bytes);
    if (decoded.lossy()) {
        qCWarning(lcSync) << "tombstone file partly unreadable:" << decoded.error << "skipped" << decoded.skipped;
        m_preserveTombstoneFile = true;
        if (!decoded.readable)
            return;
    }
    // Dead entries stay until the next save or merge drops them.
    m_tombstones = SyncMerge::fromDeletions(decoded.items);
}

void ICloudSyncService::saveTombstones()
{
    if (m_tombstonePath.isEmpty())
        return;
    if (m_preserveTombstoneFile) {
        const QString copy = SecureFile::preserveCorrupt(m_tombstonePath);
        if (!copy.isEmpty() || !QFileInfo::exists(m_tombstonePath))
            m_preserveTombstoneFile = false;
        else
            return; // never overwrite what could not be kept aside
    }
    const QList<Deletion> deletions = SyncMerge::toDeletions(SyncMerge::live(m_tombstones, m_folder.now()));
    QString error;
    if (!SecureFile::writeAtomically(m_tombstonePath, Deletion::encodeList(deletions), &error))
        qCWarning(lcSync) << "tombstone file not written:" << error;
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
