#include "shell/AppDelegate.h"
#include "appearance/SymbolIcon.h"
#include "desktop/RunningExportWork.h"
#include "desktop/UnsavedEdits.h"
#include "platform/GlobalHotKeys.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"
#include "platform/freedesktop/SessionBus.h"
#include "platform/x11/X11DisplayLoss.h"
#include "platform/x11/X11GlobalHotKeys.h"
#include "platform/x11/X11Pasteboard.h"
#include "platform/x11/X11WindowEmbedding.h"
#include "platform/x11/X11Workspace.h"
#include "preview/MarkdownPreview.h"
#include "preview/PreviewHost.h"
#include "preview/PreviewHostClient.h"
#include "settings/Localization.h"
#include "settings/UserDefaults.h"
#include "store/AppPreferences.h"
#include "store/PasteboardCapture.h"
#include "support/AppPaths.h"
#include "support/MemoryAdvice.h"
#include "support/TemporaryFile.h"
#include "support/VastelVersion.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QLockFile>
#include <QLoggingCategory>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcLaunch, "app.vastel.clipboard.lifecycle")

namespace {
// How long a temporary file of ours must have been left alone before a launch that is
// not the only one may take it for the leftover of a killed write.
constexpr qint64 unguardedLeftoverSeconds = 600;
// How long the end waits for cancelled exports still running on the thread pool, and
// how often it looks whether they are all that is left.
constexpr int endingWaitMs = 1000;
constexpr int endingPollMs = 50;

const QString showHistoryOption = QStringLiteral("show-history");
const QString showSettingsOption = QStringLiteral("show-settings");

// The options the program takes; `relaunch` is added hidden from the help.
void describeOptions(QCommandLineParser &parser, QCommandLineOption &relaunch)
{
    parser.setApplicationDescription(QStringLiteral("Clipboard manager"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption({showHistoryOption, QStringLiteral("Open the history window at launch.")});
    parser.addOption({showSettingsOption,
                      QStringLiteral("Open the settings window at <page>, also in the running instance."),
                      QStringLiteral("page")});
    relaunch.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(relaunch);
}

QCommandLineOption relaunchOption()
{
    return QCommandLineOption(QStringLiteral("relaunch"),
                              QStringLiteral("Take the place of the running instance once it has quit."));
}

// Help is answered before any display is needed: a QApplication without one ends the
// process before its command line is read. Only help is answered here: the display's
// own options (-platform, -display) are known only to the QApplication.
void answerHelpWithoutDisplay(int argc, char *argv[])
{
    bool asked = false;
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        asked = asked || std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0
                || std::strcmp(argument, "-?") == 0 || std::strcmp(argument, "--help-all") == 0;
    }
    if (!asked)
        return;
    QCoreApplication probe(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Vastel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VASTEL_VERSION));
    QCommandLineParser parser;
    QCommandLineOption relaunch = relaunchOption();
    describeOptions(parser, relaunch);
    parser.parse(QCoreApplication::arguments());
    parser.showHelp(0); // ends the process
}
} // namespace

