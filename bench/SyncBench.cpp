// History sync: a pass that merges 20,000 clips of this computer with a shared file
// holding 20,000 clips of another (read, decode, merge, encode, atomic write in a real
// folder), its merge alone, and what sync adds to an idle program: the timer's pass when
// nothing changed, which only compares the shared file's version with the last one.
// Reports time and peak resident memory (peak_rss_mb from getrusage; pass_peak_rss_mb
// of a process that does nothing but the pass, against the shared file's size).
//
// BM_ServicePass runs the whole pass as the program does, in a fresh process: the store
// loaded from a history file of 20,000 clips, the service's pass on the pool, the result
// applied on the main thread and the history written. Targets: no stall of the main
// thread over 50 ms (longest_stall_ms, measured by a 2 ms timer), and a peak under three
// times the shared file's size above the idle program (peak_over_file, under 3). That
// peak includes what the history keeps afterwards (kept_over_file: the clips received,
// with their prepared search forms, made after the history is adopted);
// transient_over_file is the rest.
//
// BM_ServicePassWithWindow is the same pass with the history window open on the history
// (its list model, sidebar and detail attached, as on the screen), followed by a second
// pass in which one clip arrives from the other computer: the window must follow both
// without a stall of the main thread over 50 ms (longest_stall_ms, one_clip_stall_ms),
// and its peak stays under three times the shared file above the idle program.
//
// BM_ServicePassCopyDuring is that first pass with the window open while the user copies
// a clip during it (after the pass has read the shared file): the pass's history was made
// from the history as it was, so it is merged again with the copy in it before it is
// taken. Longest main-thread stall as above (copy_ms: the copy's own part of it); the copy
// must be listed afterwards.
//
// BM_ServicePassChangeDuring/<change> is the same with each other change the user makes
// while the pass reads the history: a deletion, a pin taken off, a favourite, a move into
// a group, a copy again of a clip held (it goes to the top), a capture into a history at
// its limit (the limits drop the oldest clip), a capture once the room kept before the
// first clip is used up (1,250 captures before the pass), and a capture during the pass
// after one that brought 20,000 clips (the history taken from it, and one more clip
// arriving). Longest main-thread stall as above (change_ms: the change's own part); the
// change must hold once the pass's result is taken.
//
// BM_SharedFileUnderCopyAndTrim is the shared file's size after 1,000 passes of two
// computers at limit 100 copying a 1 MB picture before each pass: bounded by what the
// computers keep (100 clips each), not by what was ever copied.
#include "BenchMain.h"
#include "commands/CommandRouter.h"
#include "history/HistoryListModel.h"
#include "history/HistoryListView.h"
#include "history/HistoryView.h"
#include "platform/fake/FakeGlobalHotKeys.h"
#include "platform/fake/FakePasteboard.h"
#include "historysync/ICloudSyncService.h"
#include "historysync/SyncPass.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/freedesktop/LocalSyncFolder.h"
#include "settings/UserDefaults.h"
#include "shortcuts/GlobalShortcuts.h"
#include "store/AppPreferences.h"
#include "store/ClipboardStore.h"
#include "store/ClipboardWriter.h"
#include "support/MemoryAdvice.h"
#include "sync/SyncMerge.h"
#include "sync/SyncPayload.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "BenchMemory.h"

#include <QElapsedTimer>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int clipsPerSide = 20'000;
const QDateTime now = QDateTime::currentDateTimeUtc();

double peakRssMb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Clips of a few hundred characters in mixed scripts, a quarter with HTML, as a long
// used history holds them.
QList<ClipItem> history(const QString &side, qint64 ageOffset)
{
    QList<ClipItem> clips;
    clips.reserve(clipsPerSide);
    for (int i = 0; i < clipsPerSide; ++i) {
        ClipItem clip;
        clip.text = QStringLiteral("## %1 第 %2 条剪贴\n- item \"%2\" with a path C:\\temp\\%2\n").arg(side).arg(i).repeated(1 + i % 6);
        if (i % 4 == 0)
            clip.originalHTML = QStringLiteral("<p>clip %1 <b>bold</b></p>").arg(i).toUtf8();
        clip.source = QStringLiteral("Editor");
        clip.createdAt = now.addSecs(-(ageOffset + 2 * i));
        clip.pinned = i % 500 == 0;
        clip.fingerprint = ClipItem::digest(clip.text->toUtf8());
        clips.append(clip);
    }
    return clips;
}

