#include "store/ExportTemplateStore.h"
#include "TestEnvironment.h"
#include "documents/MarkdownDocument.h"
#include "settings/UserDefaults.h"
#include "styles/DocumentStyle.h"
#include "support/UuidText.h"
#include "QtPrinters.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <limits>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString standardName = QStringLiteral("Standard");
const QStringList nameVariants {QStringLiteral("标准模板"), QStringLiteral("Standard")};

class ExportTemplateStoreTest : public ::testing::Test {
protected:
    void SetUp() override { TestEnvironment::resetFolders(); }

    std::unique_ptr<ExportTemplateStore> start()
    {
        return std::make_unique<ExportTemplateStore>(ExportTemplateStyle::standard(), standardName, nameVariants,
            defaults);
    }

    static QString folder() { return TestEnvironment::dataHome() + QStringLiteral("/Vastel/ExportTemplates"); }
    static QString pathOf(const QUuid &id) { return folder() + u'/' + UuidText::toString(id) + QStringLiteral(".json"); }
    static QStringList files() { return QDir(folder()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name); }

    static QByteArray bytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static std::optional<ExportTemplateFile> onDisk(const QUuid &id)
    {
        return ExportTemplateFile::fromJson(QJsonDocument::fromJson(bytes(pathOf(id))).object());
    }

