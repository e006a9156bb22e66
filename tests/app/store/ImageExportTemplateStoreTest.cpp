#include "store/ImageExportTemplateStore.h"
#include "TestEnvironment.h"
#include "settings/Localization.h"
#include "settings/UserDefaults.h"
#include "support/UuidText.h"
#include "QtPrinters.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSignalSpy>

#include <memory>

#include <sys/stat.h>

namespace {
const QStringList presetNames{"浅色", "象牙", "纸张", "深色", "午夜", "复古", "粉色", "薄荷", "海洋", "薰衣草"};

class ImageExportTemplateStoreTest : public ::testing::Test {
protected:
    void SetUp() override { TestEnvironment::resetFolders(); }
    void TearDown() override { Localization::install(Localization::sourceLanguage); }

    std::unique_ptr<ImageExportTemplateStore> start() { return std::make_unique<ImageExportTemplateStore>(defaults); }

    static QString folder() { return TestEnvironment::dataHome() + QStringLiteral("/Vastel/ImageExportTemplates"); }
    static QString pathOf(const QUuid &id) { return folder() + u'/' + UuidText::toString(id) + QStringLiteral(".json"); }
    static QStringList files() { return QDir(folder()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name); }
    static QByteArray bytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static std::optional<ImageExportTemplateFile> onDisk(const QString &path)
    {
        return ImageExportTemplateFile::fromJson(QJsonDocument::fromJson(bytes(path)).object());
    }
    static void put(const QString &name, const QByteArray &content)
    {
        QDir().mkpath(folder());
        QFile file(folder() + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    static void put(const QString &name, const ImageExportTemplateFile &file)
    {
        put(name, QJsonDocument(file.toJson()).toJson());
    }
    static QStringList names(const ImageExportTemplateStore &store)
    {
        QStringList result;
        for (const ImageExportTemplateFile &file : store.templates())
            result.append(file.name);
        return result;
    }
    static mode_t modeOf(const QString &path)
    {
        struct stat st {};
        ::stat(QFile::encodeName(path).constData(), &st);
        return st.st_mode & 0777;
    }
    // Every style has its file under its id, and the active one is in the list.
    static void expectInvariants(const ImageExportTemplateStore &store)
    {
        ASSERT_FALSE(store.templates().isEmpty());
        EXPECT_TRUE(store.templateWithID(store.activeTemplateID()).has_value());
        for (const ImageExportTemplateFile &file : store.templates())
            EXPECT_EQ(onDisk(pathOf(file.id)), file) << file.name.toStdString();
    }

    UserDefaults defaults;
};

ImageExportTemplateFile custom(const QString &name, int bodySize = 18)
{
    ImageExportStyle style;
    style.bodySize = bodySize;
    return ImageExportTemplateFile(QUuid::createUuid(), name, style);
}
} // namespace

TEST_F(ImageExportTemplateStoreTest, FirstStartWritesTheTenPresetsPrivately)
{
    const auto store = start();
    EXPECT_EQ(names(*store), presetNames);
    EXPECT_EQ(store->activeTemplateID(), store->templates().first().id);
    EXPECT_EQ(defaults.string(ImageExportTemplateStore::activeTemplateKey), UuidText::toString(store->activeTemplateID()));
    EXPECT_EQ(files().size(), 10);
    EXPECT_EQ(modeOf(folder()), 0700u);
    for (const ImageExportTemplateFile &file : store->templates()) {
        EXPECT_EQ(modeOf(pathOf(file.id)), 0600u);
        // Pretty-printed JSON with the style's 19 keys.
        const QByteArray json = bytes(pathOf(file.id));
        EXPECT_TRUE(json.contains("\n    \"style\": {"));
        EXPECT_EQ(QJsonDocument::fromJson(json).object()["style"].toObject().size(), 19);
    }
    expectInvariants(*store);
    // A second start reads the same styles, sorted by name, and keeps the active one.
    const QUuid active = store->templates()[3].id;
    store->select(active);
    const auto again = start();
    EXPECT_EQ(again->templates().size(), 10);
    EXPECT_EQ(again->activeTemplateID(), active);
}

TEST_F(ImageExportTemplateStoreTest, BuiltInStylesFollowTheLanguageAndComeBack)
{
    {
        const auto store = start(); // in Chinese
        // 深色 changed by the user keeps its name; 纸张 deleted; 象牙 renamed.
        ImageExportTemplateFile dark = store->templates()[3];
        dark.style.bodySize = 20;
        ASSERT_TRUE(store->save(dark));
        ASSERT_TRUE(store->deleteTemplate(store->templates()[2].id));
        ImageExportTemplateFile ivory = store->templates()[1];
        ivory.name = QStringLiteral("我的象牙");
        ASSERT_TRUE(store->save(ivory));
    }
    Localization::install(QStringLiteral("en"));
    const auto store = start();
    const QStringList shown = names(*store);
    // Unchanged built-in styles are shown (and stored) under their English names.
    const QString light = Localization::text("浅色");
    ASSERT_NE(light, QStringLiteral("浅色")) << "no English table for the preset names";
    EXPECT_TRUE(shown.contains(light));
    for (const ImageExportTemplateFile &file : store->templates()) {
        if (file.name == light) {
            EXPECT_EQ(onDisk(pathOf(file.id))->name, light);
        }
    }
    // The changed one keeps its Chinese name, and the preset comes back beside it; so do
    // the deleted and the renamed ones, at the end.
    EXPECT_TRUE(shown.contains(QStringLiteral("深色")));
    EXPECT_TRUE(shown.contains(QStringLiteral("我的象牙")));
    EXPECT_EQ(shown.mid(shown.size() - 3),
              (QStringList{Localization::text("象牙"), Localization::text("纸张"), Localization::text("深色")}));
    EXPECT_EQ(shown.size(), 12);
    expectInvariants(*store);
}

// A start rewrites only what it repairs: a style clamped from a hand edit, a built-in
// style brought back. The files that already say the same are left alone.
TEST_F(ImageExportTemplateStoreTest, AStartWritesOnlyTheStylesItRepairs)
{
    QUuid wildID;
    QString removedName;
    {
        const auto store = start();
        ASSERT_TRUE(store->create(QStringLiteral("Mine"), custom(QStringLiteral("x"), 17).style).has_value());
        wildID = *store->create(QStringLiteral("Wild"), ImageExportStyle());
        removedName = store->templates()[2].name;
    }
    const QHash<QString, quint64> written = fileInodes(folder());
    ASSERT_EQ(written.size(), 12);
    EXPECT_EQ(start()->templates().size(), 12);
    EXPECT_EQ(fileInodes(folder()), written) << "a start with nothing to repair rewrote files";

    const QString wildFile = UuidText::toString(wildID) + QStringLiteral(".json");
    QJsonObject json = QJsonDocument::fromJson(bytes(folder() + u'/' + wildFile)).object();
    QJsonObject style = json["style"].toObject();
    style["pageWidth"] = 10;
    json["style"] = style;
    put(wildFile, QJsonDocument(json).toJson());
    QString removedFile;
    for (auto it = written.begin(); it != written.end(); ++it) {
        if (onDisk(folder() + u'/' + it.key())->name == removedName)
            removedFile = it.key();
    }
    ASSERT_TRUE(QFile::remove(folder() + u'/' + removedFile));
    QHash<QString, quint64> untouched = fileInodes(folder());
    untouched.remove(wildFile);

    const auto store = start();
    expectInvariants(*store);
    EXPECT_TRUE(names(*store).contains(removedName));
    const QJsonObject stored = QJsonDocument::fromJson(bytes(folder() + u'/' + wildFile)).object();
    EXPECT_EQ(stored["style"].toObject()["pageWidth"].toInt(), 320) << "the clamped value was not stored";
    QHash<QString, quint64> now = fileInodes(folder());
    EXPECT_EQ(now.size(), 12); // the built-in style is back in a file of its own
    for (auto it = untouched.begin(); it != untouched.end(); ++it)
        EXPECT_EQ(now.value(it.key()), it.value()) << it.key().toStdString();
}

TEST_F(ImageExportTemplateStoreTest, NamesAreUniqueIgnoringCaseAndOuterSpaces)
{
    const auto store = start();
    EXPECT_TRUE(store->nameExists(QStringLiteral("  浅色 ")));
    const QUuid poster = *store->create(QStringLiteral("  Poster  "), ImageExportStyle());
    EXPECT_EQ(store->templateWithID(poster)->name, QStringLiteral("Poster"));
    EXPECT_EQ(store->activeTemplateID(), poster);
    EXPECT_EQ(store->templates().last().id, poster);
    EXPECT_TRUE(store->nameExists(QStringLiteral("poster ")));
    EXPECT_FALSE(store->nameExists(QStringLiteral("poster"), poster));
    EXPECT_FALSE(store->create(QStringLiteral("POSTER"), ImageExportStyle()));
    EXPECT_FALSE(store->create(QStringLiteral("   "), ImageExportStyle()));
    EXPECT_FALSE(store->duplicate(QUuid::createUuid(), QStringLiteral("Copy")));
    const QUuid copy = *store->duplicate(poster, QStringLiteral("Poster copy"));
    EXPECT_EQ(store->templateWithID(copy)->style, store->templateWithID(poster)->style);

    // Saving under its own name works; under another's in other letters does not.
    ImageExportTemplateFile edited = *store->templateWithID(poster);
    edited.style.pageLines = true;
    EXPECT_TRUE(store->save(edited));
    edited.name = QStringLiteral("poster COPY");
    EXPECT_FALSE(store->save(edited));
    EXPECT_FALSE(store->save(custom(QStringLiteral("Unknown"))));
    // A stored name that begins with a space (a hand-edited file) is compared as stored.
    put(QStringLiteral("spaced.json"), custom(QStringLiteral(" Spaced")));
    const auto again = start();
    EXPECT_FALSE(again->nameExists(QStringLiteral("Spaced")));
    expectInvariants(*store);
}

TEST_F(ImageExportTemplateStoreTest, DeletingReselectsAndTheLastStyleStays)
{
    const auto store = start();
    QSignalSpy changes(store.get(), &ImageExportTemplateStore::templatesChanged);
    const QUuid first = store->templates()[0].id, second = store->templates()[1].id;
    store->select(second);
    EXPECT_TRUE(store->deleteTemplate(first));
    EXPECT_EQ(store->activeTemplateID(), second);
    EXPECT_FALSE(QFileInfo::exists(pathOf(first)));
    EXPECT_TRUE(store->deleteTemplate(second));
    EXPECT_EQ(store->activeTemplateID(), store->templates().first().id);
    EXPECT_EQ(defaults.string(ImageExportTemplateStore::activeTemplateKey), UuidText::toString(store->activeTemplateID()));
    while (store->templates().size() > 1)
        ASSERT_TRUE(store->deleteTemplate(store->templates().last().id));
    // The last one stays, so the export always has a style.
    EXPECT_FALSE(store->deleteTemplate(store->templates().first().id));
    EXPECT_EQ(store->templates().size(), 1);
    EXPECT_FALSE(store->deleteTemplate(QUuid::createUuid()));
    EXPECT_FALSE(store->select(QUuid::createUuid()));
    EXPECT_EQ(changes.count(), 9);
    expectInvariants(*store);
}

TEST_F(ImageExportTemplateStoreTest, WhatIsReadFromTheFolder)
{
    const ImageExportTemplateFile upper = custom(QStringLiteral("Upper"));
    const ImageExportTemplateFile named = custom(QStringLiteral("Named elsewhere"));
    const ImageExportTemplateFile twice = custom(QStringLiteral("Twice"));
    put(UuidText::toString(upper.id) + QStringLiteral(".JSON"), upper);
    put(QStringLiteral("notes.txt"), custom(QStringLiteral("Ignored")));
    put(QStringLiteral("my style.json"), named);
    put(QStringLiteral("a-copy.json"), twice);
    put(QStringLiteral("b-copy.json"), twice); // the same id again: read once
    put(QStringLiteral("broken.json"), QByteArray("{\"id\": "));
    // Out-of-range values from a hand edit come back clamped, and stored so.
    ImageExportTemplateFile wild = custom(QStringLiteral("Wild"));
    QJsonObject json = wild.toJson();
    QJsonObject style = json["style"].toObject();
    style["pageWidth"] = 10;
    style["pageMargin"] = 1000;
    style["coverColor"] = "#ab12cd";
    style["lineHeight"] = 99;
    json["style"] = style;
    put(UuidText::toString(wild.id) + QStringLiteral(".json"), QJsonDocument(json).toJson());
    defaults.setString(ImageExportTemplateStore::activeTemplateKey, QStringLiteral("not an id"));

    const auto store = start();
    const QStringList shown = names(*store);
    EXPECT_EQ(shown.count(QStringLiteral("Twice")), 1);
    EXPECT_TRUE(shown.contains(QStringLiteral("Upper")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Named elsewhere")));
    EXPECT_FALSE(shown.contains(QStringLiteral("Ignored")));
    // Sorted by name; the presets come back after them.
    EXPECT_EQ(shown.mid(0, 5), (QStringList{"Named elsewhere", "Twice", "Upper", "Wild"}) + QStringList{presetNames[0]});
    const ImageExportStyle clamped = store->templateWithID(wild.id)->style;
    EXPECT_EQ(clamped.pageWidth, 320);
    EXPECT_EQ(clamped.pageMargin, 80);
    EXPECT_EQ(clamped.coverColor, QStringLiteral("AB12CD"));
    EXPECT_EQ(clamped.lineHeight, 3.0);
    EXPECT_EQ(onDisk(pathOf(wild.id))->style, clamped);
    // A malformed active id: the first after sorting, and the key is rewritten.
    EXPECT_EQ(store->activeTemplateID(), store->templates().first().id);
    EXPECT_EQ(defaults.string(ImageExportTemplateStore::activeTemplateKey), UuidText::toString(store->activeTemplateID()));
    // A style read from a file named otherwise is written back there, not to a second file.
    ImageExportTemplateFile renamed = *store->templateWithID(named.id);
    renamed.style.pageLines = true;
    ASSERT_TRUE(store->save(renamed));
    EXPECT_EQ(onDisk(folder() + QStringLiteral("/my style.json")), renamed);
    EXPECT_FALSE(QFileInfo::exists(pathOf(named.id)));
    // The unreadable file is left alone.
    EXPECT_EQ(bytes(folder() + QStringLiteral("/broken.json")), QByteArray("{\"id\": "));
}

// Root ignores read-only modes, so the file or the folder is replaced by something that
// cannot be written.
TEST_F(ImageExportTemplateStoreTest, AFailedWriteAnswersFailureAndChangesNothing)
{
    const auto store = start();
    const QList<ImageExportTemplateFile> before = store->templates();
    const ImageExportTemplateFile target = store->templates()[2];
    QFile::remove(pathOf(target.id));
    QDir().mkpath(pathOf(target.id) + QStringLiteral("/keep"));
    ImageExportTemplateFile changed = target;
    changed.style.bodySize = 30;
    EXPECT_FALSE(store->save(changed));
    EXPECT_FALSE(store->lastError().isEmpty());
    EXPECT_EQ(store->templates(), before);
    // A file that cannot be removed keeps its style (it would come back next start).
    EXPECT_FALSE(store->deleteTemplate(target.id));
    EXPECT_EQ(store->templates(), before);

    QDir(folder()).removeRecursively();
    QFile blocker(folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(store->create(QStringLiteral("New"), ImageExportStyle()).has_value());
    EXPECT_FALSE(store->duplicate(before.first().id, QStringLiteral("New")).has_value());
    EXPECT_EQ(store->templates(), before);
    EXPECT_EQ(store->activeTemplateID(), before.first().id);
    // A good write clears the error.
    QFile::remove(folder());
    EXPECT_TRUE(store->create(QStringLiteral("New"), ImageExportStyle()).has_value());
    EXPECT_TRUE(store->lastError().isEmpty());

    // A start that cannot write still has its ten styles and says why.
    QDir(folder()).removeRecursively();
    QFile again(folder());
    ASSERT_TRUE(again.open(QIODevice::WriteOnly));
    again.close();
    const auto blocked = start();
    EXPECT_EQ(blocked->templates().size(), 10);
    EXPECT_FALSE(blocked->lastError().isEmpty());
}
