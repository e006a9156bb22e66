// The image table exporter on a real clip store, with an engine of the test's own on
// this machine, a cloud service on loopback, secrets in memory and a file chooser that
// answers at once: what each run posts, offers and keeps, and how it ends.
#include "CommandTestSupport.h"
#include "FakeTableService.h"
#include "LoopbackTestClient.h"
#include "PlatformTestSupport.h"

#include "desktop/ExportProgressView.h"
#include "desktop/ExportProgressWindow.h"
#include "imagetables/ImageTableExporter.h"
#include "imagetables/LocalTableEngineLoader.h"
#include "platform/fake/FakeFileChooser.h"
#include "platform/fake/FakeSecretStore.h"
#include "settings/Localization.h"
#include "support/WorkProgress.h"
#include "tables/BaiduKeys.h"
#include "tables/BaiduTableClient.h"

#include <QFile>
#include <QLabel>
#include <QLoggingCategory>
#include <QMutex>
#include <QTemporaryDir>
#include <QThreadPool>

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <random>

namespace {

using Engine = ImageTableExporter::Engine;
using Kind = TableRecognitionError::Kind;

// Each cell gives its text, its first and last row, and its first and last column, counted from 0
// with both ends included. "地区" covers rows 0–1 of column 0 and "销售" covers row 0 of columns 1–2,
// so the four cells fill two rows of three columns with no gap or overlap.
const RecognizedTable table{{{QStringLiteral("地区"), {0, 1}, {0, 0}},
                             {QStringLiteral("销售"), {0, 0}, {1, 2}},
                             {QStringLiteral("Q1"), {1, 1}, {1, 1}},
                             {QStringLiteral("Q2"), {1, 1}, {2, 2}}},
                            {},
                            {},
                            {},
                            0};

// The on-device engine as the test wants it: its tables or error, reported cell by cell,
// optionally held at its first cell until released (or cancelled).
class FakeEngine final : public LocalTableEngine {
public:
    Status status() override { return ready; }
    void prepare() override
    {
        // The call is counted and marked as under way before it waits, so a test that sees
        // preparing turn true knows that the worker is inside prepare() and stays there until
        // holdPrepare is cleared.
        ++prepares;
        preparing = true;
        while (holdPrepare)
            QThread::msleep(2);
        preparing = false;
    }
    void release() override
    {
        ++releases;
        // Once true this stays true, so a release() that came during a load still shows when the
        // test looks after the load has ended.
        releasedWhilePreparing = releasedWhilePreparing || preparing;
    }
    // An unhindered call reports 0 to 4 of 4 and then returns the prepared answer. A progress
    // callback that returns false ends the call as cancelled, whatever the answer holds.
    TableResult<QList<RecognizedTable>> recognize(const QImage &image, const Progress &progress) override
    {
        ++calls;
        lastSize = image.size();
        for (int cell = 0; cell <= 4; ++cell) {
            if (!progress(cell, 4))
                return TableRecognitionError::of(Kind::cancelled);
            // While held, the same report, cell 1 of 4, is repeated every 5 ms. Asking again is
            // what lets a cancellation through: a plain wait would never see the callback return
            // false. The stopped flag is set on this path alone, so it proves that the
            // cancellation reached an engine that was at work.
            while (hold && cell == 1) {
                if (!progress(cell, 4)) {
                    stopped = true;
                    return TableRecognitionError::of(Kind::cancelled);
                }
                QThread::msleep(5);
            }
        }
        return answer;
    }

    Status ready;
    TableResult<QList<RecognizedTable>> answer = QList<RecognizedTable>{table};
    std::atomic<bool> hold = false;
    std::atomic<bool> stopped = false;
    std::atomic<int> calls = 0;
    // Not atomic, unlike the counters and flags around it, so a test should read it after the run
    // has ended and not while the engine may be writing it.
    QSize lastSize;
    std::atomic<bool> holdPrepare = false;
    std::atomic<bool> preparing = false;
    std::atomic<int> prepares = 0;
    std::atomic<int> releases = 0;
    std::atomic<bool> releasedWhilePreparing = false;
};

QByteArray picture(int width = 40, int height = 30)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return encodedImage(image, "png");
}

// A PNG whose header claims 100,000 × 100,000 pixels: decoding it would take 40 GB.
QByteArray bomb()
{
    QByteArray png = picture();
    // IHDR's width and height follow the signature (8), the length (4) and "IHDR" (4);
    // its checksum covers the chunk's type and data (4 + 13 bytes).
    const char size[] = {0, 1, char(0x86), char(0xa0)};
    // 100,000 is 0x000186A0, stored with the high byte first as 00 01 86 A0. The length 4 has to
    // be passed because the first byte is zero, and a QByteArray made from a plain C string would
    // end there.
    png.replace(16, 4, QByteArray(size, 4));
    png.replace(20, 4, QByteArray(size, 4));
    // Computed after both sizes are replaced, since it covers them. With the old checksum a reader
    // could turn the file away as damaged, and the tests would no longer reach the refusal for
    // size. It goes to offset 29, which is 16 plus the 13 data bytes.
    const quint32 crc = StoredZIP::crc32(png.mid(12, 17));
    const char sum[] = {char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)};
    png.replace(29, 4, QByteArray(sum, 4));
    return png;
}