    static void put(const QString &name, const QByteArray &content)
    {
        QDir().mkpath(folder());
        QFile file(folder() + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    static ExportTemplateFile stored(const QString &name, bool isDefault)
    {
        const ExportTemplateFile file(QUuid::createUuid(), name, isDefault, ExportTemplateStyle());
        put(UuidText::toString(file.id) + QStringLiteral(".json"), QJsonDocument(*file.toJson()).toJson());
        return file;
    }

    // Exactly one default, at least one template, the active id names one of them.
    static void expectInvariants(const ExportTemplateStore &store)
    {
        ASSERT_FALSE(store.templates().isEmpty());
        EXPECT_EQ(std::count_if(store.templates().begin(), store.templates().end(),
                      [](const ExportTemplateFile &f) { return f.isDefault; }),
            1);
        EXPECT_TRUE(std::any_of(store.templates().begin(), store.templates().end(),
            [&](const ExportTemplateFile &f) { return f.id == store.activeTemplateID(); }));
    }

    static QStringList names(const ExportTemplateStore &store)
    {
        QStringList result;
        for (const ExportTemplateFile &file : store.templates())
            result.append(file.name);
        return result;
    }

    UserDefaults defaults; // in memory
};
} // namespace

TEST_F(ExportTemplateStoreTest, FirstStartCreatesTheDefaultTemplateFile)
{
    const auto store = start();
    ASSERT_EQ(store->templates().size(), 1);
    const ExportTemplateFile first = store->templates().first();
    EXPECT_EQ(first.name, standardName);
    EXPECT_TRUE(first.isDefault);
    EXPECT_EQ(first.style, ExportTemplateStyle::standard());
    EXPECT_FALSE(first.sourceDocument.has_value());
    EXPECT_EQ(store->activeTemplateID(), first.id);
    EXPECT_EQ(defaults.string(ExportTemplateStore::activeTemplateKey), UuidText::toString(first.id));
    EXPECT_EQ(files(), QStringList {UuidText::toString(first.id) + QStringLiteral(".json")});
    EXPECT_EQ(onDisk(first.id), first);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(pathOf(first.id)).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(store->lastError().isEmpty());

    // The next start reads it back and creates nothing.
    const auto again = start();
    EXPECT_EQ(again->templates(), store->templates());
    EXPECT_EQ(again->activeTemplateID(), first.id);
    EXPECT_EQ(files().size(), 1);
}

TEST_F(ExportTemplateStoreTest, StartMigratesNamesSortsAndRepairsTheDefault)
{
    const ExportTemplateFile builtIn = stored(QStringLiteral("标准模板"), false);
    const ExportTemplateFile beta = stored(QStringLiteral("beta"), true);
    const ExportTemplateFile alpha = stored(QStringLiteral("Alpha"), true);
    defaults.setString(ExportTemplateStore::activeTemplateKey, QStringLiteral("not a uuid"));

    const auto store = start();
    EXPECT_EQ(names(*store), (QStringList {QStringLiteral("Alpha"), QStringLiteral("beta"), standardName}));
    expectInvariants(*store);
    EXPECT_TRUE(store->templates().first().isDefault); // first by name keeps the flag
    EXPECT_EQ(store->activeTemplateID(), alpha.id);
    EXPECT_EQ(defaults.string(ExportTemplateStore::activeTemplateKey), UuidText::toString(alpha.id));
    // The repairs are stored.
    EXPECT_EQ(onDisk(builtIn.id)->name, standardName);
    EXPECT_FALSE(onDisk(beta.id)->isDefault);

    // A stored active id that names a template wins over the default.
    defaults.setString(ExportTemplateStore::activeTemplateKey, UuidText::toString(beta.id).toLower());
    EXPECT_EQ(start()->activeTemplateID(), beta.id);
}

// Files that already hold what start-up would write are left alone (each rewrite is an
// fsync, and a background picture makes a file megabytes large); only the files a start
// repairs are written.
TEST_F(ExportTemplateStoreTest, AStartWritesOnlyTheTemplatesItRepairs)
{
    QUuid standard;
    QUuid second;
    {
        const auto store = start();
        standard = store->activeTemplateID();
        ExportTemplateStyle style = ExportTemplateStyle::standard();
        style.background = PageBackground(PageBackground::Kind::image, QStringLiteral("FFFFFF"),
            QByteArray(300'000, '\x89'), QStringLiteral("paper.png"));
        style.body.lineSpacing = 1.15;
        style.body.firstLineIndent = 0.1 + 0.2;
        ASSERT_TRUE(store->create(QStringLiteral("Pictured"), style).has_value());
        second = *store->create(QStringLiteral("Second"));
    }
    const QHash<QString, quint64> written = fileInodes(folder());
    ASSERT_EQ(written.size(), 3);

    EXPECT_EQ(start()->templates().size(), 3);
    EXPECT_EQ(fileInodes(folder()), written) << "a start with nothing to repair rewrote files";

    // A second default made by hand: the first by name keeps the flag, and only the file
    // that loses it is written.
    ExportTemplateFile edited = *onDisk(second);
    edited.isDefault = true;
    put(UuidText::toString(second) + QStringLiteral(".json"), QJsonDocument(*edited.toJson()).toJson());
    QHash<QString, quint64> expected = fileInodes(folder());
    const auto repaired = start();
    expectInvariants(*repaired);
    EXPECT_FALSE(onDisk(standard)->isDefault);
    const QString standardFile = UuidText::toString(standard) + QStringLiteral(".json");
    EXPECT_NE(fileInodes(folder()).value(standardFile), expected.value(standardFile));
    expected.remove(standardFile);
    QHash<QString, quint64> others = fileInodes(folder());
    others.remove(standardFile);
    EXPECT_EQ(others, expected);
}

TEST_F(ExportTemplateStoreTest, HandEditedFileLoadsClampedAndUnreadableFilesStayUntouched)
{
    ExportTemplateFile edited = stored(QStringLiteral("edited"), true);
    QJsonObject json = *edited.toJson();
    QJsonObject style = json[QStringLiteral("style")].toObject();
    QJsonObject body = style[QStringLiteral("body")].toObject();
    body[QStringLiteral("size")] = 500;
    body[QStringLiteral("colorHex")] = QStringLiteral("red;}</style>");
    body[QStringLiteral("afterSpacing")] = -3;
    style[QStringLiteral("body")] = body;
    style[QStringLiteral("headings")] = QJsonArray {};
    json[QStringLiteral("style")] = style;
    put(UuidText::toString(edited.id) + QStringLiteral(".json"), QJsonDocument(json).toJson());
    const QByteArray garbage = "{ \"id\": \"oops\", trailing";
    put(QStringLiteral("broken.json"), garbage);
    put(QStringLiteral("notes.txt"), "not a template");

    const auto store = start();
    ASSERT_EQ(store->templates().size(), 1);
    const ExportTemplateStyle &loaded = store->templates().first().style;
    EXPECT_EQ(loaded.body.size, 72);
    EXPECT_EQ(loaded.body.colorHex, QStringLiteral("20262E"));
    EXPECT_EQ(loaded.body.afterSpacing, 0);
    EXPECT_EQ(loaded.headings.size(), 3);
    EXPECT_EQ(onDisk(edited.id)->style, loaded); // written back in range

    ASSERT_TRUE(store->create(QStringLiteral("new")).has_value());
    EXPECT_EQ(bytes(folder() + QStringLiteral("/broken.json")), garbage);
}

// A field of the wrong type is read as its default and the repaired template written
// back; the file as the user left it is copied aside first, once.
TEST_F(ExportTemplateStoreTest, AMistypedFieldIsRepairedWithTheOriginalKeptAside)
{
    ExportTemplateFile edited = stored(QStringLiteral("edited"), true);
    QJsonObject json = *edited.toJson();
    QJsonObject style = json[QStringLiteral("style")].toObject();
    QJsonObject body = style[QStringLiteral("body")].toObject();
    body[QStringLiteral("size")] = QStringLiteral("14");
    style[QStringLiteral("body")] = body;
    json[QStringLiteral("style")] = style;
    const QString name = UuidText::toString(edited.id) + QStringLiteral(".json");
    const QByteArray original = QJsonDocument(json).toJson();
    put(name, original);

    start();
    const QStringList copies = QDir(folder()).entryList({name + QStringLiteral(".corrupt-*")}, QDir::Files);
    ASSERT_EQ(copies.size(), 1) << QDir(folder()).entryList().join(u' ').toStdString();
    EXPECT_EQ(bytes(folder() + u'/' + copies.first()), original);
    EXPECT_NE(bytes(folder() + u'/' + name), original); // repaired
    const auto again = start();
    EXPECT_EQ(again->templates().size(), 1);
    EXPECT_EQ(QDir(folder()).entryList({name + QStringLiteral(".corrupt-*")}, QDir::Files).size(), 1);
}

// A stored template with every number 1e308 (the fixture) made a PDF of 19,950 pages
// and a Word file without visible text. Read from disk it keeps to the ranges of a
// template made in the program, and the page built from it holds ordinary numbers.
TEST_F(ExportTemplateStoreTest, AbsurdNumbersInAStoredTemplateLoadWithinTheTemplateRanges)
{
    const QByteArray fixture = bytes(TestEnvironment::testData(QStringLiteral("templates/absurd-numbers.json")));
    ASSERT_TRUE(fixture.contains("1e+308"));
    put(QStringLiteral("5E0C1D2A-7B3F-4C8E-9A11-0D2E3F4A5B6C.json"), fixture);

    const auto store = start();
    ASSERT_EQ(store->templates().size(), 1);
    const ExportTemplateStyle &s = store->activeTemplate().style;
    struct Case { const char *field; double value; double expected; };
    const Case cases[] = {
        {"margins.top", s.margins.top, 8},
        {"margins.bottom", s.margins.bottom, 8},
        {"margins.left", s.margins.left, 8},
        {"margins.right", s.margins.right, 8},
        {"body.size", double(s.body.size), 72},
        {"body.lineSpacing", s.body.lineSpacing, 3},
        {"body.firstLineIndent", s.body.firstLineIndent, 8},
        {"body.beforeSpacing", s.body.beforeSpacing, 72},
        {"body.afterSpacing", s.body.afterSpacing, 72},
        {"title.lineSpacing", s.title.lineSpacing, 3},
        {"title.afterSpacing", s.title.afterSpacing, 72},
        {"headings[2].lineSpacing", s.headings[2].lineSpacing, 3},
        {"headings[2].beforeSpacing", s.headings[2].beforeSpacing, 72},
        {"table.cellPadding", s.table.cellPadding, 32},
        {"table.afterSpacing", s.table.afterSpacing, 8},
        {"table.fontSize", double(s.table.fontSize.value_or(0)), 72},
        {"headerFooter.pageNumberSize", double(s.headerFooter.pageNumberSize), 72},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.value, c.expected) << c.field;
    EXPECT_EQ(s, s.clamped());
    // Written back in range.
    EXPECT_EQ(onDisk(store->activeTemplate().id)->style, s);

    const DocumentStyle style(QStringLiteral("Arial"), 12, TableStyle(), s);
    const QString page = MarkdownDocument(QStringLiteral("# Title\n\nBody text")).html(style, false);
    EXPECT_FALSE(page.contains(QStringLiteral("e+"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("line-height:3.0"))) << page.toStdString();
}

// Each range holds at both ends; a margin that is not a number takes the standard one.
TEST_F(ExportTemplateStoreTest, ClampedKeepsEveryTemplateNumberInItsRange)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ExportTemplateStyle style;
    style.margins = PageMargins(-2, nan, inf, 7.5);
    style.body.lineSpacing = 3.5;
    style.body.firstLineIndent = 8;
    style.body.beforeSpacing = 72.5;
    style.body.afterSpacing = inf;
    style.table.cellPadding = 33;
    style.table.afterSpacing = nan;
    const ExportTemplateStyle fixed = style.clamped();
    EXPECT_EQ(fixed.margins, PageMargins(0, PageMargins().bottom, 8, 7.5));
    EXPECT_EQ(fixed.body.lineSpacing, 3);
    EXPECT_EQ(fixed.body.firstLineIndent, 8);
    EXPECT_EQ(fixed.body.beforeSpacing, 72);
    EXPECT_EQ(fixed.body.afterSpacing, 72);
    EXPECT_EQ(fixed.table.cellPadding, 32);
    EXPECT_EQ(fixed.table.afterSpacing, 0);
    // The standard template is inside every range.
    EXPECT_EQ(ExportTemplateStyle::standard().clamped(), ExportTemplateStyle::standard());
}

TEST_F(ExportTemplateStoreTest, OnlyUnreadableFilesMeansAFirstStartBesideThem)
{
    put(QStringLiteral("broken.json"), "[]");
    const auto store = start();
    ASSERT_EQ(store->templates().size(), 1);
    EXPECT_EQ(files().size(), 2);
    EXPECT_EQ(bytes(folder() + QStringLiteral("/broken.json")), QByteArray("[]"));
}

TEST_F(ExportTemplateStoreTest, CreateDuplicateAndNames)
{
    const auto store = start();
    const QUuid standard = store->activeTemplateID();
    EXPECT_FALSE(store->create(QStringLiteral("  \n")).has_value());
    EXPECT_FALSE(store->create(QStringLiteral(" standard ")).has_value()); // case and spaces
    EXPECT_EQ(store->templates().size(), 1);

    ExportTemplateStyle wide;
    wide.margins.left = 1;
    const auto report = store->create(QStringLiteral("  Report "), wide);
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(store->activeTemplateID(), *report);
    EXPECT_EQ(store->activeTemplate().name, QStringLiteral("Report"));
    EXPECT_EQ(store->activeTemplate().style.margins.left, 1);
    EXPECT_FALSE(store->activeTemplate().isDefault);
    EXPECT_EQ(onDisk(*report), store->activeTemplate());
    EXPECT_EQ(defaults.string(ExportTemplateStore::activeTemplateKey), UuidText::toString(*report));

    // Without a style the copy takes the active template's.
    const auto memo = store->create(QStringLiteral("Memo"));
    ASSERT_TRUE(memo.has_value());
    EXPECT_EQ(store->activeTemplate().style.margins.left, 1);
    EXPECT_EQ(names(*store), (QStringList {standardName, QStringLiteral("Report"), QStringLiteral("Memo")}));

    EXPECT_TRUE(store->nameExists(QStringLiteral(" MEMO ")));
    EXPECT_FALSE(store->nameExists(QStringLiteral("memo"), *memo));

    ExportTemplateFile imported = store->activeTemplate();
    imported.sourceDocument = QStringLiteral("a.docx");
    ASSERT_TRUE(store->save(imported));
    const auto copy = store->duplicate(*memo, QStringLiteral("Memo 2"));
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(store->activeTemplateID(), *copy);
    EXPECT_FALSE(store->activeTemplate().sourceDocument.has_value());
    EXPECT_FALSE(store->activeTemplate().isDefault);
    EXPECT_FALSE(store->duplicate(*memo, QStringLiteral("memo 2")).has_value());
    EXPECT_FALSE(store->duplicate(QUuid::createUuid(), QStringLiteral("x")).has_value());

    // Making a new template the default rewrites every file and keeps one default.
    const auto main = store->create(QStringLiteral("Main"), std::nullopt, true);
    ASSERT_TRUE(main.has_value());
    expectInvariants(*store);
    EXPECT_TRUE(store->defaultTemplate().id == *main);
    EXPECT_FALSE(onDisk(standard)->isDefault);
    EXPECT_EQ(files().size(), 5);
}

TEST_F(ExportTemplateStoreTest, SaveSetDefaultAndDelete)
{
    const auto store = start();
    const QUuid standard = store->activeTemplateID();
    const QUuid other = *store->create(QStringLiteral("Other"));

    ExportTemplateFile renamed = store->activeTemplate();
    renamed.name = QStringLiteral("STANDARD");
    EXPECT_FALSE(store->save(renamed)); // taken by another, ignoring case
    renamed.name = QStringLiteral("Other");
    renamed.style.body.size = 99;       // assigned out of range
    EXPECT_TRUE(store->save(renamed));  // its own name
    EXPECT_EQ(store->activeTemplate().style.body.size, 72);
    EXPECT_EQ(onDisk(other)->style.body.size, 72);
    EXPECT_FALSE(store->save(ExportTemplateFile(QUuid::createUuid(), QStringLiteral("x"), false, {})));

    // Saving never moves the default flag, in either direction.
    ExportTemplateFile standardCopy = store->templates().first();
    standardCopy.isDefault = false;
    EXPECT_TRUE(store->save(standardCopy));
    renamed.isDefault = true;
    EXPECT_TRUE(store->save(renamed));
    expectInvariants(*store);
    EXPECT_EQ(store->defaultTemplate().id, standard);

    // setDefault rewrites every file: a key added by hand disappears from both.
    for (const QUuid &id : {standard, other}) {
        QJsonObject json = QJsonDocument::fromJson(bytes(pathOf(id))).object();
        json[QStringLiteral("handAdded")] = true;
        put(UuidText::toString(id) + QStringLiteral(".json"), QJsonDocument(json).toJson());
    }
    EXPECT_FALSE(store->setDefault(QUuid::createUuid()));
    EXPECT_TRUE(store->setDefault(other));
    expectInvariants(*store);
    for (const QUuid &id : {standard, other})
        EXPECT_FALSE(bytes(pathOf(id)).contains("handAdded"));
    EXPECT_TRUE(onDisk(other)->isDefault);

    // The default cannot be deleted; deleting the active non-default activates the default.
    EXPECT_FALSE(store->deleteTemplate(other));
    store->select(standard);
    EXPECT_TRUE(store->deleteTemplate(standard));
    EXPECT_EQ(store->activeTemplateID(), other);
    EXPECT_EQ(defaults.string(ExportTemplateStore::activeTemplateKey), UuidText::toString(other));
    EXPECT_FALSE(QFile::exists(pathOf(standard)));
    // The last template is always the default and stays.
    EXPECT_FALSE(store->deleteTemplate(other));
    EXPECT_FALSE(store->deleteTemplate(QUuid::createUuid()));
    expectInvariants(*store);

    store->select(QUuid::createUuid());
    EXPECT_EQ(store->activeTemplateID(), other);
}

TEST_F(ExportTemplateStoreTest, UpdateActiveStoresAClampedStyle)
{
    const auto store = start();
    int changes = 0;
    QObject::connect(store.get(), &ExportTemplateStore::templatesChanged, [&] { ++changes; });
    EXPECT_TRUE(store->updateActive([](ExportTemplateStyle &style) {
        style.body.westernFont = QStringLiteral("Menlo");
        style.tableBorderColor = QStringLiteral("#abcdef");
    }));
    EXPECT_EQ(store->activeTemplate().style.body.westernFont, QStringLiteral("Menlo"));
    EXPECT_EQ(store->activeTemplate().style.tableBorderColor, QStringLiteral("ABCDEF"));
    EXPECT_EQ(onDisk(store->activeTemplateID())->style, store->activeTemplate().style);
    EXPECT_EQ(changes, 1);
}

// A write that fails answers false or nothing, leaves memory and disk as they were
// and says why. Root ignores read-only modes, so the folder or the file is replaced
// by something that cannot be written instead.
TEST_F(ExportTemplateStoreTest, FailedWritesAreReportedAndChangeNothing)
{
    const auto store = start();
    const QUuid standard = store->activeTemplateID();
    const QUuid other = *store->create(QStringLiteral("Other"));
    const QList<ExportTemplateFile> before = store->templates();
    const QByteArray standardBytes = bytes(pathOf(standard));

    // The template's file has become a folder.
    QFile::remove(pathOf(other));
    QDir().mkpath(pathOf(other) + QStringLiteral("/keep"));
    ExportTemplateFile changed = store->activeTemplate();
    changed.name = QStringLiteral("Changed");
    EXPECT_FALSE(store->save(changed));
    EXPECT_FALSE(store->lastError().isEmpty());
    EXPECT_FALSE(store->updateActive([](ExportTemplateStyle &style) { style.body.size = 20; }));
    // setDefault writes the standard template first, then fails on the other one and
    // puts the standard file back.
    EXPECT_FALSE(store->setDefault(other));
    EXPECT_EQ(store->templates(), before);
    EXPECT_EQ(bytes(pathOf(standard)), standardBytes);
    expectInvariants(*store);
    // A file that cannot be removed keeps its template (it would come back next start).
    store->select(other);
    EXPECT_FALSE(store->deleteTemplate(other));
    EXPECT_EQ(store->templates(), before);

    // A read-only folder (root writes there anyway, so only checked for other users).
    if (::geteuid() != 0) {
        ::chmod(QFile::encodeName(folder()).constData(), 0500);
        EXPECT_FALSE(store->create(QStringLiteral("Read-only")).has_value());
        EXPECT_EQ(store->templates(), before);
        ::chmod(QFile::encodeName(folder()).constData(), 0700);
    }

    // The whole folder has become a file.
    QDir(folder()).removeRecursively();
    QFile blocker(folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(store->create(QStringLiteral("New")).has_value());
    EXPECT_EQ(store->templates(), before);
    EXPECT_FALSE(store->lastError().isEmpty());

    // A start that cannot write still has its one template and says why.
    const auto blocked = start();
    EXPECT_EQ(blocked->templates().size(), 1);
    EXPECT_FALSE(blocked->lastError().isEmpty());
    expectInvariants(*blocked);
}