int main(int argc, char *argv[])
{
    // Answer --version before any display is needed.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-v") == 0) {
            std::printf("Vastel %s\n", VASTEL_VERSION);
            return 0;
        }
    }
    answerHelpWithoutDisplay(argc, argv);
    MemoryAdvice::tuneAllocator();
    // Before anything connects to D-Bus: the session's bus or none, never one started
    // by a library and left behind when the program ends.
    SessionBus::pinAddress();
    // This program started again to draw the previews for the running one.
    if (argc > 1 && std::strcmp(argv[1], "--preview-host") == 0) {
        X11WindowEmbedding embedding;
        return PreviewHost::run(argc, argv, embedding);
    }
    // From here on the end of the session ends the program in order, also while it is
    // still starting (a slow start under load takes seconds before the event loop).
    TerminationSignals::catchFromNow();
    // A native Wayland client can neither read the clipboard in the background nor
    // grab global keys, so prefer XWayland when it is there.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vastel"));
    QApplication::setOrganizationName(QStringLiteral("Vastel"));
    QApplication::setApplicationVersion(QStringLiteral(VASTEL_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("vastel"));
    QApplication::setQuitOnLastWindowClosed(false);
    SymbolIcon::chooseFallbackTheme();
    // The interface language chosen in the settings takes effect here, at start.
    Localization::installPreferredLanguage(UserDefaults::standard());

    QCommandLineParser parser;
    QCommandLineOption relaunch = relaunchOption();
    describeOptions(parser, relaunch);
    parser.process(app);
    // Told to end before anything was read or written: nothing to keep.
    if (TerminationSignals::hasArrived()) {
        qCInfo(lcLaunch) << "asked to end while starting; ending before the launch";
        return 0;
    }

    // One instance per user: a second launch hands its request to the running one (the
    // settings page it names too); a relaunch (after a change of language) waits for it
    // to end instead.
    SingleInstance instance;
    const auto request = parser.isSet(relaunch)                   ? SingleInstance::Request::replace
                         : parser.isSet(showHistoryOption)         ? SingleInstance::Request::showHistory
                                                                   : SingleInstance::Request::activate;
    const std::optional<QString> settingsPage =
        parser.isSet(showSettingsOption) ? std::optional<QString>(parser.value(showSettingsOption)) : std::nullopt;
    bool guarded = false;
    switch (instance.start(request, settingsPage)) {
    case SingleInstance::Outcome::forwarded:
        return 0;
    case SingleInstance::Outcome::failed:
        if (instance.otherIsRunning()) {
            std::fprintf(stderr, "vastel: another instance is running but did not answer\n");
            return 1;
        }
        std::fprintf(stderr, "vastel: cannot guard against a second instance: %s\n",
                     qPrintable(instance.errorString()));
        break;
    case SingleInstance::Outcome::primary:
        guarded = true;
        break;
    }
    // What the writes of a run that was killed left in our folders (up to the size of
    // the history each). Holding the lock, before this run writes anything, no write of
    // ours can be under way there; unguarded, only what nobody has touched for a while.
    const std::optional<qint64> leftoverAge = guarded ? std::nullopt : std::optional<qint64>(unguardedLeftoverSeconds);
    for (const QString &folder : AppPaths::ownFolders())
        TemporaryFile::removeLeftovers(folder, leftoverAge);
    // And those a killed export left in the user's folders, which no folder sweep can
    // know of: each temporary file is recorded before it is made.
    if (const QString records = AppPaths::dataSubdirectory(QStringLiteral("Temporaries")); !records.isEmpty()) {
        TemporaryFile::setRecordFolder(records);
        if (const int removed = TemporaryFile::removeRecorded(leftoverAge))
            qCInfo(lcLaunch) << "removed" << removed << "temporary files an earlier run left";
    }
    // The lock is never given back: it goes with the process, and a later launch takes
    // over the lock of a process that has gone. So no launch starts beside this one
    // while it is still ending.
    [[maybe_unused]] QLockFile *const instanceLock = instance.takeLock().release();
    // From the start of the end on, a second launch waits for this process to be gone.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &instance, &SingleInstance::stopListening);

    if (TerminationSignals::hasArrived()) {
        qCInfo(lcLaunch) << "asked to end while starting; ending before the launch";
        return 0;
    }

    int status = 0;
    {
        // The end of the session and a terminal's Ctrl+C quit like the user's quit does,
        // so that the pending history write is not lost.
        TerminationSignals terminationSignals;
        QObject::connect(&terminationSignals, &TerminationSignals::received, &app, [] { QCoreApplication::quit(); });

        // On X11 the previews draw in a helper process, whose memory goes when no preview
        // is left; elsewhere (no window of another process can be embedded) in this one.
        // Made before the windows, gone after them.
        X11WindowEmbedding embedding;
        std::optional<PreviewHostClient> previewHost;
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            previewHost.emplace(embedding);
            MarkdownPreview::setEngine(&*previewHost);
        }

        // A password manager's copy is not even read.
        X11Pasteboard pasteboard(PasteboardCapture::secretTypes);
        X11Workspace workspace;
        // Off X11 (native Wayland, offscreen) the X11 facility reports itself unavailable.
        X11GlobalHotKeys hotKeys;
        AppDelegate delegate(AppPreferences::shared(), pasteboard, workspace, hotKeys, QCoreApplication::arguments());

        QObject::connect(&instance, &SingleInstance::activationRequested, &delegate, &AppDelegate::applicationShouldHandleReopen);
        QObject::connect(&instance, &SingleInstance::showHistoryRequested, &delegate, &AppDelegate::applicationShouldHandleReopen);
        QObject::connect(&instance, &SingleInstance::showSettingsRequested, &delegate,
                         &AppDelegate::showSettingsPageNamed);
        QObject::connect(&app, &QGuiApplication::commitDataRequest, &delegate, [&delegate] { delegate.commitData(); });
        QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, &AppDelegate::applicationWillTerminate);
        QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);

        // A lost display ends the program at once, after writing what is pending (an open
        // editor's changes as a draft); the pages an export was staging in the user's
        // folder go, since no launch sweeps it.
        std::optional<X11DisplayLoss> displayLoss;
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            displayLoss.emplace([&delegate] {
                delegate.commitData();
                UnsavedEdits::keepDrafts();
                TemporaryFile::removeAllBeforeEnd();
            });
        status = app.exec();
        displayLoss.reset();
        // Also when the loop ended without aboutToQuit (it runs once either way).
        delegate.applicationWillTerminate();
        MarkdownPreview::setEngine(nullptr);
    }
    // Every export was cancelled above; one still in a step that cannot stop (Qt's HTML
    // parser takes seconds on a long page), or the table readers still loading for a
    // picture, makes nothing anybody waits for, and the application's end would wait for
    // it. Other work on the pool (a sync pass writing
    // its folder) is waited for as long as it runs; once only cancelled exports are left,
    // and after a moment, the program ends without them: the history and the notes
    // have been written above, the preferences are written as they change.
    QThreadPool *const pool = QThreadPool::globalInstance();
    QElapsedTimer ending;
    ending.start();
    while (!pool->waitForDone(endingPollMs)) {
        if (ending.elapsed() >= endingWaitMs && pool->activeThreadCount() <= RunningExportWork::count()) {
            std::fprintf(stderr, "vastel: cancelled work on the thread pool is not waited for\n");
            TemporaryFile::removeAllBeforeEnd();
            std::fflush(nullptr);
            ::_exit(status);
        }
    }
    return status;
}
