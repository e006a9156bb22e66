// A test program for the end-to-end test of the export flow: it runs the real program
// (the application delegate on the X11 clipboard, the command router, the exporter and
// its writers) with a file chooser that answers from the command line instead of a
// person, so that real readers can check the files it writes.
//
//   export_driver all DIR          exports the clipboard's text through the tray's
//                                  commands (and Markdown as the history window does)
//                                  to DIR/export.<extension>
//   export_driver cancel DIR       the same, every dialog cancelled
//   export_driver fail PATH [pdf]  exports HTML (or PDF) to PATH, which cannot be written
//   export_driver svg IN OUT ...   exports the text of each file IN as SVG to its OUT
//   export_driver html IN OUT ...  the same as HTML
//   export_driver obsidian VAULT   saves the clipboard's clip to the vault twice, then
//                                  once more through the tray's command
//   export_driver preview DIR      opens the HTML and SVG previews and saves to DIR the
//                                  picture of each window the X server shows
//
// Prints one JSON line per export: {"format", "path", "written", "notice"}; per preview
// {"format", "title", "width", "height", "written", "drawn", "page"}, "page" being the
// page's area in the picture.

#include "export/DocumentExporter.h"
#include "commands/CommandRouter.h"
#include "export/ExportPreviewView.h"
#include "export/ExportPreviewWindowController.h"
#include "platform/fake/FakeFileChooser.h"
#include "platform/x11/X11GlobalHotKeys.h"
#include "platform/x11/X11Pasteboard.h"
#include "platform/x11/X11Workspace.h"
#include "preview/MarkdownPreview.h"
#include "shell/AppDelegate.h"
#include "store/AppPreferences.h"
#include "store/ClipboardStore.h"
#include "store/ClipboardWriter.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QSet>
#include <QTimer>

#include <cstdio>

