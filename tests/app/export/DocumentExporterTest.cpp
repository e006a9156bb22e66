#include "CommandTestSupport.h"
#include "PlatformTestSupport.h"
#include "RemoteLoadTrap.h"

#include "desktop/ExportProgressView.h"
#include "desktop/ExportProgressWindow.h"
#include "documents/ExportPage.h"
#include "documents/MarkdownDocument.h"
#include "documents/SVGSanitizer.h"
#include "export/DocumentExporter.h"
#include "export/ExportPreviewView.h"
#include "export/ExportPreviewWindowController.h"
#include "export/PDFExporter.h"
#include "office/ExportFileName.h"
#include "office/ZipReader.h"
#include "platform/fake/FakeFileChooser.h"
#include "preview/MarkdownPreview.h"
#include "settings/Localization.h"
#include "support/BackgroundWork.h"
#include "support/WorkProgress.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QWebEnginePage>

#include <gtest/gtest.h>

namespace {

const QString markdown = QStringLiteral("# Plan: Q2/Q3\n\n- 一\n- two\r\n\n| a | b |\n|---|---|\n| 1 | 2 |\n");

// A text whose PDF takes a while: one paragraph of `lines` short Chinese lines (every
// page of it draws the whole paragraph), past the web engine's limit from about 21,000
// lines on, so that Qt's rich text lays it out and draws it a page at a time.
QString longText(int lines)
{
    QString text = QStringLiteral("# 长文档\n\n");
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("第%1行，这是一段用来测试长文档导出的中文文字。\n").arg(i);
    return text;
}

class DocumentExporterTest : public ::testing::Test {
protected:
    RouterFixture f;
    FakeFileChooser chooser;
    DocumentExporter exporter{f.store, chooser};
    QTemporaryDir folder;
    QList<QPair<QString, bool>> finished;

    void SetUp() override
    {
        QObject::connect(&exporter, &DocumentExporter::exportFinished, &exporter,
                         [this](const QString &path, bool written) { finished.append({path, written}); });
    }
    void TearDown() override { Localization::install(Localization::sourceLanguage); }

