/*
 * Runs the image exporter from clip to files on disk, with a scripted file chooser in place of the
 * save dialog and a temporary folder as the target. The fixture records what the exporter reports:
 * the lists of written paths, the replace questions and the notices. An export ends
 * asynchronously, so tests start it, wait for the recorded list to grow and only then look at the
 * folder, the preferences and the last notice. An empty list of paths is how a cancelled or failed
 * export ends.
 */
#include "CommandTestSupport.h"
#include "PlatformTestSupport.h"
#include "TestEnvironment.h"

#include "desktop/ExportProgressWindow.h"
#include "export/ImageExporter.h"
#include "platform/fake/FakeFileChooser.h"
#include "store/ImageExportTemplateStore.h"
#include "support/UuidText.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QMessageBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// An unreadable file gives an empty string instead of a failure here; it shows up later, where a
// test expects at least three pages.
QString sample()
{
    QFile file(TestEnvironment::testData(QStringLiteral("document/pages.md")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The exporter is built from f.store, the styles and the chooser, so it is declared after them and
// destroyed before them.
class ImageExporterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnvironment::resetFolders();
        styles = std::make_unique<ImageExportTemplateStore>(f.defaults);
        exporter = std::make_unique<ImageExporter>(f.store, *styles, chooser);
        QObject::connect(exporter.get(), &ImageExporter::exportFinished, exporter.get(),
                         [this](const QStringList &written) { finished.append(written); });
        // Answers at once, with the value `replace` has when the question comes, so a test sets
        // `replace` before it starts the export.
        exporter->setReplaceQuestion([this](const QStringList &existing, std::function<void(bool)> answer) {
            asked.append(existing);
            answer(replace);
        });
    }

    // Exports and waits for the end; the chooser answers `path` and `choices`.
    bool exportTo(const ClipItem &item, const std::optional<QString> &path, const QStringList &choices = {},
                  const QString &styleID = QString())
    {
        // A path of nullopt plays the user cancelling the dialog. That still ends in
        // exportFinished, so the wait below succeeds for it too.
        chooser.answerSaves(path);
        chooser.answerChoices(choices);
        // Counted before the export starts, so an end reported from inside exportImage is not
        // missed.
        const qsizetype before = finished.size();
        if (styleID.isEmpty())
            exporter->exportImage(item);
        else
            exporter->exportImage(item, styleID);
        // True means only that the export ended within a minute, not that it wrote anything;
        // callers check finished.last() for that.
        return waitUntil([&] { return finished.size() > before; }, 60000);
    }

    RouterFixture f;
    FakeFileChooser chooser;
    std::unique_ptr<ImageExportTemplateStore> styles;
    std::unique_ptr<ImageExporter> exporter;
    QTemporaryDir folder;
    // One entry per ended export, with the paths in page order.
    QList<QStringList> finished;
    // One entry per replace question, so its size also tells whether a question was asked at all.
    QList<QStringList> asked;
    bool replace = true;
};

} // namespace

TEST_F(ImageExporterTest, TheDialogOffersNameFormatAndScale)
{
    ASSERT_TRUE(exportTo(textClip(QStringLiteral("# Plan: Q2/Q3\n\ntext")), std::nullopt));
    const FileChooser::SaveRequest &request = chooser.saveRequests().last();
    EXPECT_EQ(request.title, QStringLiteral("导出图片"));
    // The heading mark is dropped, and the colon and the slash each become a space. The colon
    // already had a space after it, hence two spaces after "Plan" and one between Q2 and Q3.
    EXPECT_EQ(request.suggestedName, QStringLiteral("Plan  Q2 Q3.png"));
    EXPECT_EQ(request.extension, QStringLiteral("png"));
    ASSERT_EQ(request.choices.size(), 2);
    EXPECT_EQ(request.choices[0].label, QStringLiteral("导出格式"));
    EXPECT_EQ(request.choices[0].selected, QStringLiteral("png"));
    QStringList kinds;
    for (const FileChooser::SaveOption &option : request.choices[0].options)
        kinds.append(option.title + "/" + option.value + "/" + option.extension);
    EXPECT_EQ(kinds, (QStringList{"PNG/png/png", "JPEG/jpeg/jpeg", "WebP/webp/webp"}));
    EXPECT_EQ(request.choices[1].label, QStringLiteral("导出倍率"));
    EXPECT_EQ(request.choices[1].selected, QStringLiteral("2")); // never picked: the 2x it is made at
    EXPECT_EQ(request.choices[1].options.size(), 4);
    // A cancelled dialog changes no preference and writes nothing.
    EXPECT_FALSE(f.defaults.isStored(ImageExporter::formatKey));
    EXPECT_FALSE(f.defaults.isStored(ImageExporter::scaleKey));
    EXPECT_TRUE(f.notices.isEmpty());

    // Nothing to export: a notice and no dialog.
    for (const ClipItem &item : {textClip(QStringLiteral(" \n\t ")), imageClip()}) {
        // Blank text and an image clip are both refused before the chooser is reached, so the
        // count stays at 1 from the cancelled dialog above.
        exporter->exportImage(item);
        EXPECT_EQ(chooser.saveRequests().size(), 1);
    }
    // The flag beside each notice is true for refusals and failures like these, and false for a
    // success, a cancel or an export still running.
    EXPECT_EQ(f.notices, (QList<QPair<QString, bool>>{{QStringLiteral("请先复制要导出的 Markdown 或文字。"), true},
                                                      {QStringLiteral("请先复制要导出的 Markdown 或文字。"), true}}));
}