// Holds an exporter with its fakes and records what it signals. The order of the members matters:
// the exporter is given the store, chooser, secrets and loader, and the loader the engine, so
// these are declared first and thereby built before it and destroyed after it.
class ImageTableExporterTest : public ::testing::Test {
protected:
    RouterFixture f;
    FakeFileChooser chooser;
    FakeSecretStore secrets;
    FakeEngine engine;
    LocalTableEngineLoader loader{&engine};
    ImageTableExporter exporter{f.store, chooser, secrets, loader};
    QTemporaryDir folder;
    QList<std::optional<TableRecognitionError>> endings;
    QList<QPair<QString, bool>> saves;
    int activeChanges = 0;

    void SetUp() override
    {
        // An ending without a value means that the run succeeded; otherwise it holds the error,
        // with cancellation counted as one.
        QObject::connect(&exporter, &ImageTableExporter::finished, &exporter,
                         [this](const std::optional<TableRecognitionError> &error) { endings.append(error); });
        QObject::connect(&exporter, &ImageTableExporter::saved, &exporter,
                         [this](const QString &path, bool written) { saves.append({path, written}); });
        QObject::connect(&exporter, &ImageTableExporter::activeIDChanged, &exporter, [this] { ++activeChanges; });
        // Every save dialog of a test is answered with this one path, so a later export writes to
        // the same file as an earlier one.
        chooser.answerSaves(folder.filePath(QStringLiteral("table.xlsx")));
    }
    void TearDown() override
    {
        // The hold is lifted before the wait, because an engine still held at its first cell would
        // keep its worker busy and the wait might not end. The wait itself keeps pool work from
        // using the engine after the fixture has destroyed it.
        engine.hold = false;
        QThreadPool::globalInstance()->waitForDone();
    }

    // Starts a run and waits for its end (or for the save dialog of a remembered one).
    void run(const ClipItem &item, Engine with)
    {
        // The counts are taken before the call so that the wait is for something new, which lets a
        // test call this several times. A failed ASSERT in here leaves this helper but not the
        // test that called it.
        const qsizetype endsBefore = endings.size();
        const qsizetype savesBefore = saves.size();
        exporter.exportTable(item, with);
        ASSERT_TRUE(waitUntil([&] { return endings.size() > endsBefore || saves.size() > savesBefore; }, 20000));
        // Gives the chooser up to 200 ms more to have no request pending. The result is not
        // checked, so running out of time here does not fail the test.
        waitUntil([&] { return chooser.pendingCount() == 0 && saves.size() >= savesBefore; }, 200);
    }
    QStringList noticeTexts() const
    {
        QStringList texts;
        for (const auto &[text, error] : f.notices)
            texts.append(text);
        return texts;
    }
    void storeKeys(const QString &json)
    {
        bool done = false;
        secrets.write(BaiduKeys::secretService, BaiduKeys::secretAccount, json, &exporter, [&](const auto &) { done = true; });
        // The write reports through a callback that sets a local variable, so the helper has to
        // stay until it has come. It also means that the keys are in place before the caller
        // starts a run.
        ASSERT_TRUE(waitUntil([&] { return done; }));
    }
};

} // namespace

// GoogleTest uses this to print a notice when a comparison fails, so that the message shows the
// text and whether it was an error.
void PrintTo(const QPair<QString, bool> &notice, std::ostream *os)
{
    *os << '"' << notice.first.toStdString() << '"' << (notice.second ? " (error)" : "");
}