    // Exports and waits for the end; the chooser answers `answer`.
    bool exportTo(const ClipItem &item, ExportFormat format, const std::optional<QString> &answer, int timeout = 10000)
    {
        chooser.answerSaves(answer);
        const qsizetype before = finished.size();
        exporter.exportClip(item, format);
        return waitUntil([&] { return finished.size() > before; }, timeout);
    }
};

TEST_F(DocumentExporterTest, EveryFormatIsWrittenWithItsNameAndNotice)
{
    const ClipItem item = textClip(markdown);
    struct Case { ExportFormat format; const char *title; const char *name; const char *magic; };
    const Case cases[] = {
        {ExportFormat::word, "导出 Word 文档", "Plan  Q2 Q3.docx", "PK"},
        {ExportFormat::excel, "导出 Excel", "Plan  Q2 Q3.xlsx", "PK"},
        {ExportFormat::markdown, "导出 Markdown", "Plan  Q2 Q3.md", "# Plan"},
        {ExportFormat::html, "导出 HTML", "Plan  Q2 Q3.html", "<!doctype html>"},
        {ExportFormat::svg, "导出 SVG", "Plan  Q2 Q3.svg", "<svg xmlns="},
        {ExportFormat::xmind, "导出 XMind 思维导图", "Plan  Q2 Q3.xmind", "PK"},
        {ExportFormat::pdf, "导出 PDF", "Plan  Q2 Q3.pdf", "%PDF-"},
    };
    for (const Case &c : cases) {
        f.notices.clear();
        // The user types a name of their own.
        const QString path = folder.filePath(QStringLiteral("chosen.") + fileExtension(c.format));
        ASSERT_TRUE(exportTo(item, c.format, path, 60000)) << c.name;
        const FileChooser::SaveRequest &request = chooser.saveRequests().last();
        EXPECT_EQ(request.title, QString::fromUtf8(c.title));
        EXPECT_EQ(request.suggestedName, QString::fromUtf8(c.name));
        EXPECT_EQ(request.extension, fileExtension(c.format));
        EXPECT_TRUE(readTestFile(path).startsWith(c.magic)) << c.name;
        EXPECT_EQ(f.notices, (QList<QPair<QString, bool>>{{QStringLiteral("已导出：chosen.") + fileExtension(c.format), false}}));
        EXPECT_EQ(finished.last(), qMakePair(path, true));
    }
    // Markdown is the text byte for byte, carriage return included.
    EXPECT_EQ(readTestFile(folder.filePath(QStringLiteral("chosen.md"))), markdown.toUtf8());
    EXPECT_EQ(exporter.runningExports(), 0);
    // The map is titled with the proposed name, not the one the user typed.
    auto mapContent = [](const QString &path) {
        ZipReader reader;
        return reader.openFile(path) ? reader.read(QStringLiteral("content.json"), 1 << 24) : std::nullopt;
    };
    const std::optional<QByteArray> content = mapContent(folder.filePath(QStringLiteral("chosen.xmind")));
    ASSERT_TRUE(content);
    EXPECT_TRUE(content->contains("Plan: Q2/Q3")); // the single top heading is the root
    const ClipItem untitled = textClip(QStringLiteral("- a\n- b"));
    ASSERT_TRUE(exportTo(untitled, ExportFormat::xmind, folder.filePath(QStringLiteral("typed.xmind"))));
    const std::optional<QByteArray> map = mapContent(folder.filePath(QStringLiteral("typed.xmind")));
    ASSERT_TRUE(map);
    EXPECT_TRUE(map->contains(ExportFileName::baseName(untitled.title()).toUtf8()));
    EXPECT_FALSE(map->contains("typed"));
}

TEST_F(DocumentExporterTest, CancelWritesNothingAndSaysNothing)
{
    for (ExportFormat format : allExportFormats()) {
        ASSERT_TRUE(exportTo(textClip(markdown), format, std::nullopt));
        EXPECT_EQ(finished.last(), qMakePair(QString(), false));
    }
    EXPECT_TRUE(folderEntries(folder.path()).isEmpty());
    EXPECT_TRUE(f.notices.isEmpty());

    // A clip without text asks nothing.
    exporter.exportClip(filesClip({QStringLiteral("/tmp/a")}), ExportFormat::word);
    EXPECT_EQ(chooser.saveRequests().size(), qsizetype(allExportFormats().size()));
}

TEST_F(DocumentExporterTest, FailedWriteKeepsTheOldFileAndLeavesNoPartialOne)
{
    // A destination inside a file, and one that is a folder: both fail for every user.
    QFile blocker(folder.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("keep me");
    blocker.close();
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("taken.html")));
    for (const QString &path : {folder.filePath(QStringLiteral("blocker/out.docx")), folder.filePath(QStringLiteral("taken.html"))}) {
        f.notices.clear();
        ASSERT_TRUE(exportTo(textClip(markdown), ExportFormat::html, path));
        ASSERT_EQ(f.notices.size(), 1);
        EXPECT_TRUE(f.notices.first().first.startsWith(QStringLiteral("导出失败："))) << f.notices.first().first.toStdString();
        EXPECT_GT(f.notices.first().first.size(), QStringLiteral("导出失败：").size());
        EXPECT_TRUE(f.notices.first().second);
        EXPECT_EQ(finished.last(), qMakePair(path, false));
    }
    EXPECT_EQ(readTestFile(blocker.fileName()), "keep me");
    EXPECT_EQ(folderEntries(folder.path()), (QStringList{QStringLiteral("blocker"), QStringLiteral("taken.html")}));
    // The notice says why in our words, and no later dialog starts where the save failed.
    EXPECT_EQ(f.notices.first().first, QStringLiteral("导出失败：同名的文件夹占了文件的位置"));
    EXPECT_TRUE(chooser.saved().isEmpty());

    // A PDF that was made but cannot be written says why, as the other formats do.
    f.notices.clear();
    ASSERT_TRUE(exportTo(textClip(markdown), ExportFormat::pdf, folder.filePath(QStringLiteral("blocker/out.pdf")), 60000));
    EXPECT_EQ(f.notices, (QList<QPair<QString, bool>>{{QStringLiteral("导出失败：路径中有一项不是文件夹"), true}}));
    EXPECT_EQ(folderEntries(folder.path()), (QStringList{QStringLiteral("blocker"), QStringLiteral("taken.html")}));