TEST_F(ImageExporterTest, PagesAreWrittenAsASeriesAtTheChosenScaleAndRemembered)
{
    const QString chosen = folder.filePath(QStringLiteral("Notes.png"));
    ASSERT_TRUE(exportTo(textClip(sample()), chosen));
    const QStringList written = finished.last();
    ASSERT_GE(written.size(), 3);
    QStringList expected{QStringLiteral("Notes.png")};
    // The first page keeps the chosen name and numbering starts at 2, so three pages give
    // Notes.png, Notes-2.png and Notes-3.png.
    for (int page = 2; page <= written.size(); ++page)
        expected.append(QStringLiteral("Notes-%1.png").arg(page));
    // Sorted because page order is not name order: "-" comes before ".", which puts Notes-2.png
    // ahead of Notes.png.
    EXPECT_EQ(folderEntries(folder.path()), [&] { QStringList sorted = expected; sorted.sort(); return sorted; }());
    for (const QString &path : written) {
        QImageReader reader(path);
        EXPECT_EQ(reader.format(), "png");
        EXPECT_EQ(reader.size(), QSize(880, 1172)); // never picked: 2x
    }
    const QString folderName = QDir(folder.path()).dirName();
    // A series is announced by its page count and folder name; a single page, further down, by its
    // file name.
    EXPECT_EQ(f.notices.last(), qMakePair(QStringLiteral("已导出 %1 张图片到 %2").arg(written.size()).arg(folderName), false));
    EXPECT_EQ(f.defaults.string(ImageExporter::formatKey), QStringLiteral("png"));
    EXPECT_EQ(f.defaults.integer(ImageExporter::scaleKey), 2);
    EXPECT_EQ(chooser.saved().last(), chosen);

    // JPEG at 1x under "photo.jpg" keeps the user's extension; the picks are remembered
    // and offered next time.
    ASSERT_TRUE(exportTo(textClip(sample()), folder.filePath(QStringLiteral("photo.jpg")), {"jpeg", "1"}));
    EXPECT_EQ(finished.last().first(), folder.filePath(QStringLiteral("photo.jpg")));
    // The page number goes between the base name and the extension the user typed.
    EXPECT_EQ(finished.last()[1], folder.filePath(QStringLiteral("photo-2.jpg")));
    QImageReader jpeg(finished.last().first());
    EXPECT_EQ(jpeg.format(), "jpeg");
    // A page is 440 by 586 at 1x, which gives the 880 by 1172 above at 2x and 1320 by 1758 below
    // at 3x.
    EXPECT_EQ(jpeg.size(), QSize(440, 586));
    // Cancelled on purpose: this export only opens the dialog to show what it now offers.
    ASSERT_TRUE(exportTo(textClip(QStringLiteral("one page")), std::nullopt));
    EXPECT_EQ(chooser.saveRequests().last().choices[0].selected, QStringLiteral("jpeg"));
    EXPECT_EQ(chooser.saveRequests().last().choices[1].selected, QStringLiteral("1"));
    EXPECT_EQ(chooser.saveRequests().last().suggestedName, QStringLiteral("one page.jpeg"));

    // WebP in another style; a single page is named as chosen.
    const QString dark = UuidText::toString(styles->templates()[3].id);
    ASSERT_TRUE(exportTo(textClip(QStringLiteral("one page")), folder.filePath(QStringLiteral("one.webp")), {"webp", "3"}, dark));
    EXPECT_EQ(finished.last(), QStringList{folder.filePath(QStringLiteral("one.webp"))});
    QImageReader webp(finished.last().first());
    EXPECT_EQ(webp.format(), "webp");
    const QImage page = webp.read();
    EXPECT_EQ(page.size(), QSize(1320, 1758));
    // The dark style's background, 1E2126, within what lossy WebP shifts.
    const QColor corner = page.pixelColor(3, 3);
    // Sums the distance over the three channels. A corner of 20 21 28 in hex is off by 2 + 0 + 2 =
    // 4 and passes; a total of 7 fails.
    EXPECT_LE(std::abs(corner.red() - 0x1E) + std::abs(corner.green() - 0x21) + std::abs(corner.blue() - 0x26), 6);
    EXPECT_EQ(f.notices.last(), qMakePair(QStringLiteral("已导出：one.webp"), false));
}

