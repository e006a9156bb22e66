#include "PlatformTestSupport.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "desktop/UnsavedEdits.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// An editor as the registry sees it: changes it holds, whether its save is refused, and
// what was done to it.
struct StubEditor {
    QString name;
    bool changed = true;
    bool refusesSave = false;
    // Stores as the keyring does: the answer comes from the event loop.
    bool answersLater = false;
    int saved = 0;
    int discarded = 0;
    int shown = 0;
    std::optional<QByteArray> draft = QByteArrayLiteral("draft");

    UnsavedEdits::Registration registration()
    {
        return UnsavedEdits::add({
            [this] { return changed; },
            [this] { return name; },
            [this] {
                if (refusesSave)
                    return false;
                ++saved;
                changed = false;
                return true;
            },
            [this] {
                ++discarded;
                changed = false;
            },
            [this]() -> std::optional<UnsavedEdits::Draft> {
                if (!draft)
                    return std::nullopt;
                return UnsavedEdits::Draft{QStringLiteral("unsaved-") + name, QStringLiteral("txt"), *draft};
            },
            [this] { ++shown; },
            answersLater ? std::function<void(std::function<void(bool)>)>([this](std::function<void(bool)> done) {
                QTimer::singleShot(20, [this, done] {
                    if (!refusesSave) {
                        ++saved;
                        changed = false;
                    }
                    done(!refusesSave);
                });
            })
                         : nullptr,
        });
    }
};

class UnsavedEditsTest : public ::testing::Test {
protected:
    void SetUp() override { UnsavedEdits::setEnding(false); }
    void TearDown() override
    {
        if (QMessageBox *open = UnsavedEdits::quitQuestion())
            delete open;
        UnsavedEdits::setEnding(false);
    }

    // The user's quit, answered with the button of that name (none: left open).
    int quit(const QString &answer)
    {
        int quits = 0;
        UnsavedEdits::confirmQuit([&quits] { ++quits; });
        if (QMessageBox *question = UnsavedEdits::quitQuestion()) {
            if (!answer.isEmpty()) {
                question->findChild<QPushButton *>(answer)->click();
                // Time for saves that answer later.
                runEventLoopFor(100);
            }
        }
        return quits;
    }
};

} // namespace

TEST_F(UnsavedEditsTest, OnlyOpenEditorsWithChangesCount)
{
    StubEditor a{QStringLiteral("a")}, b{QStringLiteral("b")};
    b.changed = false;
    {
        const UnsavedEdits::Registration first = a.registration();
        UnsavedEdits::Registration second = b.registration();
        ASSERT_EQ(UnsavedEdits::changed().size(), 1);
        EXPECT_EQ(UnsavedEdits::changed().first()->title(), QStringLiteral("a"));
        b.changed = true;
        EXPECT_EQ(UnsavedEdits::changed().size(), 2);
        // Moved, a registration still counts once; gone, it no longer counts.
        UnsavedEdits::Registration moved = std::move(second);
        EXPECT_EQ(UnsavedEdits::changed().size(), 2);
    }
    EXPECT_TRUE(UnsavedEdits::changed().isEmpty());
}

// The user's quit asks once about every editor holding changes, and then goes on: an
// editor's own question would otherwise hold the quit up, or the quit drop the edits.
TEST_F(UnsavedEditsTest, TheUsersQuitAsksOnceThenSavesOrDiscardsAndGoesOn)
{
    // Nothing changed: no question, straight on.
    EXPECT_EQ(quit(QString()), 1);
    EXPECT_EQ(UnsavedEdits::quitQuestion(), nullptr);
    const struct Case {
        const char *what;
        QString answer;
        bool refuses;
        int quits, saved, discarded, shown;
        bool later = false; // the second editor's save answers later
    } cases[] = {
        {"saved", QStringLiteral("saveChanges"), false, 1, 2, 0, 0},
        {"not saved", QStringLiteral("discardChanges"), false, 1, 0, 2, 0},
        {"cancelled", QStringLiteral("keepEditing"), false, 0, 0, 0, 0},
        {"a save refused: no quit, the editor shown", QStringLiteral("saveChanges"), true, 0, 1, 0, 1},
        {"saved, one answering later: the quit waits for it", QStringLiteral("saveChanges"), false, 1, 2, 0, 0, true},
        {"a save refused later: no quit, the editor shown", QStringLiteral("saveChanges"), true, 0, 1, 0, 1, true},
        {"not saved, one that would answer later", QStringLiteral("discardChanges"), false, 1, 0, 2, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StubEditor one{QStringLiteral("one")}, two{QStringLiteral("two")}, clean{QStringLiteral("clean")};
        clean.changed = false;
        two.refusesSave = c.refuses;
        two.answersLater = c.later;
        const auto r1 = one.registration(), r2 = two.registration(), r3 = clean.registration();
        UnsavedEdits::confirmQuit([] {});
        QMessageBox *question = UnsavedEdits::quitQuestion();
        ASSERT_TRUE(question);
        // It names the editors with changes, and only those.
        EXPECT_TRUE(question->informativeText().contains(QStringLiteral("· one\n· two")));
        EXPECT_FALSE(question->informativeText().contains(QStringLiteral("clean")));
        EXPECT_EQ(question->escapeButton(), question->findChild<QPushButton *>(QStringLiteral("keepEditing")));
        delete question;
        EXPECT_EQ(quit(c.answer), c.quits);
        EXPECT_EQ(one.saved + two.saved, c.saved);
        EXPECT_EQ(one.discarded + two.discarded, c.discarded);
        EXPECT_EQ(two.shown, c.shown);
        EXPECT_EQ(clean.saved + clean.discarded, 0);
    }
}

// An end nobody is asked about keeps each editor's changes in a file, in the first of the
// data, runtime, temporary and home folders that takes it.
TEST_F(UnsavedEditsTest, AnEndNobodyIsAskedAboutKeepsDraftsWhereTheyCanBeWritten)
{
    TestEnvironment::resetFolders();
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    StubEditor text{QStringLiteral("text")}, nothing{QStringLiteral("nothing")}, clean{QStringLiteral("clean")};
    nothing.draft.reset();
    clean.changed = false;
    const auto r1 = text.registration(), r2 = nothing.registration(), r3 = clean.registration();

    QStringList kept = UnsavedEdits::keepDrafts();
    EXPECT_TRUE(UnsavedEdits::isEnding());
    ASSERT_EQ(kept.size(), 1);
    const QString dataFolder = TestEnvironment::dataHome() + QStringLiteral("/Vastel");
    EXPECT_EQ(QFileInfo(kept.first()).path(), dataFolder);
    EXPECT_TRUE(QFileInfo(kept.first()).fileName().startsWith(QStringLiteral("unsaved-text-")));
    EXPECT_EQ(readTestFile(kept.first()), QByteArrayLiteral("draft"));
    EXPECT_EQ(QFile(kept.first()).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    // Nothing is asked, saved or discarded on the way.
    EXPECT_EQ(text.saved + text.discarded + nothing.saved + nothing.discarded, 0);

    // No data folder to be had (a file where it goes): the runtime folder takes it.
    QDir(dataFolder).removeRecursively();
    writeTestFile(dataFolder, QByteArrayLiteral("not a folder"));
    kept = UnsavedEdits::keepDrafts();
    ASSERT_EQ(kept.size(), 1);
    // In a folder of ours there, private: others may share the runtime folder.
    EXPECT_EQ(QFileInfo(kept.first()).path(), runtime.filePath(QStringLiteral("vastel-%1").arg(::getuid())));
    qunsetenv("XDG_RUNTIME_DIR");
    TestEnvironment::resetFolders();
}