const QList<ClipItem> &localSide()
{
    static const QList<ClipItem> clips = history(QStringLiteral("here"), 1);
    return clips;
}

// The other computer's file: its own 10,000 clips and 1,000 tombstones.
const QByteArray &remoteFile()
{
    static const QByteArray bytes = [] {
        SyncPayload payload;
        payload.items = history(QStringLiteral("there"), 2);
        for (int i = 0; i < 1000; ++i)
            payload.deletions.append(Deletion{QUuid::createUuid(), now.addSecs(-i), {}, {}});
        payload.savedAt = now;
        return payload.encode();
    }();
    return bytes;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

QString sharedFile(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("Vastel/history.json"));
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// As a sync tool brings a new version: written aside, renamed over.
void replaceFile(const QString &path, const QByteArray &bytes)
{
    writeFile(path + QStringLiteral(".incoming"), bytes);
    std::rename(QFile::encodeName(path + QStringLiteral(".incoming")).constData(), QFile::encodeName(path).constData());
}

bool runPass(const QString &folder)
{
    SyncPass::Input input;
    input.local = localSide();
    input.file = LocalSyncFolder::sharedFile(folder);
    input.now = now;
    const SyncPass::Outcome outcome = SyncPass::run(input);
    return outcome.kind == SyncPass::Outcome::Kind::merged && outcome.merged.size() == 2 * clipsPerSide;
}

void BM_MergePass(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString shared = QDir(folder.path()).filePath(QStringLiteral("Vastel/history.json"));
    for (auto _ : state) {
        state.PauseTiming();
        writeFile(shared, remoteFile());
        state.ResumeTiming();
        if (!runPass(folder.path()))
            state.SkipWithError("the pass did not merge both sides");
    }
    state.counters["peak_rss_mb"] = peakRssMb();
    state.counters["shared_in_mb"] = double(remoteFile().size()) / (1024.0 * 1024.0);
    state.counters["shared_out_mb"] = double(QFileInfo(shared).size()) / (1024.0 * 1024.0);
    // This process holds both sides' lists besides; a fresh one holds only the pass.
    writeFile(shared, remoteFile());
    QProcess alone;
    alone.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--pass-only=") + folder.path()});
    if (alone.waitForFinished(120000) && alone.exitCode() == 0)
        state.counters["pass_peak_rss_mb"] = alone.readAllStandardOutput().trimmed().toDouble();
    else
        state.SkipWithError("the pass alone failed");
}

void BM_MergeOnly(benchmark::State &state)
{
    const std::optional<SyncPayload> remote = SyncPayload::decode(remoteFile()).payload;
    for (auto _ : state) {
        const SyncMerge::Result result = SyncMerge::merge(localSide(), {}, remote, now);
        benchmark::DoNotOptimize(result.merged.constData());
    }
}

void BM_DecodeSharedFile(benchmark::State &state)
{
    for (auto _ : state) {
        const SyncPayload::Decoding decoded = SyncPayload::decode(remoteFile());
        if (!decoded.payload)
            state.SkipWithError("the file did not decode");
    }
    state.SetBytesProcessed(state.iterations() * remoteFile().size());
}

// The pass run by the 90-second timer when neither side changed: one look at the file.
void BM_IdlePass(benchmark::State &state)
{
    QTemporaryDir folder;
    writeFile(QDir(folder.path()).filePath(QStringLiteral("Vastel/history.json")), remoteFile());
    SyncPass::Input input;
    input.local = localSide();
    input.file = LocalSyncFolder::sharedFile(folder.path());
    input.now = now;
    input.unchangedSince = input.file->stamp();
    for (auto _ : state) {
        if (SyncPass::run(input).kind != SyncPass::Outcome::Kind::unchanged)
            state.SkipWithError("the idle pass did work");
    }
}

// The same through the running service: the timer's tick on the main thread, the look at
// the file on the pool, the status set back on the main thread.
void BM_IdleServiceTick(benchmark::State &state)
{
    QTemporaryDir folder;
    // A folder synced into before: the service makes "Vastel" only right after the user
    // chooses the folder.
    QDir(folder.path()).mkpath(QStringLiteral("Vastel"));
    UserDefaults defaults;
    AppPreferences preferences(defaults);
    preferences.setHistoryLimit(clipsPerSide);
    preferences.setSyncFolder(folder.path());
    FakePasteboard pasteboard;
    FakeWorkspace workspace;
    ClipboardStore store(preferences, [](QString *) { return std::unique_ptr<HistoryStorage>(); });
    store.applySynced(localSide());
    LocalSyncFolder sharedFolder([&preferences] { return preferences.syncFolder(); });
    ICloudSyncService sync(preferences, sharedFolder, QDir(folder.path()).filePath(QStringLiteral("deletions.json")));
    int ended = 0;
    QObject::connect(&sync, &ICloudSyncService::passEnded, [&ended] { ++ended; });
    preferences.setICloudSync(true);
    sync.start(store);
    while (ended < 1)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    for (auto _ : state) {
        const int before = ended;
        sync.syncNow();
        while (ended == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (sync.status() != SyncStatus::done(0))
        state.SkipWithError("the idle pass did not end as done");
}

// The longest the main thread went without turning its event loop, measured by a timer
// of 2 ms between start() and stop().
class StallProbe {
public:
    StallProbe()
    {
        m_timer.setInterval(2);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 at = m_clock.elapsed();
            m_longest = std::max(m_longest, at - m_last - m_timer.interval());
            m_last = at;
        });
    }
    void start()
    {
        m_longest = 0;
        m_last = 0;
        m_clock.start();
        m_timer.start();
    }
    qint64 stop()
    {
        m_timer.stop();
        return m_longest;
    }
    qint64 elapsed() const { return m_clock.elapsed(); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// The history window as the program makes it, open on the store.
struct OpenWindow {
    explicit OpenWindow(ClipboardStore &store, UserDefaults &defaults)
        : shortcuts(defaults, hotKeys)
        , clipboard(store, pasteboard, workspace)
        , router(store, clipboard)
        , view(store, shortcuts, router, workspace)
    {
        view.show();
        QCoreApplication::processEvents();
    }
    FakePasteboard pasteboard;
    FakeWorkspace workspace;
    FakeGlobalHotKeys hotKeys;
    GlobalShortcuts shortcuts;
    ClipboardWriter clipboard;
    CommandRouter router;
    HistoryView view;
};

// One pass through the running service in this process; prints its figures on one line:
// pass time, longest main-thread stall (ms), idle and peak resident memory, shared file
// size, resident memory after the pass (MiB), and with the window open the longest
// stall of a second pass in which one clip arrives (ms; else -1), or with a copy during
// the pass how long that copy held the main thread (ms).
enum class PassMode { windowClosed, windowOpen, copyDuringPass };

// What the user changes while the pass reads the history (window open).
enum class Change {
    none,
    capture,
    deletion,
    unpin,
    favourite,
    group,
    copyAgain,
    captureAtLimit,
    captureWithoutRoom,
    captureAfterArrivals
};

// Whether the change is a capture of new content.
bool captures(Change change)
{
    return change == Change::capture || change == Change::captureAtLimit || change == Change::captureWithoutRoom
        || change == Change::captureAfterArrivals;
}

struct ChangeCase {
    const char *name;
    Change change;
};

const ChangeCase changeCases[] = {
    {"deletion", Change::deletion},
    {"unpin", Change::unpin},
    {"favourite", Change::favourite},
    {"group", Change::group},
    {"copy_again", Change::copyAgain},
    {"capture_at_limit", Change::captureAtLimit},
    {"capture_without_room", Change::captureWithoutRoom},
    {"capture_after_arrivals", Change::captureAfterArrivals},
};

// The room the store keeps before the first clip of a loaded history of 20,000 clips.
constexpr int roomAtLoad = clipsPerSide / 16;

ClipItem textClip(const QString &text)
{
    ClipItem clip;
    clip.text = text;
    clip.fingerprint = ClipItem::digest(text.toUtf8());
    clip.source = QStringLiteral("Editor");
    return clip;
}

// The other computer copies one more clip: the shared file as it is with it on top.
// Returns the clip, or none when the file does not read.
std::optional<ClipItem> oneMoreArrives(const QString &shared)
{
    std::optional<SyncPayload> payload = SyncPayload::decode(readFile(sharedFile(shared))).payload;
    if (!payload)
        return std::nullopt;
    const ClipItem arriving = textClip(QStringLiteral("one more from there"));
    payload->items.prepend(arriving);
    replaceFile(sharedFile(shared), payload->encode());
    return arriving;
}

int servicePassOnly(const QString &root, PassMode mode, Change change = Change::none)
{
    if (mode == PassMode::copyDuringPass && change == Change::none)
        change = Change::capture;
    const bool withWindow = mode != PassMode::windowClosed || change != Change::none;
    const bool copyDuring = change != Change::none;
    const QString data = QDir(root).filePath(QStringLiteral("data"));
    const QString shared = QDir(root).filePath(QStringLiteral("shared"));
    QDir().mkpath(data);
    const QString historyPath = QDir(data).filePath(QStringLiteral("history.json"));
    writeFile(historyPath, ClipItem::encodeList(localSide()));
    writeFile(QDir(shared).filePath(QStringLiteral("Vastel/history.json")), remoteFile());
    const double fileMb = double(remoteFile().size()) / (1024.0 * 1024.0);

    // The clips the history holds once the pass is taken in: both sides, with what the
    // change adds or takes away (the copies before the pass, the clip that arrives in
    // the second pass).
    qsizetype expectedCount = 2 * clipsPerSide;
    switch (change) {
    case Change::capture:
        expectedCount += 1;
        break;
    case Change::deletion:
        expectedCount -= 1;
        break;
    case Change::captureAtLimit:
        // At its limit before the pass and after it: the limit counts the clips that are
        // not pinned (every 500th is), and the pins a history shows are 20 at most.
        expectedCount = clipsPerSide - clipsPerSide / 500 + ClipboardStore::maximumPinnedCount;
        break;
    case Change::captureWithoutRoom:
        expectedCount += roomAtLoad + 1;
        break;
    case Change::captureAfterArrivals:
        expectedCount += 2;
        break;
    default:
        break;
    }

    UserDefaults defaults;
    AppPreferences preferences(defaults);
    // Room for the copies made besides both sides.
    preferences.setHistoryLimit(change == Change::captureAtLimit ? clipsPerSide - clipsPerSide / 500 : expectedCount);
    preferences.setSyncFolder(shared);
    FakePasteboard pasteboard;
    FakeWorkspace workspace;
    ClipboardStore store(preferences, [historyPath](QString *) { return std::make_unique<HistoryStorage>(historyPath); });
    int historyWrites = 0;
    QObject::connect(&store, &ClipboardStore::storedHistoryBytesChanged, [&historyWrites] { ++historyWrites; });
    // The room before the first clip used up by copies made before the pass.
    if (change == Change::captureWithoutRoom) {
        for (int i = 0; i < roomAtLoad; ++i)
            store.add(textClip(QStringLiteral("copied before the pass %1").arg(i)));
    }
    store.flushHistory();
    LocalSyncFolder sharedFolder([&preferences] { return preferences.syncFolder(); });
    ICloudSyncService sync(preferences, sharedFolder, QDir(data).filePath(QStringLiteral("deletions.json")));
    // Deletions reported as the program reports them.
    store.onItemsRemoved = [&sync](const QList<ClipItem> &removed) { sync.recordDeletions(removed); };
    store.onMarksDeparted = [&sync](const QString &content, const ClipMarks &marks) { sync.recordDeparted(content, marks); };
    ClipGroup group;
    group.name = QStringLiteral("工作");
    if (change == Change::group)
        store.saveGroup(group);
    std::unique_ptr<OpenWindow> window;
    if (withWindow) {
        window = std::make_unique<OpenWindow>(store, defaults);
        // Scrolled into the history, a clip selected there: what a pass must keep.
        window->view.list()->scrollTo(window->view.listModel()->index(5000));
        store.setSelectedID(window->view.listModel()->idAt(5000));
        QCoreApplication::processEvents();
    }
    int ended = 0;
    QObject::connect(&sync, &ICloudSyncService::passEnded, [&ended] { ++ended; });
    const auto allPrepared = [&store] {
        const QList<ClipItem> clips = store.items();
        return std::all_of(clips.cbegin(), clips.cend(), [](const ClipItem &clip) { return clip.prepared() != nullptr; });
    };
    QElapsedTimer waited;
    waited.start();
    // The pass measured is the second: the first brings the other side's clips and its
    // history is taken in, and then one more clip arrives.
    std::optional<ClipItem> arriving;
    if (change == Change::captureAfterArrivals) {
        sync.start(store);
        preferences.setICloudSync(true);
        while (ended < 1)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        while (!allPrepared() && waited.elapsed() < 120'000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        arriving = oneMoreArrives(shared);
        if (!arriving)
            return 1;
    }
    // The detail shows the selected clip (Markdown) through the web engine, which keeps
    // growing for a while after it is shown: idle is once that has settled, so that the
    // engine's start is not counted as the pass's.
    for (double last = 0, now = BenchMemory::currentRssMb(), round = 0; withWindow && std::abs(now - last) > 1.0 && round < 30;
         ++round) {
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        last = std::exchange(now, BenchMemory::currentRssMb());
    }
    // What the benchmark itself made (the two sides' lists, the file's bytes) is dropped
    // from the reading: it stays as it is, while the pass's own memory comes and goes.
    const double idleMb = BenchMemory::currentRssMb();
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5"); // the peak starts again from here
    clear.close();

    StallProbe probe;
    // The clip the change is made on (a copy: the store's list is not shared), and the
    // clip the change leaves on top when it captures or copies again.
    const ClipItem target = store.heldItems().at(500); // pinned, as every 500th clip
    std::optional<QUuid> copied;
    qint64 copyMs = -1;
    if (copyDuring) {
        // The user changes the history while the pass works on the pool: the change lands
        // on the main thread before the pass goes on, so that its history is surely
        // outdated.
        sync.afterFirstRead = [&store, &copied, &copyMs, change, target, group] {
            QMetaObject::invokeMethod(
                &store,
                [&store, &copied, &copyMs, change, target, group] {
                    QElapsedTimer clock;
                    clock.start();
                    switch (captures(change) ? Change::capture : change) {
                    case Change::capture:
                        copied = store.add(textClip(QStringLiteral("copied while the pass ran")));
                        break;
                    case Change::copyAgain:
                        copied = store.add(textClip(*target.text));
                        break;
                    case Change::deletion:
                        store.deleteItem(target);
                        break;
                    case Change::unpin:
                        store.togglePin(target);
                        break;
                    case Change::favourite:
                        store.toggleFavorite(target);
                        break;
                    case Change::group:
                        store.move(target, group);
                        break;
                    default:
                        break;
                    }
                    copyMs = clock.elapsed();
                },
                Qt::BlockingQueuedConnection);
        };
    }
    const int passesBefore = ended;
    if (change != Change::captureAfterArrivals) {
        // The service starts with the program (reading its files, making this computer's
        // id); the pass comes when the user turns sync on.
        sync.start(store);
        QCoreApplication::processEvents();
    }
    historyWrites = 0;
    probe.start();
    if (change == Change::captureAfterArrivals)
        sync.syncNow();
    else
        preferences.setICloudSync(true);
    while (ended == passesBefore)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const qint64 passMs = probe.elapsed();
    // The copy's own write (on its thread, reported back here) may land before the pass ends.
    if (copyDuring)
        historyWrites = 0;
    // The history written after the pass belongs to it.
    while (historyWrites == 0 && probe.elapsed() < 120'000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // So do the clips' forms for the search, made on the pool once the history is adopted.
    while (!allPrepared() && probe.elapsed() < 120'000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const qint64 longestStall = probe.stop();
    bool ok = sync.status().kind() == SyncStatus::Case::done && store.items().size() == expectedCount && allPrepared();
    if (!ok)
        std::fprintf(stderr, "status %s, %lld clips of %lld\n", qPrintable(sync.status().message()),
                     static_cast<long long>(store.items().size()), static_cast<long long>(expectedCount));
    if (copyDuring) {
        sync.afterFirstRead = nullptr;
        // The change holds in the history taken from the pass, and the window shows it.
        const qsizetype row = window->view.listModel()->rowOf(copied ? *copied : target.id);
        const auto held = [&store](const QUuid &id) -> std::optional<ClipItem> {
            for (const ClipItem &clip : store.heldItems()) {
                if (clip.id == id)
                    return clip;
            }
            return std::nullopt;
        };
        const std::optional<ClipItem> now = held(copied ? *copied : target.id);
        bool holds = false;
        switch (captures(change) ? Change::copyAgain : change) {
        case Change::copyAgain: // the copy on top
            holds = copied && now && store.heldItems().constFirst().id == *copied && row >= 0;
            break;
        case Change::deletion:
            holds = !now && row < 0;
            break;
        case Change::unpin:
            holds = now && !now->pinned && row >= 0;
            break;
        case Change::favourite:
            holds = now && now->favorite().value_or(false) && row >= 0;
            break;
        case Change::group:
            holds = now && now->groupID() == group.id && row >= 0;
            break;
        default:
            break;
        }
        if (!holds)
            std::fprintf(stderr, "the change did not hold\n");
        ok = ok && holds;
        if (arriving)
            ok = ok && store.containsClip(arriving->id);
    }
    if (window) {
        // The window lists all of it, and kept its selection.
        ok = ok && window->view.listModel()->rowCount() == store.items().size() && store.selectedID()
            && window->view.listModel()->rowOf(*store.selectedID()) >= 0;
    }
    const double peakMb = BenchMemory::ownPeakRssMb();
    const double afterMb = BenchMemory::currentRssMb();

    qint64 oneClipStall = -1;
    if (window && !copyDuring) {
        // The other computer copies one more clip: a pass over the whole history again,
        // for one new row.
        const std::optional<ClipItem> more = oneMoreArrives(shared);
        ok = ok && more.has_value();
        if (more) {
            probe.start();
            const int before = ended;
            sync.syncNow();
            while (ended == before)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            QCoreApplication::processEvents();
            oneClipStall = probe.stop();
            ok = ok && store.containsClip(more->id) && window->view.listModel()->rowOf(more->id) >= 0;
        }
    }
    std::printf("%lld %lld %.1f %.1f %.1f %.1f %lld\n", static_cast<long long>(passMs), static_cast<long long>(longestStall),
                idleMb, peakMb, fileMb, afterMb, static_cast<long long>(copyDuring ? copyMs : oneClipStall));
    return ok ? 0 : 1;
}

// One computer of the copy-and-trim run: its own store (in memory) and sync service on
// the shared folder.
struct Computer {
    Computer(const QString &root, const QString &name, const QString &shared)
        : store(preferences, [](QString *) { return std::unique_ptr<HistoryStorage>(); })
        , folder([this] { return preferences.syncFolder(); })
        , sync(preferences, folder, QDir(root).filePath(name + QStringLiteral("-deletions.json")))
    {
        preferences.setHistoryLimit(100);
        preferences.setSyncFolder(shared);
        QObject::connect(&sync, &ICloudSyncService::passEnded, [this] { ++ended; });
        // Removals reported as the program reports them.
        store.onItemsRemoved = [this](const QList<ClipItem> &removed) { sync.recordDeletions(removed); };
        store.onMarksDeparted = [this](const QString &content, const ClipMarks &marks) { sync.recordDeparted(content, marks); };
        preferences.setICloudSync(true);
        sync.start(store);
        waitForPass(0);
    }
    // Waits for the pass after `before` passes ended.
    void waitForPass(int before)
    {
        while (ended == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    void pass()
    {
        const int before = ended;
        sync.syncNow();
        waitForPass(before);
    }

    UserDefaults defaults;
    AppPreferences preferences{defaults};
    ClipboardStore store;
    LocalSyncFolder folder;
    ICloudSyncService sync;
    int ended = 0;
};

// A picture of 1 MB that compresses no further, as a screenshot's PNG does not.
ClipItem picture(int n)
{
    ClipItem clip;
    clip.kind = ClipItem::Kind::image;
    QByteArray bytes(1 << 20, Qt::Uninitialized);
    quint64 state = 0x9E3779B97F4A7C15ULL * quint64(n + 1);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        bytes[i] = char(state);
    }
    clip.setImage(bytes);
    clip.fingerprint = ClipItem::digest(bytes);
    clip.source = QStringLiteral("Screenshot");
    return clip;
}

// Two computers at limit 100 take turns: a picture copied, then a pass. Prints, per
// hundred passes, the shared file's size (MiB), and at the end the largest size, the
// passes that failed, what the two histories hold (MiB of pictures) and the last status.
int copyAndTrim(const QString &root, int passes)
{
    const QString shared = QDir(root).filePath(QStringLiteral("shared"));
    QDir().mkpath(QDir(shared).filePath(QStringLiteral("Vastel")));
    Computer a(root, QStringLiteral("a"), shared);
    Computer b(root, QStringLiteral("b"), shared);
    double largestMb = 0;
    int failed = 0;
    QString lastFailure;
    for (int n = 0; n < passes; ++n) {
        Computer &copier = n % 2 == 0 ? a : b;
        copier.store.add(picture(n));
        copier.pass();
        if (copier.sync.status().kind() == SyncStatus::Case::failed) {
            ++failed;
            lastFailure = copier.sync.status().message();
        }
        const double mb = double(QFileInfo(sharedFile(shared)).size()) / (1024.0 * 1024.0);
        largestMb = std::max(largestMb, mb);
        if ((n + 1) % 100 == 0)
            std::fprintf(stderr, "after %d passes: shared file %.1f MiB, %d failed\n", n + 1, mb, failed);
    }
    const auto keptMb = [](const ClipboardStore &store) {
        qint64 bytes = 0;
        for (const ClipItem &clip : store.items())
            bytes += clip.bytes();
        return double(bytes) / (1024.0 * 1024.0);
    };
    std::printf("%.1f %.1f %d %.1f %.1f\n", double(QFileInfo(sharedFile(shared)).size()) / (1024.0 * 1024.0), largestMb,
                failed, keptMb(a.store), keptMb(b.store));
    if (!lastFailure.isEmpty())
        std::fprintf(stderr, "last failure: %s\n", qPrintable(lastFailure));
    return 0;
}

void BM_SharedFileUnderCopyAndTrim(benchmark::State &state)
{
    for (auto _ : state) {
        QTemporaryDir root;
        QProcess alone;
        alone.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        alone.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--copy-and-trim=") + root.path(), QString::number(state.range(0))});
        if (!alone.waitForFinished(-1) || alone.exitCode() != 0) {
            state.SkipWithError("the run failed");
            return;
        }
        const QList<QByteArray> figures = alone.readAllStandardOutput().trimmed().split(' ');
        if (figures.size() != 5) {
            state.SkipWithError("no figures");
            return;
        }
        state.counters["shared_mb"] = figures[0].toDouble();
        state.counters["largest_shared_mb"] = figures[1].toDouble();
        state.counters["failed_passes"] = figures[2].toDouble();
        state.counters["kept_a_mb"] = figures[3].toDouble();
        state.counters["kept_b_mb"] = figures[4].toDouble();
    }
}

void servicePass(benchmark::State &state, const QString &mode, const char *lastFigure = "one_clip_stall_ms")
{
    for (auto _ : state) {
        QTemporaryDir root;
        QProcess alone;
        alone.start(QCoreApplication::applicationFilePath(), {mode + root.path()});
        if (!alone.waitForFinished(300000) || alone.exitCode() != 0) {
            state.SkipWithError("the service's pass failed");
            return;
        }
        const QList<QByteArray> figures = alone.readAllStandardOutput().trimmed().split(' ');
        if (figures.size() != 7) {
            state.SkipWithError("no figures");
            return;
        }
        const double fileMb = figures[4].toDouble();
        state.counters["pass_ms"] = figures[0].toDouble();
        state.counters["longest_stall_ms"] = figures[1].toDouble();
        state.counters["idle_mb"] = figures[2].toDouble();
        state.counters["peak_mb"] = figures[3].toDouble();
        state.counters["shared_mb"] = fileMb;
        state.counters["peak_over_file"] = (figures[3].toDouble() - figures[2].toDouble()) / fileMb;
        state.counters["peak_over_file_target"] = 3;
        state.counters["longest_stall_target_ms"] = 50;
        // What the history keeps of the pass (the 20,000 clips received, ready for the
        // search), and what the pass needed beyond that while it ran.
        state.counters["kept_over_file"] = (figures[5].toDouble() - figures[2].toDouble()) / fileMb;
        state.counters["transient_over_file"] = (figures[3].toDouble() - figures[5].toDouble()) / fileMb;
        if (figures[6].toLongLong() >= 0)
            state.counters[lastFigure] = figures[6].toDouble();
        // The counters keep the last run's figures; each run's stalls go to the log.
        std::fprintf(stderr, "%s: longest stall %s ms, %s %s ms\n", qPrintable(mode), figures[1].constData(), lastFigure,
                     figures[6].constData());
    }
}

void BM_ServicePass(benchmark::State &state)
{
    servicePass(state, QStringLiteral("--service-pass="));
}

void BM_ServicePassWithWindow(benchmark::State &state)
{
    servicePass(state, QStringLiteral("--service-pass-window="));
}

void BM_ServicePassCopyDuring(benchmark::State &state)
{
    servicePass(state, QStringLiteral("--service-pass-copy="), "copy_ms");
}

// Registered from the table of changes, one benchmark each.
[[maybe_unused]] const bool changesRegistered = [] {
    for (const ChangeCase &c : changeCases) {
        benchmark::RegisterBenchmark(
            (std::string("BM_ServicePassChangeDuring/") + c.name).c_str(),
            [name = c.name](benchmark::State &state) {
                servicePass(state, QStringLiteral("--service-pass-change=%1:").arg(QLatin1String(name)), "change_ms");
            })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3)
            ->UseRealTime();
    }
    return true;
}();

} // namespace

BENCHMARK(BM_ServicePass)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ServicePassWithWindow)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ServicePassCopyDuring)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SharedFileUnderCopyAndTrim)->Arg(1000)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_MergePass)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_MergeOnly)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DecodeSharedFile)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_IdlePass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IdleServiceTick)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char **argv)
{
    BenchMain::Setup setup;
    // The history window's benchmark needs widgets (drawn off screen).
    setup.application = BenchMain::Application::widgets;
    setup.tuneAllocator = true;
    setup.strictArguments = true;
    setup.instead = [](int argc, char **argv) -> std::optional<int> {
        if (argc == 2 && qstrncmp(argv[1], "--pass-only=", 12) == 0) {
            // One pass on a local history of 10,000 clips; prints the peak resident size in MiB.
            const QString folder = QString::fromLocal8Bit(argv[1] + 12);
            const bool ok = runPass(folder);
            std::printf("%.1f\n", peakRssMb());
            return ok ? 0 : 1;
        }
        if (argc == 2 && qstrncmp(argv[1], "--service-pass=", 15) == 0)
            return servicePassOnly(QString::fromLocal8Bit(argv[1] + 15), PassMode::windowClosed);
        if (argc == 3 && qstrncmp(argv[1], "--copy-and-trim=", 16) == 0)
            return copyAndTrim(QString::fromLocal8Bit(argv[1] + 16), QByteArray(argv[2]).toInt());
        if (argc == 2 && qstrncmp(argv[1], "--service-pass-window=", 22) == 0)
            return servicePassOnly(QString::fromLocal8Bit(argv[1] + 22), PassMode::windowOpen);
        if (argc == 2 && qstrncmp(argv[1], "--service-pass-copy=", 20) == 0)
            return servicePassOnly(QString::fromLocal8Bit(argv[1] + 20), PassMode::copyDuringPass);
        if (argc == 2 && qstrncmp(argv[1], "--service-pass-change=", 22) == 0) {
            // The change's name, a colon, the folder.
            const QString argument = QString::fromLocal8Bit(argv[1] + 22);
            const qsizetype colon = argument.indexOf(QLatin1Char(':'));
            for (const ChangeCase &c : changeCases) {
                if (argument.left(colon) == QLatin1String(c.name))
                    return servicePassOnly(argument.mid(colon + 1), PassMode::copyDuringPass, c.change);
            }
            return 1;
        }
        return std::nullopt;
    };
    setup.beforeRun = [](int, char **) {
        localSide();
        remoteFile();
        return 0;
    };
    return BenchMain::run(argc, argv, setup);
}