TEST_F(ImageExporterTest, ExistingFilesOfTheSeriesAreReplacedOnlyWhenTheUserSaysSo)
{
    // An earlier export left Notes-2.png and Notes-3.png; the dialog asked about Notes.png.
    for (const char *name : {"Notes.png", "Notes-2.png", "Notes-3.png"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Text no image file could hold, so a later read tells an untouched file from a replaced
        // one.
        file.write("earlier");
    }
    const QString chosen = folder.filePath(QStringLiteral("Notes.png"));
    replace = false;
    ASSERT_TRUE(exportTo(textClip(sample()), chosen));
    ASSERT_EQ(asked.size(), 1); // once, naming the others only
    // Notes.png is left out because the save dialog has already asked about it.
    EXPECT_EQ(asked.last(), (QStringList{folder.filePath("Notes-2.png"), folder.filePath("Notes-3.png")}));
    EXPECT_TRUE(finished.last().isEmpty());
    // "No" leaves every file as it was, the chosen one too, and no temporary file.
    EXPECT_EQ(folderEntries(folder.path()), (QStringList{"Notes-2.png", "Notes-3.png", "Notes.png"}));
    for (const QString &name : folderEntries(folder.path()))
        EXPECT_EQ(readTestFile(folder.filePath(name)), "earlier");
    EXPECT_EQ(f.notices.last(), qMakePair(QStringLiteral("已取消导出：Notes.png"), false));

    replace = true;
    ASSERT_TRUE(exportTo(textClip(sample()), chosen));
    EXPECT_EQ(asked.size(), 2);
    EXPECT_GE(finished.last().size(), 3);
    // The start of the PNG signature proves that the old text is gone from each file.
    for (const QString &path : finished.last())
        EXPECT_TRUE(readTestFile(path).startsWith("\x89PNG"));
    // No question when only the chosen name existed.
    ASSERT_TRUE(exportTo(textClip(QStringLiteral("one page")), folder.filePath(QStringLiteral("Notes.png"))));
    // Notes-2.png and Notes-3.png are still in the folder, but a single page does not use those
    // names, so the count stays at 2.
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(ImageExporter::replaceQuestionText({"/a/x-2.png"}), QStringLiteral("“x-2.png”已经存在。要替换它吗？"));
    // With several files the text names the first one and counts them all, that one included.
    EXPECT_EQ(ImageExporter::replaceQuestionText({"/a/x-2.png", "/a/x-3.png"}),
              QStringLiteral("“x-2.png”等 2 个文件已经存在。要替换它们吗？"));
}

TEST_F(ImageExporterTest, FailuresSayWhyAndLeaveNothingBehind)
{
    // A page's name is taken by a folder: nothing of the series is written.
    QDir(folder.path()).mkpath(QStringLiteral("Notes-2.png"));
    ASSERT_TRUE(exportTo(textClip(sample()), folder.filePath(QStringLiteral("Notes.png"))));
    EXPECT_TRUE(finished.last().isEmpty());
    // Notes.png was free and is still absent: one page that cannot be placed keeps the whole
    // series from being written.
    EXPECT_EQ(folderEntries(folder.path()), QStringList{"Notes-2.png"});
    ASSERT_FALSE(f.notices.isEmpty());
    EXPECT_TRUE(f.notices.last().first.startsWith(QStringLiteral("导出失败：")));
    EXPECT_TRUE(f.notices.last().second);

    // The memory of a page is not there: an error notice, not a crash.
    exporter->setPageAllocator([](const QSize &) { return QImage(); });
    ASSERT_TRUE(exportTo(textClip(sample()), folder.filePath(QStringLiteral("Other.png"))));
    EXPECT_EQ(f.notices.last(), qMakePair(QStringLiteral("导出失败：内存不足，无法生成第 1 页图片"), true));
    EXPECT_EQ(folderEntries(folder.path()), QStringList{"Notes-2.png"});
    // Cleared so that the next failure comes from the text and not from the allocator.
    exporter->setPageAllocator({});

    // Only rules: no page at all.
    ASSERT_TRUE(exportTo(textClip(QStringLiteral("---\n\n---\n")), folder.filePath(QStringLiteral("Rules.png"))));
    EXPECT_EQ(f.notices.last(), qMakePair(QStringLiteral("导出失败：无法生成图片"), true));
    // Over the conversion cap: refused before the dialog.
    const qsizetype requests = chooser.saveRequests().size();
    // Each "a" is one byte in UTF-8, so this text is exactly one byte over the limit.
    exporter->exportImage(textClip(QString(MarkdownDocument::maximumSourceBytes + 1, QLatin1Char('a'))));
    EXPECT_EQ(chooser.saveRequests().size(), requests);
    EXPECT_EQ(f.notices.last(), qMakePair(QStringLiteral("导出失败：文本超过 2 MB，请分段转换"), true));
}

TEST_F(ImageExporterTest, OneExportAtATimeAndTheNoticeSaysWhatWasLeftOut)
{
    // Keeps the dialog unanswered until answerPending, so the second export arrives while the
    // first is still waiting for a path.
    chooser.holdSaves();
    QString longText;
    for (int i = 0; i < 2500; ++i)
        longText += QStringLiteral("第%1段，这是一段用来测试页数上限的中文文字，足够长以便换行。\n\n").arg(i);
    exporter->exportImage(textClip(longText));
    // The exporter counts as busy from the moment the dialog is open, before any page is made.
    EXPECT_TRUE(exporter->isExportingImages());
    exporter->exportImage(textClip(QStringLiteral("second")));
    EXPECT_EQ(chooser.saveRequests().size(), 1);
    EXPECT_EQ(f.notices.last(), qMakePair(QStringLiteral("图片导出仍在进行，请等它完成或先取消"), false));
    const qsizetype before = finished.size();
    ASSERT_TRUE(chooser.answerPending(folder.filePath(QStringLiteral("Long.png"))));
    // A long export shows its progress window.
    ASSERT_TRUE(waitUntil([&] { return exporter->progressWindow() != nullptr || finished.size() > before; }, 60000));
    // The wait before this one also accepts an export that has already ended, so a fast run does
    // not fail for want of a window.
    ASSERT_TRUE(waitUntil([&] { return finished.size() > before; }, 120000));
    // The text runs past the limit of 100 pages; the first 100 are written and the notice mentions
    // the rest.
    EXPECT_EQ(finished.last().size(), 100);
    EXPECT_EQ(f.notices.last(),
              qMakePair(QStringLiteral("已导出 100 张图片到 %1（超过 100 页的内容没有导出）").arg(QDir(folder.path()).dirName()),
                        false));
    EXPECT_FALSE(exporter->isExportingImages());
}

TEST_F(ImageExporterTest, ACancelWritesNothing)
{
    QString longText;
    for (int i = 0; i < 2500; ++i)
        longText += QStringLiteral("第%1段，这是一段用来测试取消的中文文字，足够长以便换行。\n\n").arg(i);
    chooser.answerSaves(folder.filePath(QStringLiteral("Cancelled.png")));
    const qsizetype before = finished.size();
    // Called directly because exportTo would wait for the end, and the cancel has to come in the
    // middle.
    exporter->exportImage(textClip(longText));
    // Also stops when the export ends, so a run too fast to cancel fails at the next check with
    // its message instead of using up the minute.
    ASSERT_TRUE(waitUntil([&] { return exporter->progressWindow() != nullptr || finished.size() > before; }, 60000));
    ASSERT_NE(exporter->progressWindow(), nullptr) << "the export ended before its progress showed";
    exporter->progressWindow()->close(); // the window's close is its cancel
    ASSERT_TRUE(waitUntil([&] { return finished.size() > before; }));
    EXPECT_TRUE(finished.last().isEmpty());
    EXPECT_EQ(f.notices.last(), qMakePair(QStringLiteral("已取消导出：Cancelled.png"), false));
    // The work on the thread pool ends at its next page and leaves nothing either.
    QThreadPool::globalInstance()->waitForDone();
    // Looked at only once the pool is idle; an earlier look could miss a file written late.
    EXPECT_TRUE(folderEntries(folder.path()).isEmpty());
}