TEST_F(ImageTableExporterTest, RecognisesOffersTheWorkbookAndRemembersIt)
{
    const ClipItem clip = imageClip(picture(64, 48));
    // Called directly and not through run(), because the active clip and the first notice are
    // checked straight after the call, before the event loop has had a turn.
    exporter.exportTable(clip, Engine::local);
    EXPECT_EQ(exporter.activeID(), clip.id);
    EXPECT_EQ(f.notices.last(), qMakePair(QStringLiteral("正在识别图片中的表格…"), false));
    ASSERT_TRUE(waitUntil([&] { return !saves.isEmpty(); }, 10000));
    EXPECT_FALSE(exporter.activeID());
    EXPECT_EQ(engine.lastSize, QSize(64, 48));
    ASSERT_EQ(chooser.saveRequests().size(), 1);
    EXPECT_EQ(chooser.saveRequests().first().title, QStringLiteral("导出 Excel"));
    EXPECT_EQ(chooser.saveRequests().first().suggestedName, QStringLiteral("识别的表格.xlsx"));
    EXPECT_EQ(chooser.saveRequests().first().extension, QStringLiteral("xlsx"));
    EXPECT_EQ(saves.first(), qMakePair(folder.filePath(QStringLiteral("table.xlsx")), true));
    EXPECT_EQ(f.notices.last(), qMakePair(QStringLiteral("已导出：table.xlsx"), false));
    QFile written(folder.filePath(QStringLiteral("table.xlsx")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Compared byte for byte with a workbook built here, which relies on the same tables and style
    // giving the same bytes each time.
    EXPECT_EQ(written.readAll(), RecognizedTable::workbook({table}, f.preferences.documentStyle().table).value());
    EXPECT_EQ(chooser.saved(), QStringList({folder.filePath(QStringLiteral("table.xlsx"))}));
    // What the shelf drops into a spreadsheet when the picture is dragged with the Excel key.
    EXPECT_EQ(exporter.recognizedTables(clip), QList<RecognizedTable>({table}));

    // The same picture again: the dialog at once, nothing recognised or posted first.
    const qsizetype notices = f.notices.size();
    // The count of changes is kept because activeID() being empty afterwards would not show a run
    // that had started and ended in between. An unchanged count shows that none was started.
    const int changes = activeChanges;
    exporter.exportTable(clip, Engine::local);
    // Checked with no wait in between: for a remembered picture the dialog is asked for within the
    // call itself.
    EXPECT_EQ(chooser.saveRequests().size(), 2);
    EXPECT_FALSE(exporter.activeID());
    EXPECT_EQ(activeChanges, changes);
    EXPECT_EQ(engine.calls, 1);
    ASSERT_TRUE(waitUntil([&] { return saves.size() == 2; }));
    const QList<QPair<QString, bool>> after = f.notices.mid(notices);
    // Exactly one new notice, the one about the saved file. A second would mean that the text
    // announcing a recognition had been posted too.
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after.first(), qMakePair(QStringLiteral("已导出：table.xlsx"), false));

    // The other engine, or another table style, recognise anew.
    f.preferences.setTableBorderColor(QStringLiteral("FF0000"));
    run(clip, Engine::local);
    EXPECT_EQ(engine.calls, 2);
    // The new border colour alone makes the remembered workbook unfit for this run. Its entry is
    // not replaced but joined by a second one, so going back to the old style need not push
    // anything out here.
    EXPECT_EQ(exporter.cache().size(), 2);
}

TEST_F(ImageTableExporterTest, CellsNotReadAndCellsInDoubtAreCountedApartAndCommentedAsWhatTheyAre)
{
    // Two cells with ink but nothing read, one read in doubt (marked where it spans down
    // into row 2; its comment goes on its first position, where a spreadsheet shows it):
    // each says what to do with it.
    RecognizedTable marked = table;
    marked.cells[2].text.clear();
    marked.cells[3].text.clear();
    // Positions are row and column from 0: {1, 1} is B2 and {1, 2} is C2, both emptied above, so
    // they count as not read. {1, 0} is the lower half of "地区", which still has its text, so it
    // counts as in doubt and its comment moves up to A1. That gives the 2 and the 1 in the notice.
    marked.unread = {{1, 1}, {1, 2}, {1, 0}};
    engine.answer = QList<RecognizedTable>{marked};
    const ClipItem clip = imageClip(picture(70, 40));
    run(clip, Engine::local);
    ASSERT_EQ(saves.size(), 1);
    const QString both = QStringLiteral("已导出：table.xlsx。有 2 格未能识别，已用批注标出，请对照原图填写。"
                                        "有 1 格的识别结果可能有误，已用批注标出，请核对。");
    EXPECT_EQ(f.notices.last(), qMakePair(both, false));
    QFile written(folder.filePath(QStringLiteral("table.xlsx")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray workbook = written.readAll();
    for (const char *ref : {"B2", "C2", "A1"})
        EXPECT_TRUE(workbook.contains(QByteArray(QByteArray("<comment ref=\"") + ref + "\" authorId=\"0\">"))) << ref;

    // The same picture from memory says the same.
    exporter.exportTable(clip, Engine::local);
    // The engine is not asked again, so the counts in this notice must have been kept along with
    // the workbook.
    ASSERT_TRUE(waitUntil([&] { return saves.size() == 2; }));
    EXPECT_EQ(f.notices.last().first, both);

    // Text of the picture no cell holds is named too; a picture recognised with such text
    // says so also when its workbook comes from memory.
    RecognizedTable partly = table;
    // This table has no marked cells, so the notice holds the sentence about unplaced text and
    // neither of the other two.
    partly.unplaced = 2;
    engine.answer = QList<RecognizedTable>{partly};
    const ClipItem other = imageClip(picture(71, 40));
    run(other, Engine::local);
    ASSERT_EQ(saves.size(), 3);
    const QString unplaced = QStringLiteral("已导出：table.xlsx。图片中有 2 处文字未能放入表格，请对照原图补全。");
    EXPECT_EQ(f.notices.last(), qMakePair(unplaced, false));
    exporter.exportTable(other, Engine::local);
    ASSERT_TRUE(waitUntil([&] { return saves.size() == 4; }));
    EXPECT_EQ(f.notices.last().first, unplaced);
}

TEST_F(ImageTableExporterTest, TheSavedNoticeNamesEachKindOfMarkInBothLanguagesAndTheirPluralForms)
{
    using Marks = RecognizedTable::Marks;
    // The three numbers of marks are, in order, cells not read, cells in doubt and pieces of text
    // in no cell. The sentences follow in that order and a zero leaves its sentence out. In
    // English each number picks its own singular or plural: {3, 2, 1} gives "3 cells", "2 cells"
    // and "1 line".
    struct Case {
        Marks marks;
        const char *chinese;
        const char *english;
    };
    const Case cases[] = {
        {{}, "已导出：t.xlsx", "Exported: t.xlsx"},
        {{1, 0, 0}, "已导出：t.xlsx。有 1 格未能识别，已用批注标出，请对照原图填写。",
         "Exported: t.xlsx. 1 cell could not be read; it is marked with a comment, please fill it in from the picture."},
        {{0, 1, 0}, "已导出：t.xlsx。有 1 格的识别结果可能有误，已用批注标出，请核对。",
         "Exported: t.xlsx. 1 cell was read but may be wrong; it is marked with a comment, please check it against the "
         "picture."},
        {{0, 3, 0}, "已导出：t.xlsx。有 3 格的识别结果可能有误，已用批注标出，请核对。",
         "Exported: t.xlsx. 3 cells were read but may be wrong; they are marked with comments, please check them "
         "against the picture."},
        {{0, 0, 2}, "已导出：t.xlsx。图片中有 2 处文字未能放入表格，请对照原图补全。",
         "Exported: t.xlsx. 2 lines of text in the picture are in no cell of the table; please add them from the "
         "picture."},
        {{3, 2, 1},
         "已导出：t.xlsx。有 3 格未能识别，已用批注标出，请对照原图填写。有 2 格的识别结果可能有误，已用批注标出，请核对。"
         "图片中有 1 处文字未能放入表格，请对照原图补全。",
         "Exported: t.xlsx. 3 cells could not be read; they are marked with comments, please fill them in from the "
         "picture. 2 cells were read but may be wrong; they are marked with comments, please check them against the "
         "picture. 1 line of text in the picture is in no cell of the table; please add it from the picture."},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ImageTableExporter::savedMessage(QStringLiteral("t.xlsx"), c.marks), QString::fromUtf8(c.chinese))
            << c.chinese;
    }
    // A file name holding the placeholder stays as it is.
    EXPECT_EQ(ImageTableExporter::savedMessage(QStringLiteral("%@.xlsx"), {0, 1, 0}),
              QStringLiteral("已导出：%@.xlsx。有 1 格的识别结果可能有误，已用批注标出，请核对。"));
    EXPECT_NE(RecognizedTable::unreadComment(), RecognizedTable::doubtedComment());
    EXPECT_TRUE(RecognizedTable::unreadComment().contains(QStringLiteral("未能识别")));
    EXPECT_TRUE(RecognizedTable::doubtedComment().contains(QStringLiteral("请核对")));

    // The language holds for the whole process, not for this test alone, so it is put back at the
    // end; otherwise later tests would compare Chinese texts with English ones. The checks in
    // between are EXPECTs, which carry on after a failure, so the last line is still reached.
    Localization::install(QStringLiteral("en"));
    for (const Case &c : cases) {
        EXPECT_EQ(ImageTableExporter::savedMessage(QStringLiteral("t.xlsx"), c.marks), QString::fromUtf8(c.english))
            << c.english;
    }
    EXPECT_EQ(RecognizedTable::unreadComment(),
              QStringLiteral("This cell holds text that could not be read. Please fill it in from the picture."));
    EXPECT_EQ(RecognizedTable::doubtedComment(),
              QStringLiteral("This cell was read, but the reading may be wrong. Please check it against the picture."));
    Localization::install(Localization::sourceLanguage);
}

TEST_F(ImageTableExporterTest, APictureTooLargeOnTheClipboardIsSaidToBeSoNotMissing)
{
    // 7,500 × 6,000: 45 megapixels, beyond what any picture is taken at.
    f.router.setImageTable(&exporter);
    // A small, readable picture is selected in the history to show that it does not stand in for
    // the one on the clipboard. The engine must stay uncalled, although this clip could have been
    // recognised.
    const ClipItem selected = imageClip(picture(80, 40));
    f.setHistory({selected});
    f.store.setSelectedID(selected.id);
    f.copyImage(pngHeaderOnly(7500, 6000));
    f.router.run(AppCommand::recognizeImageTable);
    EXPECT_EQ(f.notices.last(), qMakePair(QStringLiteral("图片过大，无法在本机识别，请裁剪表格后重试。"), true));
    EXPECT_EQ(engine.calls, 0);
    EXPECT_FALSE(exporter.activeID());
    // Still the one clip set above: the refused picture has not been added to the history.
    EXPECT_EQ(f.store.items().size(), 1);

    // The cloud engine's words for it.
    f.defaults.set(ImageTableExporter::engineKey, QStringLiteral("baidu"));
    // The clipboard still holds the same picture. Only the stored engine differs, and the command
    // takes it up without the router or exporter being set up again.
    f.router.run(AppCommand::recognizeImageTable);
    EXPECT_EQ(f.notices.last(),
              qMakePair(QStringLiteral("百度 OCR 图片需为 15～8192 像素，编码后不超过 8 MB，请裁剪表格后重试。"), true));

    // Without a picture on the clipboard the selected one is still recognised.
    f.defaults.set(ImageTableExporter::engineKey, QStringLiteral("local"));
    f.copyText(QStringLiteral("text"));
    f.router.run(AppCommand::recognizeImageTable);
    ASSERT_TRUE(waitUntil([&] { return !saves.isEmpty(); }, 10000));
    // The first call of the engine in this test, so neither of the two refusals above had reached
    // it.
    EXPECT_EQ(engine.calls, 1);
}

TEST_F(ImageTableExporterTest, OneRunAtATimeAndNothingForClipsWithoutPicture)
{
    exporter.exportTable(textClip(QStringLiteral("text")), Engine::local);
    EXPECT_FALSE(exporter.activeID());
    EXPECT_TRUE(f.notices.isEmpty());

    // Holding the engine keeps the first run active for as long as the second request needs to be
    // made and checked.
    engine.hold = true;
    const ClipItem first = imageClip(picture(50, 50));
    exporter.exportTable(first, Engine::local);
    const qsizetype notices = f.notices.size();
    exporter.exportTable(imageClip(picture(60, 60)), Engine::local);
    EXPECT_EQ(exporter.activeID(), first.id);
    // The second request is dropped without a notice, and the first run stays the active one.
    EXPECT_EQ(f.notices.size(), notices);
    engine.hold = false;
    ASSERT_TRUE(waitUntil([&] { return !exporter.activeID(); }, 10000));
    run(imageClip(picture(60, 60)), Engine::local);
    // Two calls for three requests: the dropped one was not queued to run after the first.
    EXPECT_EQ(engine.calls, 2);
}

TEST_F(ImageTableExporterTest, CancellingSaysSoAndKeepsNothing)
{
    engine.hold = true;
    const ClipItem clip = imageClip(picture());
    exporter.exportTable(clip, Engine::local);
    // After a moment the run shows its progress; its cell count comes from the engine.
    ASSERT_TRUE(waitUntil([&] { return exporter.progressWindow() != nullptr; }, 5000));
    ExportProgressWindow *window = exporter.progressWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("正在识别表格"));
    EXPECT_EQ(window->message()->text(), QStringLiteral("正在识别图片中的表格…"));
    ASSERT_TRUE(waitUntil([&] { return window->view()->detail()->text() == QStringLiteral("第 1 / 4 格"); }));
    // The window is deleted after it closes, so the plain pointer must not be used from then on.
    // The QPointer turns null when that happens, which is how the deletion is checked.
    const QPointer<ExportProgressWindow> gone(window);
    // The window's close is the same as its "取消".
    window->close();
    // The run is over for the user as soon as the window closes. The engine on its worker notices
    // later, at its next progress report, which is why that is waited for further down and not
    // checked here.
    EXPECT_FALSE(exporter.activeID());
    EXPECT_EQ(f.notices.last(), qMakePair(QStringLiteral("已取消表格识别"), false));
    ASSERT_EQ(endings.size(), 1);
    EXPECT_EQ(endings.last()->kind, Kind::cancelled);
    ASSERT_TRUE(waitUntil([&] { return engine.stopped.load(); }, 5000)) << "the engine was told to stop";
    // Gives the event loop time to delete the window and to deliver anything the stopped worker
    // still had to say, so that the checks below would catch a late dialog or a late entry in the
    // cache.
    runEventLoopFor(100);
    EXPECT_TRUE(gone.isNull());
    EXPECT_TRUE(chooser.saveRequests().isEmpty());
    EXPECT_EQ(exporter.cache().size(), 0);
    EXPECT_FALSE(exporter.recognizedTables(clip));
}

TEST(ImageTableExporterTexts, WhatKeepsThisMachineFromRecognisingNamesThePackagesToInstall)
{
    LocalTableEngine::Status missing;
    // Each language code becomes a package name by adding "tesseract-ocr-" and turning the
    // underscore into a hyphen: chi_sim gives tesseract-ocr-chi-sim. A space separates the names.
    missing.missingLanguages = {QStringLiteral("chi_sim"), QStringLiteral("eng")};
    // Named as apt takes them, in either language (no Chinese list mark in English).
    const std::pair<const char *, const char *> cases[] = {
        {"zh-Hans", "缺少文字识别语言包（tesseract-ocr-chi-sim tesseract-ocr-eng）"},
        {"en", "text recognition language data is missing (tesseract-ocr-chi-sim tesseract-ocr-eng)"},
    };
    for (const auto &[language, text] : cases) {
        Localization::install(QString::fromLatin1(language));
        EXPECT_EQ(ImageTableExporter::missingParts(missing).toStdString(), text) << language;
    }
    Localization::install(Localization::sourceLanguage);
}

TEST_F(ImageTableExporterTest, EveryFailureOnThisMachineSaysWhatWentWrong)
{
    // Each case has a picture, an optional change to the engine and the notice expected. Cases
    // without a change leave setUp empty, and calling an empty std::function would throw, hence
    // the check in the loop.
    const struct Case {
        const char *what;
        QByteArray image;
        std::function<void(FakeEngine &)> setUp;
        const char *notice;
    } cases[] = {
        {"bytes that are no picture", QByteArray("this is not a picture at all"), {},
         "无法读取这张图片，请重新复制图片后再试。"},
        {"a picture too large to decode, refused from its header", bomb(), {},
         "图片过大，无法在本机识别，请裁剪表格后重试。"},
        {"no table in it", picture(41, 41), [](FakeEngine &e) { e.answer = TableRecognitionError::of(Kind::noTables); },
         "没有识别到表格，请复制清晰、完整的表格图片。"},
        {"an unsound table", picture(42, 42),
         [](FakeEngine &e) {
             // The two cells overlap: "a" covers rows 0 and 1 of column 0 and "b" covers row 1 of
             // the same column, so both claim position {1, 0}.
             e.answer = QList<RecognizedTable>{{{{QStringLiteral("a"), {0, 1}, {0, 0}}, {QStringLiteral("b"), {1, 1}, {0, 0}}}, {}, {}, {}, 0}};
         },
         "识别结果不完整，请换一张更清晰的图片或使用另一种识别方式。"},
        {"a language pack missing", picture(43, 43),
         [](FakeEngine &e) { e.ready.missingLanguages = {QStringLiteral("chi_sim")}; },
         "本地表格识别不可用：缺少文字识别语言包（tesseract-ocr-chi-sim）。可在设置的 OCR 页面改用百度云端识别。"},
        {"the engine failing", picture(44, 44),
         [](FakeEngine &e) { e.answer = TableRecognitionError::of(Kind::failed, QStringLiteral("oops")); },
         "表格识别失败，请重试或使用另一种识别方式。"},
    };
    for (const Case &c : cases) {
        // The cases change either the status or the answer, so both are set back each time;
        // otherwise a missing language would carry over and hide the failure that the next case is
        // about.
        engine.ready = {};
        engine.answer = QList<RecognizedTable>{table};
        if (c.setUp)
            c.setUp(engine);
        const int calls = engine.calls;
        // A run refused before the engine is asked must also signal its end, since that is what
        // this helper waits for.
        run(imageClip(c.image), Engine::local);
        EXPECT_EQ(f.notices.last(), qMakePair(QString::fromUtf8(c.notice), true)) << c.what;
        EXPECT_FALSE(exporter.activeID()) << c.what;
        EXPECT_TRUE(chooser.saveRequests().isEmpty()) << c.what;
        if (QByteArray(c.what).startsWith("a picture too large")) {
            EXPECT_EQ(engine.calls, calls) << "decoded nevertheless";
        }
    }

    // Without the module at all.
    LocalTableEngineLoader missing{nullptr};
    ImageTableExporter without{f.store, chooser, secrets, missing};
    // The notice is checked right after the call with no wait, so a missing module is reported
    // within the call itself.
    without.exportTable(imageClip(picture()), Engine::local);
    EXPECT_EQ(f.notices.last(),
              qMakePair(QStringLiteral("本地表格识别不可用：无法加载本地识别组件。可在设置的 OCR 页面改用百度云端识别。"), true));
    EXPECT_FALSE(without.activeID());
}

TEST_F(ImageTableExporterTest, TheCloudEngineSendsThePictureWithTheStoredKeys)
{
    FakeTableService service;
    // Answers two kinds of request: one for a token, then the one carrying the picture. The
    // service gives the end of a row or column as the one after the last, so "row_end": 2 stands
    // for a last row of 1, and the reply describes the same table as the constant above.
    service.setHandler([](const FakeTableService::Request &r) {
        if (r.target.startsWith("/oauth/2.0/token"))
            return FakeTableService::Reply{200, R"({"access_token": "24.secret-token.value"})", {}};
        return FakeTableService::Reply{200, R"({"tables_result": [{"body": [
            {"words": "地区", "row_start": 0, "row_end": 2, "col_start": 0, "col_end": 1},
            {"words": "销售", "row_start": 0, "row_end": 1, "col_start": 1, "col_end": 3},
            {"words": "Q1", "row_start": 1, "row_end": 2, "col_start": 1, "col_end": 2},
            {"words": "Q2", "row_start": 1, "row_end": 2, "col_start": 2, "col_end": 3}]}]})", {}};
    });
    exporter.setServiceURL(service.url());
    storeKeys(BaiduKeys{QStringLiteral("the-api-key"), QStringLiteral("the-secret-key")}.json());

    // Nothing of the keys or the token may reach the log.
    static QMutex logMutex;
    // The message handler is a plain function pointer, so its lambda cannot capture anything and
    // the list and its lock have to be static. The lock is there because messages may come from
    // several threads.
    static QStringList logged;
    // Switches on every level of the program's own categories, so that detailed messages are
    // searched as well and not just those logged by default.
    QLoggingCategory::setFilterRules(QStringLiteral("app.vastel.*=true"));
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
        const QMutexLocker lock(&logMutex);
        logged.append(text);
    });
    const QByteArray png = picture(80, 40);
    run(imageClip(png), Engine::baidu);
    // The handler and the rules are put back before the checks, because an ASSERT that fails
    // leaves the test at once and would leave them in place for the tests after it.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());

    ASSERT_EQ(endings.size(), 1);
    // The text after << is evaluated only when the check fails, which is when there is an error to
    // look into; on success the empty optional is not touched.
    EXPECT_FALSE(endings.first().has_value()) << int(endings.first()->kind);
    ASSERT_EQ(service.requests().size(), 2);
    EXPECT_EQ(service.requests()[0].body, "client_id=the-api-key&client_secret=the-secret-key&grant_type=client_credentials");
    EXPECT_EQ(service.requests()[1].target, "/rest/2.0/ocr/v1/table?access_token=24.secret-token.value");
    // The form is built from the original bytes, so a picture within the limits is sent as it was
    // copied and not encoded anew.
    EXPECT_EQ(service.requests()[1].body, BaiduTableClient::tableForm(png));
    QFile written(folder.filePath(QStringLiteral("table.xlsx")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), RecognizedTable::workbook({table}, f.preferences.documentStyle().table).value());
    // Without this the loop below would also pass if nothing had been logged at all.
    EXPECT_FALSE(logged.isEmpty());
    for (const QString &line : logged) {
        EXPECT_FALSE(line.contains(QStringLiteral("secret-token"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("the-api-key"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("the-secret-key"))) << line.toStdString();
    }
}

TEST_F(ImageTableExporterTest, EveryFailureOfTheCloudSaysWhatWentWrong)
{
    FakeTableService service;
    exporter.setServiceURL(service.url());
    // Makes a handler that always grants a token and gives the status and body of the case to the
    // table request alone, so each failure arises at the second step. Both are captured by value
    // because the handler is called long after this function has returned.
    const auto answering = [](int status, const QByteArray &table) {
        return [status, table](const FakeTableService::Request &r) {
            if (r.target.startsWith("/oauth/2.0/token"))
                return FakeTableService::Reply{200, R"({"access_token": "t"})", {}};
            return FakeTableService::Reply{status, table, {}};
        };
    };
    const QString keys = BaiduKeys{QStringLiteral("a"), QStringLiteral("s")}.json();
    const struct Case {
        const char *what;
        std::optional<QString> storedKeys;
        std::optional<SecretStore::Failure> storeFails;
        QByteArray image;
        FakeTableService::Handler handler;
        const char *notice;
    } cases[] = {
        {"no keys", std::nullopt, std::nullopt, picture(), answering(200, "{}"),
         "请在设置的 OCR 页面保存有效的百度 OCR API Key 和 Secret Key。"},
        {"keys that are no key JSON", QStringLiteral("hello"), std::nullopt, picture(), answering(200, "{}"),
         "请在设置的 OCR 页面保存有效的百度 OCR API Key 和 Secret Key。"},
        {"no secret service", keys, SecretStore::Failure::noService, picture(), answering(200, "{}"),
         "无法读取百度 OCR 密钥：未找到系统的密钥服务，密钥无法保存或读取；请安装并启动 GNOME 钥匙环（gnome-keyring）或 KWallet"},
        {"bytes that are no picture", keys, std::nullopt, QByteArray("GIF89a but not really"), answering(200, "{}"),
         "无法读取这张图片，请重新复制图片后再试。"},
        {"a picture 14 pixels high", keys, std::nullopt, picture(100, 14), answering(200, "{}"),
         "百度 OCR 图片需为 15～8192 像素，编码后不超过 8 MB，请裁剪表格后重试。"},
        {"a picture too large to decode", keys, std::nullopt, bomb(), answering(200, "{}"),
         "百度 OCR 图片需为 15～8192 像素，编码后不超过 8 MB，请裁剪表格后重试。"},
        {"the service refusing", keys, std::nullopt, picture(), answering(503, "{}"), "识别服务请求失败（HTTP 503）。"},
        {"the service's error code", keys, std::nullopt, picture(), answering(200, R"({"error_code": 18})"),
         "百度 OCR 返回错误（18），请检查密钥、表格识别 V2 权限及账户额度。"},
        {"no table", keys, std::nullopt, picture(), answering(200, R"({"tables_result": []})"),
         "没有识别到表格，请复制清晰、完整的表格图片。"},
        {"a reply of another shape", keys, std::nullopt, picture(), answering(200, R"({"tables_result": [{}]})"),
         "识别结果不完整，请换一张更清晰的图片或使用另一种识别方式。"},
    };
    for (const Case &c : cases) {
        // The fake store keeps its content between cases, so every case writes its own, also where
        // none is given; otherwise keys left by the case before would be used.
        storeKeys(c.storedKeys.value_or(QString()));
        // Set after the keys are written, since the failure strikes the next use of the store: set
        // earlier, it would hit that write and not the exporter's reading.
        if (c.storeFails)
            secrets.failNext(*c.storeFails);
        service.setHandler(c.handler);
        const qsizetype requests = service.requests().size();
        run(imageClip(c.image), Engine::baidu);
        EXPECT_EQ(f.notices.last(), qMakePair(QString::fromUtf8(c.notice), true)) << c.what;
        // Whether a case should reach the service is told from the start of its name, so a new
        // case that sends something needs a name beginning in one of these ways. The check asks
        // whether requests were added, not how many.
        const bool sent = QByteArray(c.what).startsWith("the service") || QByteArray(c.what).startsWith("no table")
            || QByteArray(c.what).startsWith("a reply");
        EXPECT_EQ(service.requests().size() > requests, sent) << c.what;
    }
    EXPECT_TRUE(chooser.saveRequests().isEmpty());

    // A service that cannot be reached.
    exporter.setServiceURL(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(LoopbackTest::freePort())));
    storeKeys(keys);
    run(imageClip(picture(33, 33)), Engine::baidu);
    EXPECT_EQ(f.notices.last(), qMakePair(QStringLiteral("识别服务连接失败，请检查网络后重试。"), true));
}