    // An existing file is replaced whole when the user confirmed.
    const QString existing = folder.filePath(QStringLiteral("old.md"));
    QFile old(existing);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old content that is longer than the new one ...................................");
    old.close();
    ASSERT_TRUE(exportTo(textClip(QStringLiteral("new")), ExportFormat::markdown, existing));
    EXPECT_EQ(readTestFile(existing), "new");
    // Only a save that was written makes its folder the next dialog's start.
    EXPECT_EQ(chooser.saved(), QStringList{existing});
}

// A text over the 2 MiB that conversion takes was written unformatted (the raw
// Markdown in a Word file, an SVG, a workbook, an HTML page; one cut topic in a map)
// while the notice said it was exported. It is refused as a conversion is, before a
// dialog opens; Markdown is the text itself and is written.
TEST_F(DocumentExporterTest, TextsOverTheConversionCapAreRefusedWhereTheyWouldBeLaidOut)
{
    const QString heading = QStringLiteral("# Too long\n\n");
    const QString tooLong = heading + QString(MarkdownDocument::maximumSourceBytes + 1 - heading.size(), u'a');
    ASSERT_TRUE(MarkdownDocument::isTooLarge(tooLong));
    const QString refusal = QStringLiteral("导出失败：文本超过 2 MB，请分段转换");
    for (ExportFormat format : allExportFormats()) {
        f.notices.clear();
        const qsizetype asked = chooser.saveRequests().size();
        const QString path = folder.filePath(QStringLiteral("long.") + fileExtension(format));
        ASSERT_TRUE(exportTo(textClip(tooLong), format, path, 60000)) << fileExtension(format).toStdString();
        if (format == ExportFormat::markdown) {
            EXPECT_EQ(readTestFile(path), tooLong.toUtf8());
            EXPECT_EQ(f.notices, (QList<QPair<QString, bool>>{{QStringLiteral("已导出：long.md"), false}}));
            continue;
        }
        EXPECT_EQ(chooser.saveRequests().size(), asked) << "no dialog for " << fileExtension(format).toStdString();
        EXPECT_EQ(f.notices, (QList<QPair<QString, bool>>{{refusal, true}})) << fileExtension(format).toStdString();
        EXPECT_EQ(finished.last(), qMakePair(QString(), false));
        EXPECT_FALSE(QFile::exists(path));
    }
    // The previews refuse it too.
    f.notices.clear();
    exporter.preview(textClip(tooLong), ExportFormat::html);
    exporter.preview(textClip(tooLong), ExportFormat::svg);
    EXPECT_TRUE(exporter.previewWindows().isEmpty());
    EXPECT_EQ(f.notices, (QList<QPair<QString, bool>>{{refusal, true}, {refusal, true}}));

    // Exactly at the cap the text is converted.
    const QString atCap = tooLong.chopped(1);
    ASSERT_FALSE(MarkdownDocument::isTooLarge(atCap));
    const QString page = folder.filePath(QStringLiteral("cap.html"));
    ASSERT_TRUE(exportTo(textClip(atCap), ExportFormat::html, page, 60000));
    EXPECT_TRUE(readTestFile(page).contains("<h1>Too long</h1>"));
}

TEST_F(DocumentExporterTest, PictureToExcelGoesToTableRecognition)
{
    QList<ClipItem> handed;
    exporter.recognizeImageTable = [&](const ClipItem &image) { handed.append(image); };
    const ClipItem picture = imageClip();
    exporter.exportClip(picture, ExportFormat::excel);
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(handed.first().id, picture.id);
    EXPECT_TRUE(chooser.saveRequests().isEmpty());
    // Other formats of a picture: nothing to export.
    exporter.exportClip(picture, ExportFormat::word);
    EXPECT_TRUE(chooser.saveRequests().isEmpty());
    EXPECT_EQ(handed.size(), 1);
}

TEST_F(DocumentExporterTest, TheStyleAndTextAreThoseOfTheMomentOfExport)
{
    chooser.holdSaves();
    f.preferences.setFontSize(17);
    exporter.exportClip(textClip(QStringLiteral("# first")), ExportFormat::html);
    // The template and the clip change while the dialog is open.
    f.preferences.setFontSize(9);
    const QString path = folder.filePath(QStringLiteral("a.html"));
    ASSERT_TRUE(chooser.answerPending(path));
    ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }));
    const QString page = QString::fromUtf8(readTestFile(path));
    EXPECT_TRUE(page.contains(QStringLiteral("font-size:17pt")));
    EXPECT_TRUE(page.contains(QStringLiteral("<h1>first</h1>")));
}