namespace {

// The formats the tray and the history window export the clipboard's clip to by a command.
struct ExportCommand {
    const char *name;
    AppCommand command;
    ExportFormat format;
};
constexpr ExportCommand exportCommands[] = {
    {"word", AppCommand::exportCurrentWord, ExportFormat::word},
    {"pdf", AppCommand::exportCurrentPDF, ExportFormat::pdf},
    {"excel", AppCommand::exportCurrentExcel, ExportFormat::excel},
    {"html", AppCommand::exportCurrentHTML, ExportFormat::html},
    {"svg", AppCommand::exportCurrentSVG, ExportFormat::svg},
    {"xmind", AppCommand::exportCurrentXMind, ExportFormat::xmind},
};

void printLine(const QJsonObject &object)
{
    std::printf("%s\n", QJsonDocument(object).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
}

bool waitFor(const std::function<bool()> &condition, int milliseconds)
{
    QEventLoop loop;
    QTimer poll;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start(20);
    deadline.start(milliseconds);
    if (!condition())
        loop.exec();
    return condition();
}

// Whether the picture shows a drawn document: text or a picture gives many shades,
// where a page not yet drawn (or never shown) is one or two flat colours.
bool showsADocument(const QImage &picture)
{
    const QImage pixels = picture.convertToFormat(QImage::Format_RGB32);
    QSet<QRgb> shades;
    for (int y = 0; y < pixels.height() && shades.size() < 16; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            shades.insert(line[x] & 0xffffff);
    }
    return shades.size() >= 16;
}

class Driver {
public:
    Driver()
        : hotKeys(std::make_unique<X11GlobalHotKeys>())
        , delegate(AppPreferences::shared(), pasteboard, workspace, *hotKeys, {QStringLiteral("export_driver")})
    {
        delegate.applicationDidFinishLaunching();
        exporter().setFileChooser(chooser);
        QObject::connect(&exporter(), &DocumentExporter::exportFinished, &exporter(),
                         [this](const QString &path, bool written) {
                             ++finished;
                             lastPath = path;
                             lastWritten = written;
                         });
    }
    ~Driver() { delegate.applicationWillTerminate(); }

    DocumentExporter &exporter() { return *delegate.documentExporter(); }
    CommandRouter &router() { return delegate.router(); }

    // Runs one export; the chooser answers `answer`.
    bool run(const QString &name, const std::optional<QString> &answer, const std::function<void()> &start)
    {
        chooser.answerSaves(answer);
        const int before = finished;
        start();
        const bool ended = waitFor([&] { return finished > before; }, 120000);
        QJsonObject line{{QStringLiteral("format"), name},
                         {QStringLiteral("path"), lastPath},
                         {QStringLiteral("written"), ended && lastWritten},
                         {QStringLiteral("ended"), ended},
                         {QStringLiteral("notice"), delegate.store().notice().value_or(QString())}};
        printLine(line);
        // A later export with the same notice text must not look like this one's.
        delegate.store().post(QString(), false);
        return ended;
    }

    // Every format, through the commands the tray and the history window use.
    int exportAll(const QString &folder, bool cancel)
    {
        for (const ExportCommand &c : exportCommands) {
            const QString path = QDir(folder).filePath(QStringLiteral("export.") + fileExtension(c.format));
            if (!run(QString::fromLatin1(c.name), cancel ? std::nullopt : std::optional<QString>(path),
                     [&] { router().run(c.command); }))
                return 1;
        }
        // The tray has no Markdown entry; the history window exports a clip it holds.
        const std::optional<ClipItem> clip = settledTextClip();
        if (!clip)
            return 1;
        const QString path = QDir(folder).filePath(QStringLiteral("export.md"));
        return run(QStringLiteral("markdown"), cancel ? std::nullopt : std::optional<QString>(path),
                   [&] { router().exportClip(*clip, ExportFormat::markdown); })
            ? 0
            : 1;
    }

    // One format by its name ("word" ... "markdown", as `exportAll` names them) to `path`.
    bool exportOne(const QString &name, const QString &path)
    {
        for (const ExportCommand &c : exportCommands) {
            if (name == QLatin1String(c.name))
                return run(name, path, [&] { router().run(c.command); });
        }
        if (name != QLatin1String("markdown"))
            return false;
        const std::optional<ClipItem> clip = settledTextClip();
        return clip && run(name, path, [&] { router().exportClip(*clip, ExportFormat::markdown); });
    }

    // Pairs of an input file and an output path.
    int exportFiles(ExportFormat format, const QStringList &paths)
    {
        for (qsizetype i = 0; i + 1 < paths.size(); i += 2) {
            QFile file(paths[i]);
            if (!file.open(QIODevice::ReadOnly))
                return 2;
            ClipItem clip;
            clip.text = QString::fromUtf8(file.readAll());
            if (!run(fileExtension(format), paths[i + 1], [&] { router().exportClip(clip, format); }))
                return 1;
        }
        return 0;
    }

    // The clipboard's text clip once the read of the other program's copy has ended, as a
    // command of the program waits for it.
    std::optional<ClipItem> settledTextClip()
    {
        settle();
        return router().currentTextClip();
    }

    void settle()
    {
        QEventLoop loop;
        bool settled = false;
        delegate.clipboard().whenSettled([&] {
            settled = true;
            loop.quit();
        });
        if (!settled) {
            QTimer::singleShot(15000, &loop, &QEventLoop::quit);
            loop.exec();
        }
    }

    // The tray's command saves the clipboard's clip; the history window's saves the
    // same clip (same time, same title) again.
    int saveToObsidian(const QString &vault)
    {
        AppPreferences::shared().setObsidianVaultPath(vault);
        const std::optional<ClipItem> clip = settledTextClip();
        if (!clip)
            return 1;
        router().saveClipToObsidian(*clip);
        printLine({{QStringLiteral("format"), QStringLiteral("obsidian")},
                   {QStringLiteral("notice"), delegate.store().notice().value_or(QString())}});
        router().saveClipToObsidian(*clip);
        printLine({{QStringLiteral("format"), QStringLiteral("obsidian")},
                   {QStringLiteral("notice"), delegate.store().notice().value_or(QString())}});
        router().run(AppCommand::saveToObsidian);
        printLine({{QStringLiteral("format"), QStringLiteral("obsidian-tray")},
                   {QStringLiteral("notice"), delegate.store().notice().value_or(QString())}});
        return 0;
    }

    int preview(const QString &folder)
    {
        for (AppCommand command : {AppCommand::previewCurrentHTML, AppCommand::previewCurrentSVG}) {
            const qsizetype before = exporter().previewWindows().size();
            settle();
            router().run(command);
            if (exporter().previewWindows().size() != before + 1)
                return 1;
            ExportPreviewWindowController *window = exporter().previewWindows().last();
            bool loaded = false;
            QObject::connect(window->view()->preview(), &MarkdownPreview::loadFinished, window, [&] { loaded = true; });
            if (!waitFor([&] { return loaded && window->isActiveWindow(); }, 60000))
                return 1;
            // The picture is what the X server shows, as a person sees it, taken once the
            // document is drawn there (or after 20 s); no resize or repaint is asked for.
            QWidget *page = window->view()->preview();
            const QRect area(page->mapTo(window, QPoint(0, 0)), page->size());
            QImage shot;
            const bool drawn = waitFor(
                [&] {
                    shot = window->screen()->grabWindow(window->winId()).toImage();
                    return showsADocument(shot.copy(area));
                },
                20000);
            const QString name = command == AppCommand::previewCurrentHTML ? QStringLiteral("preview-html.png")
                                                                           : QStringLiteral("preview-svg.png");
            const bool saved = shot.save(QDir(folder).filePath(name));
            printLine({{QStringLiteral("format"), name},
                       {QStringLiteral("title"), window->windowTitle()},
                       {QStringLiteral("width"), window->width()},
                       {QStringLiteral("height"), window->height()},
                       {QStringLiteral("written"), saved},
                       {QStringLiteral("drawn"), drawn},
                       {QStringLiteral("page"), QJsonArray{area.x(), area.y(), area.width(), area.height()}}});
        }
        return 0;
    }

    X11Pasteboard pasteboard;
    X11Workspace workspace;
    std::unique_ptr<GlobalHotKeys> hotKeys;
    AppDelegate delegate;
    FakeFileChooser chooser;
    int finished = 0;
    QString lastPath;
    bool lastWritten = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vastel"));
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: export_driver all|cancel|fail|svg|html|obsidian|preview ...\n");
        return 2;
    }
    Driver driver;
    const QString mode = args[1];
    if (mode == QLatin1String("all"))
        return driver.exportAll(args[2], false);
    if (mode == QLatin1String("cancel"))
        return driver.exportAll(args[2], true);
    if (mode == QLatin1String("fail"))
        return driver.exportOne(args.value(3, QStringLiteral("html")), args[2]) ? 0 : 1;
    if (mode == QLatin1String("svg"))
        return driver.exportFiles(ExportFormat::svg, args.mid(2));
    if (mode == QLatin1String("html"))
        return driver.exportFiles(ExportFormat::html, args.mid(2));
    if (mode == QLatin1String("obsidian"))
        return driver.saveToObsidian(args[2]);
    if (mode == QLatin1String("preview"))
        return driver.preview(args[2]);
    return 2;
}