TEST(ImageTableExporter, PreparesThePictureForTheCloud)
{
    // Gives no value for a success, so a picture accepted by mistake shows as a failed comparison
    // and error() is not called on a result that has none.
    const auto failure = [](const TableResult<QByteArray> &result) {
        return result.ok() ? std::optional<Kind>() : std::optional<Kind>(result.error().kind);
    };
    EXPECT_EQ(failure(ImageTableExporter::uploadImage("no picture")), Kind::unreadableImage);
    EXPECT_EQ(failure(ImageTableExporter::uploadImage(bomb())), Kind::imageTooLarge);
    EXPECT_EQ(failure(ImageTableExporter::uploadImage(picture(100, 14))), Kind::imageTooLarge);
    EXPECT_EQ(failure(ImageTableExporter::uploadImage(picture(8193, 20))), Kind::imageTooLarge);
    // Both sides are exactly at their limit, 8192 wide and 15 high, while the two pictures above
    // miss by one pixel: 14 high and 8193 wide. The accepted one has to come back byte for byte.
    const QByteArray widest = picture(8192, 15);
    EXPECT_EQ(ImageTableExporter::uploadImage(widest).value(), widest);

    // Noise does not compress: a 2000 × 1500 PNG of it makes a request over 8 MiB, and
    // goes as a JPEG instead.
    QImage noise(2000, 1500, QImage::Format_RGB32);
    // A fixed seed gives the same noise in every run, so the sizes compared below do not vary. The
    // colours alone are 2000 × 1500 × 3 = 9,000,000 bytes, already more than 8 MiB (8,388,608).
    std::mt19937 rng(7);
    for (int y = 0; y < noise.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x)
            line[x] = rng() | 0xff000000u;
    }
    const QByteArray png = encodedImage(noise, "png");
    // Makes sure of the premise: if the PNG did fit, it could be sent as it is and the JPEG path
    // would not be tested.
    ASSERT_GT(BaiduTableClient::tableForm(png).size(), BaiduTableClient::maxRequestBytes);
    const TableResult<QByteArray> sent = ImageTableExporter::uploadImage(png);
    ASSERT_TRUE(sent.ok());
    EXPECT_TRUE(sent.value().startsWith("\xff\xd8\xff")) << "a JPEG";
    // The limit applies to the whole request form, so the size is taken from the form and not from
    // the JPEG itself.
    EXPECT_LE(BaiduTableClient::tableForm(sent.value()).size(), BaiduTableClient::maxRequestBytes);
}