TEST_F(DocumentExporterTest, PdfIsA4AtTheTemplateMargins)
{
    const DocumentStyle style = f.preferences.documentStyle();
    DocumentStyle inch = style;
    inch.templateStyle.margins = PageMargins{2.54, 2.54, 2.54, 2.54};
    const QPageLayout layout = PDFExporter::pageLayout(inch);
    EXPECT_NEAR(layout.fullRect(QPageLayout::Point).width(), 595, 0.01);
    EXPECT_NEAR(layout.fullRect(QPageLayout::Point).height(), 842, 0.01);
    EXPECT_NEAR(layout.margins(QPageLayout::Point).left(), 72, 0.01);
    EXPECT_NEAR(layout.paintRect(QPageLayout::Point).width(), 451, 0.01);

    // Margins that leave no room, or are no numbers, are reduced.
    DocumentStyle wild = style;
    wild.templateStyle.margins = PageMargins{-3, std::numeric_limits<double>::quiet_NaN(), 15, 15};
    const QPageLayout reduced = PDFExporter::pageLayout(wild);
    EXPECT_EQ(reduced.margins(QPageLayout::Point).top(), 0);
    EXPECT_EQ(reduced.margins(QPageLayout::Point).bottom(), 0);
    EXPECT_NEAR(reduced.paintRect(QPageLayout::Point).width(), PDFExporter::minimumTextSize, 0.01);

    // A page too long for the web engine goes through Qt's rich text: A4, the text in order.
    const QString path = folder.filePath(QStringLiteral("long.pdf"));
    std::optional<bool> written;
    const QString report = QStringLiteral("# Plan: Q2/Q3\n\n季度报告\n\n| a | b |\n|---|---|\n| 1 | 2 |");
    PDFExporter::write(MarkdownDocument(report).html(inch, false), PDFExporter::pageLayout(inch), path, [&](bool ok, const QString &) { written = ok; }, {}, 0);
    ASSERT_TRUE(waitUntil([&] { return written.has_value(); }, 30000));
    EXPECT_TRUE(*written);
    const QByteArray info = runToEnd(QStringLiteral("pdfinfo"), {path});
    EXPECT_TRUE(info.contains("Page size:       595 x 842 pts (A4)")) << info.constData();
    const QString text = QString::fromUtf8(runToEnd(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}));
    EXPECT_TRUE(text.indexOf(QStringLiteral("Plan: Q2/Q3")) >= 0
                && text.indexOf(QStringLiteral("季度报告")) > text.indexOf(QStringLiteral("Plan")))
        << text.toStdString();

    EXPECT_EQ(PDFExporter::printPage(QStringLiteral("<style>body{margin:1cm}</style><body>")),
              QStringLiteral("<style>body{margin:1cm}@media print{html,body{margin:0!important}}</style><body>"));
}