TEST(ImageTableExporter, TheDefaultEngineFollowsTheStoredChoice)
{
    // With nothing stored or an unknown word, the choice follows whether this machine can
    // recognise: local if it can, the cloud if not. A stored "baidu" or "local" is followed; for
    // "local" that holds even when the local engine is not available.
    const struct Case {
        std::optional<QString> stored;
        bool localAvailable;
        Engine engine;
    } cases[] = {
        {std::nullopt, true, Engine::local},
        {std::nullopt, false, Engine::baidu},
        {QStringLiteral("baidu"), true, Engine::baidu},
        // A stored choice of this machine stays: the picture is then not sent anywhere.
        {QStringLiteral("local"), false, Engine::local},
        {QStringLiteral("something else"), true, Engine::local},
        {QStringLiteral("something else"), false, Engine::baidu},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ImageTableExporter::defaultEngine(c.stored, c.localAvailable), c.engine)
            << c.stored.value_or(QStringLiteral("(none)")).toStdString() << c.localAvailable;
}

// A picture copied or the table command shown loads the readers in the background, once
// however often it is asked while they load, and not where the cloud is the chosen
// engine.
TEST_F(ImageTableExporterTest, AnExpectedTableLoadsTheReadersOnceInTheBackgroundUnlessTheCloudIsChosen)
{
    // Keeps the first load from ending, so that the requests that follow come while it is under
    // way.
    engine.holdPrepare = true;
    for (int i = 0; i < 5; ++i)
        exporter.expectRecognition();
    // The first five requests may come before the worker has begun, the next five surely while it
    // is inside prepare(). Both must be covered by the one load.
    ASSERT_TRUE(waitUntil([&] { return engine.preparing.load(); }));
    for (int i = 0; i < 5; ++i)
        exporter.expectRecognition();
    engine.holdPrepare = false;
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(engine.prepares, 1);

    f.defaults.set(ImageTableExporter::engineKey, QStringLiteral("baidu"));
    exporter.expectRecognition();
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(engine.prepares, 1);
    f.defaults.set(ImageTableExporter::engineKey, QStringLiteral("local"));
    exporter.expectRecognition();
    QThreadPool::globalInstance()->waitForDone();
    // Asking again after a load has ended starts another: repeated requests are joined only while
    // one is still running.
    EXPECT_EQ(engine.prepares, 2);
}