TEST_F(DocumentExporterTest, RichTextPdfCountsItsPagesAndStopsAtTheNextPageWhenCancelled)
{
    const DocumentStyle style = f.preferences.documentStyle();
    const QPageLayout layout = PDFExporter::pageLayout(style);
    const QString page = MarkdownDocument(longText(2000)).html(style, false);

    // Every page is counted, and the count is the file's.
    WorkProgress whole;
    const QByteArray pdf = PDFExporter::richTextPdf(page, layout, &whole);
    const QString path = folder.filePath(QStringLiteral("counted.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pdf);
    file.close();
    ASSERT_GT(whole.total(), 10);
    EXPECT_EQ(whole.done(), whole.total());
    const QByteArray info = runToEnd(QStringLiteral("pdfinfo"), {path});
    const qsizetype pages = info.indexOf("Pages:");
    ASSERT_GE(pages, 0) << info.constData();
    EXPECT_EQ(info.mid(pages + 6, info.indexOf('\n', pages) - pages - 6).trimmed().toLongLong(), whole.total());

    // Cancelled before it starts: nothing.
    WorkProgress early;
    early.cancel();
    EXPECT_TRUE(PDFExporter::richTextPdf(page, layout, &early).isEmpty());
    EXPECT_EQ(early.done(), 0);

    // Cancelled while drawing: it stops at the next page, long before the last.
    auto drawing = std::make_shared<WorkProgress>();
    QFuture<QByteArray> running = runOnPool<QByteArray>([&] { return PDFExporter::richTextPdf(page, layout, drawing.get()); });
    ASSERT_TRUE(waitUntil([&] { return drawing->done() >= 1; }, 60000));
    drawing->cancel();
    const qint64 seen = drawing->done();
    running.waitForFinished();
    EXPECT_TRUE(running.result().isEmpty());
    EXPECT_LE(drawing->done(), seen + 1);
    EXPECT_LT(drawing->done(), drawing->total());
}

TEST_F(DocumentExporterTest, ALongExportShowsItsProgressAndACancelWritesNothing)
{
    Localization::install(QStringLiteral("en"));
    const QString path = folder.filePath(QStringLiteral("long.pdf"));
    chooser.answerSaves(path);
    int changes = 0;
    QObject::connect(&exporter, &DocumentExporter::exportsChanged, &exporter, [&] { ++changes; });
    // Asked for from a window, the progress window stands over it: above it, and not
    // lost behind it after a click.
    QWidget history;
    history.setWindowTitle(QStringLiteral("History"));
    history.show();
    QApplication::setActiveWindow(&history);
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &history; }, 5000));
    exporter.exportClip(textClip(longText(22000)), ExportFormat::pdf);
    EXPECT_TRUE(exporter.isExporting(ExportFormat::pdf));
    EXPECT_FALSE(exporter.isExporting(ExportFormat::word));

    // A window of its own comes up while the pages are drawn.
    ASSERT_TRUE(waitUntil([&] { return exporter.progressWindows().size() == 1; }, 30000));
    ExportProgressWindow *window = exporter.progressWindows().first();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Exporting"));
    EXPECT_EQ(window->message()->text(), QStringLiteral("Exporting “long.pdf”…"));
    EXPECT_EQ(window->view()->cancelButton()->text(), QStringLiteral("Cancel"));
    EXPECT_FALSE(window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(window->parentWidget(), &history);
    EXPECT_TRUE(window->isWindow());
    QProgressBar *bar = window->view()->bar();
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 0 && bar->value() > 0; }, 60000));
    EXPECT_TRUE(window->view()->detail()->text().startsWith(QStringLiteral("Page ")));
    EXPECT_TRUE(window->view()->detail()->text().endsWith(QStringLiteral(" of ") + QString::number(bar->maximum())));
    Localization::install(Localization::sourceLanguage);

    // A second PDF export waits: no dialog, a notice, and the running one comes forward.
    exporter.exportClip(textClip(markdown), ExportFormat::pdf);
    EXPECT_EQ(chooser.saveRequests().size(), 1);
    EXPECT_EQ(f.notices.last(), qMakePair(QStringLiteral("PDF 导出仍在进行，请等它完成或先取消"), false));

    const QPointer<ExportProgressWindow> gone(window);
    window->view()->cancelButton()->click();
    EXPECT_EQ(finished.last(), qMakePair(path, false));
    EXPECT_EQ(f.notices.last(), qMakePair(QStringLiteral("已取消导出：long.pdf"), false));
    EXPECT_FALSE(exporter.isExporting(ExportFormat::pdf));
    EXPECT_EQ(exporter.runningExports(), 0);
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(exporter.progressWindows().isEmpty());
    EXPECT_FALSE(window->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    // The drawing stops at its next page, and nothing is ever written.
    QThreadPool::globalInstance()->waitForDone();
    runEventLoopFor(200);
    EXPECT_TRUE(folderEntries(folder.path()).isEmpty()) << folderEntries(folder.path()).join(u' ').toStdString();
    EXPECT_EQ(finished.size(), 1);
}

TEST_F(DocumentExporterTest, OneExportOfAFormatAtATimeAndTheEndCancelsThemAll)
{
    chooser.holdSaves();
    const ClipItem item = textClip(markdown);
    // The dialog counts: a second PDF export asks nothing while the first's is open.
    exporter.exportClip(item, ExportFormat::pdf);
    exporter.exportClip(item, ExportFormat::pdf);
    exporter.exportClip(item, ExportFormat::word);
    EXPECT_EQ(chooser.pendingCount(), 2);
    EXPECT_EQ(f.notices, (QList<QPair<QString, bool>>{{QStringLiteral("PDF 导出仍在进行，请等它完成或先取消"), false}}));
    EXPECT_TRUE(exporter.isExporting(ExportFormat::pdf));
    EXPECT_TRUE(exporter.isExporting(ExportFormat::word));

    // The end of the program stops the running exports: nothing written, nothing said.
    f.notices.clear();
    ASSERT_TRUE(chooser.answerPending(folder.filePath(QStringLiteral("long.pdf"))));
    exporter.cancelAll();
    EXPECT_EQ(exporter.runningExports(), 0);
    EXPECT_FALSE(exporter.isExporting(ExportFormat::pdf));
    EXPECT_EQ(finished.size(), 2);
    // A dialog answered after the end writes nothing either.
    ASSERT_TRUE(chooser.answerPending(folder.filePath(QStringLiteral("late.docx"))));
    QThreadPool::globalInstance()->waitForDone();
    runEventLoopFor(300);
    EXPECT_TRUE(folderEntries(folder.path()).isEmpty());
    EXPECT_TRUE(f.notices.isEmpty());
    EXPECT_EQ(finished.size(), 2);

    // Afterwards a PDF export runs again.
    chooser.answerSaves(folder.filePath(QStringLiteral("again.pdf")));
    exporter.exportClip(item, ExportFormat::pdf);
    ASSERT_TRUE(waitUntil([&] { return finished.size() == 3; }, 60000));
    EXPECT_EQ(finished.last(), qMakePair(folder.filePath(QStringLiteral("again.pdf")), true));
}