// The program's end while the readers load: the loader's end does not wait for the load
// (the program's end leaves such work behind), and the load, once done, has the engine
// free its readers; with no load under way the end frees them itself.
TEST(LocalTableEngineLoader, ItsEndLeavesFreeingTheReadersToALoadUnderWay)
{
    FakeEngine engine;
    engine.holdPrepare = true;
    auto loader = std::make_unique<LocalTableEngineLoader>(&engine);
    loader->prepare();
    ASSERT_TRUE(waitUntil([&] { return engine.preparing.load(); }));
    // The hold is still on here, so an end that waited for the load would never return. That no
    // release has been counted on the next line shows that the loader did not free readers still
    // being loaded.
    loader.reset();
    EXPECT_EQ(engine.releases, 0);
    engine.holdPrepare = false;
    QThreadPool::globalInstance()->waitForDone();
    // The one release came from the load itself, after prepare() had returned, since the loader
    // was already gone.
    EXPECT_EQ(engine.releases, 1);
    EXPECT_FALSE(engine.releasedWhilePreparing);
    EXPECT_EQ(engine.prepares, 1);

    loader = std::make_unique<LocalTableEngineLoader>(&engine);
    loader->prepare();
    QThreadPool::globalInstance()->waitForDone();
    // The load has ended by now, so the loader frees the readers as it goes; the count is checked
    // right afterwards without waiting for the pool.
    loader.reset();
    EXPECT_EQ(engine.prepares, 2);
    EXPECT_EQ(engine.releases, 2);
}