TEST_F(DocumentExporterTest, PreviewWindowsShowThePageAndExportTheClip)
{
    const ClipItem item = textClip(markdown);
    for (ExportFormat format : {ExportFormat::word, ExportFormat::pdf, ExportFormat::excel, ExportFormat::markdown,
                                ExportFormat::xmind})
        exporter.preview(item, format);
    exporter.preview(filesClip({QStringLiteral("/tmp/x")}), ExportFormat::html);
    EXPECT_TRUE(exporter.previewWindows().isEmpty());

    exporter.preview(item, ExportFormat::html);
    exporter.preview(item, ExportFormat::svg);
    exporter.preview(item, ExportFormat::svg);
    ASSERT_EQ(exporter.previewWindows().size(), 3);
    ExportPreviewWindowController *html = exporter.previewWindows()[0];
    ExportPreviewWindowController *svg = exporter.previewWindows()[1];
    EXPECT_EQ(html->windowTitle(), QStringLiteral("预览 HTML"));
    EXPECT_EQ(svg->windowTitle(), QStringLiteral("预览 SVG"));
    // 900 × 680, cut to the 800 × 800 test screen less the frame it will have.
    EXPECT_EQ(html->size(), QSize(796, 680));
    EXPECT_EQ(html->minimumSize(), QSize(480, 360));
    const DocumentStyle style = f.preferences.documentStyle();
    EXPECT_EQ(html->view()->html(), ExportPage::renderedHTML(markdown, style));
    EXPECT_EQ(svg->view()->html(), ExportPage::svgPreviewPage(ExportPage::svg(markdown, style)));
    EXPECT_EQ(html->view()->exportButton()->text(), QStringLiteral("导出…"));

    // Closing one leaves the others, whose button still exports the clip. Escape closes
    // it, as Ctrl+W does (a preview window ignored both), when nothing in it used the key.
    svg->show();
    svg->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(svg));
    svg->view()->exportButton()->setFocus();
    QTest::keyClick(svg->view()->exportButton(), Qt::Key_Escape);
    EXPECT_EQ(exporter.previewWindows().size(), 2);
    ExportPreviewWindowController *other = exporter.previewWindows()[1];
    chooser.answerSaves(folder.filePath(QStringLiteral("from-preview.svg")));
    other->view()->exportButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }));
    EXPECT_EQ(readTestFile(folder.filePath(QStringLiteral("from-preview.svg"))), ExportPage::svg(markdown, style).toUtf8());
    // The window stays open after exporting.
    EXPECT_EQ(exporter.previewWindows().size(), 2);
    EXPECT_TRUE(other->isVisible());

    // While its export runs, the progress and a cancel stand in its header and the
    // button waits; a cancel there writes nothing.
    chooser.holdSaves();
    other->view()->exportButton()->click();
    EXPECT_EQ(other->view()->progress(), nullptr);
    ASSERT_TRUE(chooser.answerPending(folder.filePath(QStringLiteral("cancelled.svg"))));
    ASSERT_NE(other->view()->progress(), nullptr);
    EXPECT_FALSE(other->view()->exportButton()->isEnabled());
    EXPECT_TRUE(exporter.progressWindows().isEmpty());
    other->view()->progress()->cancelButton()->click();
    EXPECT_EQ(finished.last(), qMakePair(folder.filePath(QStringLiteral("cancelled.svg")), false));
    EXPECT_EQ(other->view()->progress(), nullptr);
    EXPECT_TRUE(other->view()->exportButton()->isEnabled());
    QThreadPool::globalInstance()->waitForDone();
    runEventLoopFor(200);
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("cancelled.svg"))));

    // Closing the window while its export runs moves the progress to a window of its
    // own (the export ends no sooner than the event loop hears of it).
    other->view()->exportButton()->click();
    ASSERT_TRUE(chooser.answerPending(folder.filePath(QStringLiteral("moved.svg"))));
    other->close();
    delete other;
    ASSERT_EQ(exporter.progressWindows().size(), 1);
    ASSERT_TRUE(waitUntil([&] { return !exporter.isExporting(ExportFormat::svg); }));
    EXPECT_TRUE(exporter.progressWindows().isEmpty());
    EXPECT_EQ(finished.last(), qMakePair(folder.filePath(QStringLiteral("moved.svg")), true));

    // Ctrl+W closes the last one.
    ASSERT_EQ(exporter.previewWindows().size(), 1);
    ExportPreviewWindowController *last = exporter.previewWindows().first();
    last->show();
    last->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(last));
    last->view()->exportButton()->setFocus();
    QTest::keyClick(last->view()->exportButton(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(exporter.previewWindows().isEmpty());
}

TEST_F(DocumentExporterTest, HtmlSourcePreviewRunsNoScriptAndLoadsNothingRemote)
{
    const RemoteLoadTrap trap;
    ASSERT_TRUE(trap.listening());
    const QString origin = trap.origin();
    const QString html = QStringLiteral(
        "<html><head><meta http-equiv=\"refresh\" content=\"0;url=%1/refresh\">"
        "<link rel=\"stylesheet\" href=\"%1/style.css\"><script src=\"%1/script.js\"></script></head>"
        "<body><div id=\"d\">clipboard page</div><img src=\"%1/image.png\"><iframe src=\"%1/frame\"></iframe>"
        "<script>document.getElementById('d').textContent='script ran';fetch('%1/fetch');</script>"
        "<svg><image href=\"%1/svg.png\"/></svg></body></html>")
                             .arg(origin);
    exporter.preview(textClip(html), ExportFormat::html);
    ASSERT_EQ(exporter.previewWindows().size(), 1);
    MarkdownPreview *preview = exporter.previewWindows().first()->view()->preview();
    bool loaded = false;
    QObject::connect(preview, &MarkdownPreview::loadFinished, preview, [&] { loaded = true; });
    ASSERT_TRUE(waitUntil([&] { return loaded; }, 30000));
    runEventLoopFor(1500);
    EXPECT_EQ(trap.connections(), 0);
    // The page shown is the clipboard's HTML as it is.
    EXPECT_TRUE(preview->lastHTML().contains(QStringLiteral("clipboard page")));
    QString text;
    bool done = false;
    preview->page()->toPlainText([&](const QString &plain) {
        text = plain;
        done = true;
    });
    ASSERT_TRUE(waitUntil([&] { return done; }, 10000));
    EXPECT_TRUE(text.contains(QStringLiteral("clipboard page")));
    EXPECT_FALSE(text.contains(QStringLiteral("script ran")));
}

} // namespace
