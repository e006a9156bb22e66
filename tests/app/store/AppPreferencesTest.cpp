/*
 * Exercises AppPreferences against a real JSON file: what it reads when a value is absent,
 * mistyped or out of range, what it writes on assignment, and how it migrates or sets aside old
 * data. A test usually puts a file in place, calls start() to build a new UserDefaults and
 * AppPreferences pair over it, and then compares the getters with the file read again from disk.
 * Calling start() again stands for a restart, so only what has reached the file carries over. It
 * also destroys the former pair, so a reference from an earlier start() must not be used
 * afterwards. Resetting the test folders gives a test or table row a clean first start.
 */
#include "store/AppPreferences.h"
#include "clips/HistoryRetention.h"
#include "settings/Localization.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <memory>

namespace {

// Built from allCases() rather than a written-out list, so the expected set grows along with the
// enum.
QSet<CaptureType> allCaptureTypes()
{
    QSet<CaptureType> all;
    for (const CaptureType type : CaptureType::allCases())
        all.insert(type);
    return all;
}

// The stored form of promptTemplates and mcpClients: JSON text encoded as base64 and held in the
// file as a plain string. Tests that put such a list on disk by hand go through here.
QString dataValue(const QByteArray &json)
{
    // Base64 output is pure ASCII, so the Latin-1 conversion loses nothing.
    return QString::fromLatin1(json.toBase64());
}

class AppPreferencesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs before the path is worked out and before any start(), so a file left by an earlier
        // test is not read as this test's settings.
        TestEnvironment::resetFolders();
        path = QDir(TestEnvironment::configHome()).filePath(QStringLiteral("Vastel/preferences.json"));
    }

    // A fresh start of the program on the same file.
    AppPreferences &start()
    {
        // The old preferences object was built on *defaults, so it has to go before the next line
        // replaces that object.
        preferences.reset();
        // The new UserDefaults is constructed before the assignment destroys the old one. Anything
        // the old one wrote only in its destructor would therefore come too late to be seen here.
        defaults = std::make_unique<UserDefaults>(path);
        preferences = std::make_unique<AppPreferences>(*defaults);
        return *preferences;
    }

    void writeFile(const QJsonObject &object) { writeRaw(QJsonDocument(object).toJson()); }

    // Takes bytes as they are, so a test can store truncated JSON that QJsonDocument could not
    // produce. The previous content is replaced as a whole, including migration flags an earlier
    // start wrote.
    void writeRaw(const QByteArray &bytes)
    {
        // After a folder reset nothing may have created the settings folder yet, and QFile does
        // not create missing parents.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // A failed ASSERT leaves only this helper, not the calling test, which goes on without the
        // file. It also requires the function to return void.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The data is flushed and closed when file goes out of scope, so it is on disk before the
        // caller's next start().
        file.write(bytes);
    }

    // Reads from disk on each call, so it shows what was persisted and not what the objects hold
    // in memory. A missing or unparsable file gives an empty object, which means that a check for
    // an absent key also passes when there is no file at all.
    QJsonObject fileObject() const
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    QString path;
    // Declared before preferences so that it is destroyed after it, members being destroyed in
    // reverse order. Swapping the two would leave preferences outliving the object it was built
    // on.
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<AppPreferences> preferences;
};

// With no file on disk, the getters show the built-in defaults. The second half then checks that
// reading them stored nothing: apart from the keys listed there, a default stays out of the file.
TEST_F(AppPreferencesTest, FirstStartReadsEveryDocumentedDefault)
{
    AppPreferences &p = start();
    EXPECT_EQ(p.captureTypes(), allCaptureTypes());
    EXPECT_EQ(p.theme(), AppTheme::system);
    EXPECT_EQ(p.cardClickAction(), CardClickAction::copy);
    EXPECT_EQ(p.dragWordModifier(), DragModifier::option);
    EXPECT_EQ(p.dragExcelModifier(), DragModifier::shift);
    EXPECT_FALSE(p.aiEnabled());
    // Only the scheme and the version suffix are pinned, so the default host can change without
    // touching this test.
    EXPECT_TRUE(p.aiBaseURL().startsWith(QStringLiteral("https://")));
    EXPECT_TRUE(p.aiBaseURL().endsWith(QStringLiteral("/v1")));
    EXPECT_EQ(p.aiModel(), QString());
    EXPECT_EQ(p.aiTranslationLanguage(), QStringLiteral("自动"));
    EXPECT_EQ(p.promptTemplates(), PromptTemplate::presets());
    EXPECT_FALSE(p.mcpEnabled());
    EXPECT_EQ(p.mcpPort(), 39817);
    EXPECT_TRUE(p.mcpClients().isEmpty());
    EXPECT_EQ(p.language(), AppLanguage::system);
    EXPECT_TRUE(p.recording());
    EXPECT_FALSE(p.iCloudSync());
    EXPECT_EQ(p.obsidianVaultPath(), QString());
    EXPECT_EQ(p.obsidianFolder(), QStringLiteral("Vastel"));
    EXPECT_EQ(p.shelfMode(), ShelfMode::clothesline);
    EXPECT_EQ(p.clotheslineTheme(), ClotheslineTheme::minimal);
    EXPECT_FALSE(p.shelfPinned());
    EXPECT_TRUE(p.showStatusItem());
    EXPECT_EQ(p.historyLimit(), 100);
    EXPECT_EQ(p.historyRetentionDays(), 0);
    EXPECT_EQ(p.font(), QStringLiteral("Arial"));
    EXPECT_EQ(p.fontSize(), 12);
    EXPECT_TRUE(p.tableBorders());
    EXPECT_EQ(p.tableBorderWeight(), QStringLiteral("thin"));
    EXPECT_EQ(p.tableBorderColor(), QStringLiteral("404040"));
    EXPECT_TRUE(p.tableHeaderBold());
    EXPECT_TRUE(p.tableHeaderShading());
    EXPECT_FALSE(p.excelProseBorders());
    EXPECT_EQ(p.ignoredBundleIDs(), AppPreferences::defaultIgnoredApps());
    EXPECT_TRUE(p.ignoredBundleIDs().contains(QStringLiteral("org.keepassxc.KeePassXC")));

    // Only the migration flags, the template list, the active export template and the
    // eight document-style keys copied from it are written on a first start.
    QStringList keys = fileObject().keys();
    // Sorted so that the comparison is about which keys exist and not about the order they come
    // back in.
    keys.sort();
    EXPECT_EQ(keys, (QStringList{QStringLiteral("activeExportTemplateID"),
                                 QStringLiteral("aiTranslationLanguageMigrated"), QStringLiteral("excelProseBorders"),
                                 QStringLiteral("font"), QStringLiteral("fontSize"), QStringLiteral("promptTemplates"),
                                 QStringLiteral("retiredIgnoredAppsMigrated"), QStringLiteral("tableBorderColor"),
                                 QStringLiteral("tableBorderWeight"), QStringLiteral("tableBorders"),
                                 QStringLiteral("tableHeaderBold"), QStringLiteral("tableHeaderShading")}));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask drops the file type bits from st_mode and leaves the permissions: read and write
    // for the owner, nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Table of one row per setting. Each row assigns a value that differs from the default, for
// example 500 where historyLimit starts at 100, so the check after the restart cannot pass on a
// value that was never stored.
TEST_F(AppPreferencesTest, EveryAssignmentPersistsAcrossRestart)
{
    struct Case {
        // Doubles as the trace label and as the JSON key looked up in the file, so it must match
        // the stored spelling exactly.
        const char *name;
        std::function<void(AppPreferences &)> assign;
        std::function<bool(const AppPreferences &)> check;
    };
    // Fills in every field, including the optional shortcut and non-ASCII text, so that a field
    // lost on the way through the file breaks the equality check.
    const PromptTemplate custom{QStringLiteral("custom.1"), QStringLiteral("globe"), QStringLiteral("标题"),
                                QStringLiteral("提示"), true, KeyboardShortcut{17, 0x1c0000, QStringLiteral("T")}};
    const MCPClient client = MCPClient::make(QStringLiteral("codex"), QStringLiteral("Codex"), QStringLiteral("secret"));
    // The rows for promptTemplates and mcpClients capture custom and client by reference, so both
    // must stay declared ahead of this list and outlive it. The document-style rows, such as font
    // and tableBorders, prove a bit more than the others: a start copies those keys from the
    // active export template, so the assigned value has to survive that copy too.
    const QList<Case> cases = {
        {"captureTypes", [](AppPreferences &p) { p.setCaptureTypes({CaptureType::pdf, CaptureType::text}); },
         [](const AppPreferences &p) { return p.captureTypes() == QSet<CaptureType>{CaptureType::pdf, CaptureType::text}; }},
        {"theme", [](AppPreferences &p) { p.setTheme(AppTheme::dark); },
         [](const AppPreferences &p) { return p.theme() == AppTheme::dark; }},
        {"cardClickAction", [](AppPreferences &p) { p.setCardClickAction(CardClickAction::copyAndPreview); },
         [](const AppPreferences &p) { return p.cardClickAction() == CardClickAction::copyAndPreview; }},
        {"dragWordModifier", [](AppPreferences &p) { p.setDragWordModifier(DragModifier::none); },
         [](const AppPreferences &p) { return p.dragWordModifier() == DragModifier::none; }},
        {"dragExcelModifier", [](AppPreferences &p) { p.setDragExcelModifier(DragModifier::option); },
         [](const AppPreferences &p) { return p.dragExcelModifier() == DragModifier::option; }},
        {"aiEnabled", [](AppPreferences &p) { p.setAiEnabled(true); }, [](const AppPreferences &p) { return p.aiEnabled(); }},
        {"aiBaseURL", [](AppPreferences &p) { p.setAiBaseURL(QStringLiteral("http://localhost:8080/v1")); },
         [](const AppPreferences &p) { return p.aiBaseURL() == QStringLiteral("http://localhost:8080/v1"); }},
        {"aiModel", [](AppPreferences &p) { p.setAiModel(QStringLiteral("m")); },
         [](const AppPreferences &p) { return p.aiModel() == QStringLiteral("m"); }},
        {"aiTranslationLanguage", [](AppPreferences &p) { p.setAiTranslationLanguage(QStringLiteral("English")); },
         [](const AppPreferences &p) { return p.aiTranslationLanguage() == QStringLiteral("English"); }},
        {"promptTemplates", [&](AppPreferences &p) { p.setPromptTemplates({custom}); },
         [&](const AppPreferences &p) { return p.promptTemplates() == QList<PromptTemplate>{custom}; }},
        {"mcpEnabled", [](AppPreferences &p) { p.setMcpEnabled(true); }, [](const AppPreferences &p) { return p.mcpEnabled(); }},
        {"mcpPort", [](AppPreferences &p) { p.setMcpPort(40000); }, [](const AppPreferences &p) { return p.mcpPort() == 40000; }},
        {"mcpClients", [&](AppPreferences &p) { p.setMcpClients({client}); },
         [&](const AppPreferences &p) { return p.mcpClients() == QList<MCPClient>{client}; }},
        {"language", [](AppPreferences &p) { p.setLanguage(AppLanguage::english); },
         [](const AppPreferences &p) { return p.language() == AppLanguage::english; }},
        {"recording", [](AppPreferences &p) { p.setRecording(false); }, [](const AppPreferences &p) { return !p.recording(); }},
        {"iCloudSync", [](AppPreferences &p) { p.setICloudSync(true); }, [](const AppPreferences &p) { return p.iCloudSync(); }},
        {"obsidianVaultPath", [](AppPreferences &p) { p.setObsidianVaultPath(QStringLiteral("/v")); },
         [](const AppPreferences &p) { return p.obsidianVaultPath() == QStringLiteral("/v"); }},
        {"obsidianFolder", [](AppPreferences &p) { p.setObsidianFolder(QStringLiteral("Inbox")); },
         [](const AppPreferences &p) { return p.obsidianFolder() == QStringLiteral("Inbox"); }},
        {"shelfMode", [](AppPreferences &p) { p.setShelfMode(ShelfMode::list); },
         [](const AppPreferences &p) { return p.shelfMode() == ShelfMode::list; }},
        {"clotheslineTheme", [](AppPreferences &p) { p.setClotheslineTheme(ClotheslineTheme::sunnySky); },
         [](const AppPreferences &p) { return p.clotheslineTheme() == ClotheslineTheme::sunnySky; }},
        {"shelfPinned", [](AppPreferences &p) { p.setShelfPinned(true); }, [](const AppPreferences &p) { return p.shelfPinned(); }},
        {"showStatusItem", [](AppPreferences &p) { p.setShowStatusItem(false); },
         [](const AppPreferences &p) { return !p.showStatusItem(); }},
        {"historyLimit", [](AppPreferences &p) { p.setHistoryLimit(500); },
         [](const AppPreferences &p) { return p.historyLimit() == 500; }},
        {"historyRetentionDays", [](AppPreferences &p) { p.setHistoryRetentionDays(30); },
         [](const AppPreferences &p) { return p.historyRetentionDays() == 30; }},
        {"font", [](AppPreferences &p) { p.setFont(QStringLiteral("Georgia")); },
         [](const AppPreferences &p) { return p.font() == QStringLiteral("Georgia"); }},
        {"fontSize", [](AppPreferences &p) { p.setFontSize(15); }, [](const AppPreferences &p) { return p.fontSize() == 15; }},
        {"tableBorders", [](AppPreferences &p) { p.setTableBorders(false); },
         [](const AppPreferences &p) { return !p.tableBorders(); }},
        {"tableBorderWeight", [](AppPreferences &p) { p.setTableBorderWeight(QStringLiteral("thick")); },
         [](const AppPreferences &p) { return p.tableBorderWeight() == QStringLiteral("thick"); }},
        {"tableBorderColor", [](AppPreferences &p) { p.setTableBorderColor(QStringLiteral("FF0000")); },
         [](const AppPreferences &p) { return p.tableBorderColor() == QStringLiteral("FF0000"); }},
        {"tableHeaderBold", [](AppPreferences &p) { p.setTableHeaderBold(false); },
         [](const AppPreferences &p) { return !p.tableHeaderBold(); }},
        {"tableHeaderShading", [](AppPreferences &p) { p.setTableHeaderShading(false); },
         [](const AppPreferences &p) { return !p.tableHeaderShading(); }},
        {"excelProseBorders", [](AppPreferences &p) { p.setExcelProseBorders(true); },
         [](const AppPreferences &p) { return p.excelProseBorders(); }},
        {"ignoredApps", [](AppPreferences &p) { p.setIgnoredApps(QStringLiteral("a.b\nc.d")); },
         [](const AppPreferences &p) { return p.ignoredApps() == QStringLiteral("a.b\nc.d"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each row a first start of its own, so a value assigned by an earlier row cannot
        // affect this one.
        TestEnvironment::resetFolders();
        c.assign(start());
        // Looks at the file before the restart, which separates a setter that did not write from a
        // value that was written but not read back.
        ASSERT_TRUE(fileObject().contains(QLatin1String(c.name)));
        EXPECT_TRUE(c.check(start()));
    }
}

// A value is used only if it has the expected type and an exactly matching spelling. Nothing is
// coerced: "Dark" is not dark, the string "true" is not true, and the number 0 does not switch
// recording off.
TEST_F(AppPreferencesTest, MistypedOrUnknownValuesFallBackAndStayStored)
{
    // dragWordModifier is the control row: "shift" is valid and differs from the default option,
    // which shows that bad neighbours do not cause the whole file to be dropped.
    const QJsonObject stored{
        {QStringLiteral("theme"), QStringLiteral("Dark")},
        {QStringLiteral("cardClickAction"), QStringLiteral("COPY")},
        {QStringLiteral("dragWordModifier"), QStringLiteral("shift")},
        {QStringLiteral("aiEnabled"), QStringLiteral("true")},
        {QStringLiteral("recording"), 0},
        {QStringLiteral("mcpPort"), QStringLiteral("40000")},
        {QStringLiteral("historyLimit"), 12.5},
        {QStringLiteral("fontSize"), QStringLiteral("14")},
        {QStringLiteral("tableBorderColor"), 404040},
        {QStringLiteral("captureTypes"), QStringLiteral("text")},
        {QStringLiteral("shelfMode"), QString()},
        {QStringLiteral("mcpClients"), QStringLiteral("not base64!")},
    };
    writeFile(stored);
    AppPreferences &p = start();
    EXPECT_EQ(p.theme(), AppTheme::system);
    EXPECT_EQ(p.cardClickAction(), CardClickAction::copy);
    EXPECT_EQ(p.dragWordModifier(), DragModifier::shift);
    EXPECT_FALSE(p.aiEnabled());
    // Default is true, so a stored 0 that was converted to a bool would show up here as false.
    EXPECT_TRUE(p.recording());
    EXPECT_EQ(p.mcpPort(), 39817);
    EXPECT_EQ(p.historyLimit(), 100);
    EXPECT_EQ(p.fontSize(), 12);
    EXPECT_EQ(p.tableBorderColor(), QStringLiteral("404040"));
    EXPECT_EQ(p.captureTypes(), allCaptureTypes());
    EXPECT_EQ(p.shelfMode(), ShelfMode::clothesline);
    EXPECT_TRUE(p.mcpClients().isEmpty());

    // Nothing the program could not read was rewritten, except the document-style keys,
    // which every start copies from the active export template.
    const QJsonObject after = fileObject();
    // Compares with the file as it is after the start. The two skipped keys were replaced by the
    // template's values, 12 and "404040", and are checked below.
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        if (it.key() == QStringLiteral("fontSize") || it.key() == QStringLiteral("tableBorderColor"))
            continue;
        EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
    }
    EXPECT_EQ(after.value(QStringLiteral("fontSize")), 12);
    EXPECT_EQ(after.value(QStringLiteral("tableBorderColor")), QStringLiteral("404040"));
}

// Walks the edges of the accepted values. A history limit must be at least 1, and a port must lie
// from 1024 to 65535, both ends included. The retention period is not a range: 7 and 365 are
// accepted while 14, which lies between them, reads as 0. A rejected number becomes the default
// and is not clamped, so port 65536 gives 39817 and not 65535.
TEST_F(AppPreferencesTest, NumericPreferencesOutsideTheirRangeReadAsDefault)
{
    struct Case { const char *key; QJsonValue stored; qint64 expected; };
    const Case cases[] = {
        {"historyLimit", 0, 100},
        {"historyLimit", -5, 100},
        {"historyLimit", 1, 1},
        {"mcpPort", 80, 39817},
        {"mcpPort", 1023, 39817},
        {"mcpPort", 1024, 1024},
        {"mcpPort", 65535, 65535},
        {"mcpPort", 65536, 39817},
        {"mcpPort", 0, 39817},
        {"historyRetentionDays", 14, 0},
        {"historyRetentionDays", 365, 365},
        {"historyRetentionDays", 7, 7},
    };
    for (const Case &c : cases) {
        // Several rows share a key, so the trace carries the number too, as in "mcpPort=1023".
        SCOPED_TRACE(std::string(c.key) + "=" + std::to_string(c.stored.toInteger()));
        TestEnvironment::resetFolders();
        writeFile({{QLatin1String(c.key), c.stored}});
        const AppPreferences &p = start();
        // Whatever is not historyLimit or mcpPort is read as historyRetentionDays, so a row with a
        // new key needs a branch of its own here.
        const qint64 loaded = QLatin1String(c.key) == QLatin1String("historyLimit") ? p.historyLimit()
                              : QLatin1String(c.key) == QLatin1String("mcpPort")    ? p.mcpPort()
                                                                                     : p.historyRetentionDays();
        EXPECT_EQ(loaded, c.expected);
    }

    // An assignment is stored as given, even a retention period the picker does not offer.
    start().setHistoryRetentionDays(14);
    // Only the file is checked, because the limit on values applies when reading: as the table
    // shows, a stored 14 comes back as 0 at the next start.
    EXPECT_EQ(fileObject().value(QStringLiteral("historyRetentionDays")).toInteger(), 14);
}

// A path longer than any the system takes (a damaged or hostile file held 10 MB there)
// names no folder: it is read as none, so no page or message ever lays it out, and it
// stays stored, as other unusable values do, until a folder is chosen.
TEST_F(AppPreferencesTest, ASyncFolderLongerThanAnyPathIsReadAsNone)
{
    // One slash plus 4094 letters makes 4095 bytes. Linux sets PATH_MAX to 4096 with the
    // terminating zero counted, so this is the longest path that fits.
    const QString longest = QStringLiteral("/") + QString(4094, u'a');
    // Also 4095 bytes, but only 1367 characters. Adding one more 中 gives 4098 bytes in 1368
    // characters, so a limit counted in characters would wrongly accept it.
    const QString longestChinese = QStringLiteral("/ab") + QString(1364, u'中'); // 3 + 4092 bytes
    struct Case { const char *name; QString stored; bool kept; };
    const Case cases[] = {
        {"ten megabytes", QStringLiteral("/") + QString(10 * 1024 * 1024, u'x'), false},
        {"one byte over", longest + u'a', false},
        {"the longest path", longest, true},
        {"the longest path in three-byte characters", longestChinese, true},
        {"one three-byte character over", longestChinese + u'中', false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestEnvironment::resetFolders();
        writeFile({{QStringLiteral("syncFolder"), c.stored}, {QStringLiteral("iCloudSync"), true}});
        AppPreferences &p = start();
        EXPECT_EQ(p.syncFolder(), c.kept ? c.stored : QString());
        // Ignoring the folder must not turn off the sync switch stored next to it.
        EXPECT_TRUE(p.iCloudSync());
        // Holds for the rejected rows as well: the getter hides the value but the file keeps it.
        EXPECT_EQ(fileObject().value(QStringLiteral("syncFolder")).toString(), c.stored);
    }
    start().setSyncFolder(QStringLiteral("/media/share"));
    EXPECT_EQ(fileObject().value(QStringLiteral("syncFolder")).toString(), QStringLiteral("/media/share"));
}

// An unknown name inside the array is dropped by itself, so "text" survives next to "movie". This
// differs from a value that is no array at all, which falls back to the full set.
TEST_F(AppPreferencesTest, CaptureTypesKeepKnownValuesAndAreWrittenSorted)
{
    writeFile({{QStringLiteral("captureTypes"), QJsonArray{QStringLiteral("text"), QStringLiteral("movie")}}});
    EXPECT_EQ(start().captureTypes(), QSet<CaptureType>{CaptureType::text});

    writeFile({{QStringLiteral("captureTypes"), QJsonArray{}}});
    // An empty array is a valid choice of nothing and must not be mistaken for a missing value,
    // which would select all types.
    EXPECT_TRUE(start().captureTypes().isEmpty());

    // Passed out of order on purpose. A QSet has no order of its own, so without sorting the same
    // choice could be written differently from one run to the next.
    start().setCaptureTypes({CaptureType::video, CaptureType::audio, CaptureType::link});
    EXPECT_EQ(fileObject().value(QStringLiteral("captureTypes")),
              (QJsonArray{QStringLiteral("audio"), QStringLiteral("link"), QStringLiteral("video")}));
}

// One assignment maintains two keys: language holds the user's choice, and AppleLanguages holds
// the list that the choice of interface language reads.
TEST_F(AppPreferencesTest, LanguageChoiceStoresThePreferredLanguagesForTheNextStart)
{
    AppPreferences &p = start();
    p.setLanguage(AppLanguage::english);
    EXPECT_EQ(fileObject().value(QStringLiteral("language")), QJsonValue(QStringLiteral("english")));
    EXPECT_EQ(fileObject().value(QStringLiteral("AppleLanguages")), QJsonArray{QStringLiteral("en")});
    // The second argument offers zh-CN, so the result "en" shows that the stored list takes
    // precedence over it.
    EXPECT_EQ(Localization::chooseLanguage(defaults->stringList(QStringLiteral("AppleLanguages")),
                                           {QStringLiteral("zh-CN")}),
              QStringLiteral("en"));

    p.setLanguage(AppLanguage::chinese);
    EXPECT_EQ(fileObject().value(QStringLiteral("AppleLanguages")), QJsonArray{QStringLiteral("zh-Hans")});

    p.setLanguage(AppLanguage::system);
    EXPECT_EQ(fileObject().value(QStringLiteral("language")), QJsonValue(QStringLiteral("system")));
    // Following the system means having no override, so the key is removed and not merely emptied.
    EXPECT_FALSE(fileObject().contains(QStringLiteral("AppleLanguages")));
}

// Setters do not skip an unchanged value. Code connected to these signals must therefore cope with
// being told about a value it already has.
TEST_F(AppPreferencesTest, AssigningTheCurrentValueStillWritesAndNotifies)
{
    AppPreferences &p = start();
    QStringList events;
    QObject::connect(&p, &AppPreferences::willChange, [&] { events << QStringLiteral("will"); });
    // Records both the signal's argument and what the getter returns at that moment, which fixes
    // the order: willChange first, then the change signal with the getter in agreement.
    QObject::connect(&p, &AppPreferences::historyLimitChanged, [&](qint64 value) {
        events << QString::number(value) << QString::number(p.historyLimit());
    });
    p.setHistoryLimit(100);
    EXPECT_EQ(events, (QStringList{QStringLiteral("will"), QStringLiteral("100"), QStringLiteral("100")}));
    // A first start does not write historyLimit, so finding 100 in the file shows that the
    // assignment stored it.
    EXPECT_EQ(fileObject().value(QStringLiteral("historyLimit")).toInteger(), 100);
}

// The old value 简体中文 is turned into 自动 once, and a flag is written with it. The flag lets a later
// start tell a leftover from a deliberate choice.
TEST_F(AppPreferencesTest, TranslationLanguageMigratesSimplifiedChineseOnce)
{
    writeFile({{QStringLiteral("aiTranslationLanguage"), QStringLiteral("简体中文")}});
    AppPreferences &p = start();
    EXPECT_EQ(p.aiTranslationLanguage(), QStringLiteral("自动"));
    EXPECT_EQ(fileObject().value(QStringLiteral("aiTranslationLanguage")), QJsonValue(QStringLiteral("自动")));
    EXPECT_EQ(fileObject().value(QStringLiteral("aiTranslationLanguageMigrated")), QJsonValue(true));

    // Same text as the migrated value, but now chosen by the user. With the flag set, the next
    // start leaves it alone.
    p.setAiTranslationLanguage(QStringLiteral("简体中文"));
    EXPECT_EQ(start().aiTranslationLanguage(), QStringLiteral("简体中文"));
}

TEST_F(AppPreferencesTest, UnreadablePreferencesFileIsKeptAsideAndDefaultsStart)
{
    // Cut off in the middle of the object. The complete "dark" entry is not salvaged: a file that
    // does not parse counts as a whole as unreadable, hence the system theme below.
    writeRaw("{\"theme\": \"dark\", ");
    AppPreferences &p = start();
    EXPECT_EQ(p.theme(), AppTheme::system);
    EXPECT_TRUE(defaults->startedFromUnreadableFile());

    const QStringList aside = QDir(QFileInfo(path).absolutePath())
                                  .entryList({QStringLiteral("preferences.json.corrupt-*")}, QDir::Files);
    // Exactly one copy is expected, and the byte comparison below shows that it is the original
    // content and not a re-encoded version.
    ASSERT_EQ(aside.size(), 1);
    QFile copy(QFileInfo(path).absoluteDir().filePath(aside.first()));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("{\"theme\": \"dark\", "));

    p.setTheme(AppTheme::light);
    // Settings work normally after the damage: the new theme is written to preferences.json and
    // the next start parses it.
    EXPECT_EQ(start().theme(), AppTheme::light);
}

// Separates the limit that is shown from the limit that is enforced. When the stored limit is
// missing, the default of 100 is enforced. When it was there but unusable, or the file was
// damaged, enforcedHistoryLimit() is empty while historyLimit() still shows 100, so clips the user
// meant to keep are not removed on the strength of a guess.
TEST_F(AppPreferencesTest, AHistoryLimitThatCouldNotBeReadRemovesNothingUntilOneIsSet)
{
    const std::optional<qint64> none;
    const struct {
        const char *name;
        QByteArray file; // empty: no file
        std::optional<qint64> enforced;
    } cases[] = {
        {"no file yet: the default applies", QByteArray(), 100},
        {"no limit stored: the default applies", R"({"theme": "dark"})", 100},
        {"a stored limit", R"({"historyLimit": 500})", 500},
        {"a truncated file", R"({"historyLimit": 500, "the)", none},
        {"a limit of another type", R"({"historyLimit": "500"})", none},
        {"a fractional limit", R"({"historyLimit": 500.5})", none},
        {"a limit below one", R"({"historyLimit": -3})", none},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestEnvironment::resetFolders();
        // With no file written, start() sees a true first run. That must give 100, unlike a
        // damaged file, which gives no enforced limit.
        if (!c.file.isEmpty())
            writeRaw(c.file);
        EXPECT_EQ(start().enforcedHistoryLimit(), c.enforced);
        EXPECT_EQ(preferences->historyLimit(), c.enforced.value_or(100)); // what the settings show
        // The next start sees the same, also after the file was rewritten.
        preferences->setRecording(false);
        EXPECT_EQ(start().enforcedHistoryLimit(), c.enforced);
    }

    // A damaged file leaves a note that outlives the file's rewriting; the user's
    // choice ends it, and is kept.
    TestEnvironment::resetFolders();
    writeRaw(R"({"historyLimit": 500, "the)");
    start();
    // The note is already written during start(), before any setter runs, so it is there even if
    // the program ends without a change.
    EXPECT_EQ(fileObject().value(AppPreferences::historyLimitUnknownKey), QJsonValue(true));
    preferences->setHistoryLimit(300);
    EXPECT_EQ(preferences->enforcedHistoryLimit(), 300);
    // Assigning a limit removes the note, otherwise the following start would go on treating the
    // new limit of 300 as unknown.
    EXPECT_FALSE(fileObject().contains(AppPreferences::historyLimitUnknownKey));
    EXPECT_EQ(start().enforcedHistoryLimit(), 300);
}

// Prompt templates.

PromptTemplate presetNamed(const char *id)
{
    // Returns a copy of the matching preset. For an id that is not in the list the result is an
    // empty template, so a mistyped id shows up as a failed comparison in the test.
    for (const PromptTemplate &t : PromptTemplate::presets()) {
        if (t.id == QLatin1String(id))
            return t;
    }
    return {};
}

QJsonObject templateJson(const QString &id, const QString &title = QStringLiteral("T"))
{
    // Goes through toJson() so that the field names match what the program itself writes. The
    // entry is enabled and has no shortcut; tests that need a broken entry remove a field from the
    // result.
    return PromptTemplate{id, QStringLiteral("globe"), title, QStringLiteral("P"), true, std::nullopt}.toJson();
}

TEST_F(AppPreferencesTest, RetiredPresetIsReplacedOrRemoved)
{
    const QJsonArray withFaq{templateJson(QStringLiteral("custom.a")), templateJson(QStringLiteral("preset.faq")),
                             templateJson(QStringLiteral("custom.b"))};
    writeFile({{QStringLiteral("promptTemplates"), dataValue(QJsonDocument(withFaq).toJson())}});
    QList<PromptTemplate> loaded = start().promptTemplates();
    ASSERT_EQ(loaded.size(), 3);
    EXPECT_EQ(loaded[1], presetNamed("preset.todos"));
    // The stored entry was enabled, but the replacement arrives as the preset defines it, switched
    // off.
    EXPECT_FALSE(loaded[1].enabled);
    EXPECT_EQ(loaded[2].id, QStringLiteral("custom.b"));

    const QJsonArray withBoth{templateJson(QStringLiteral("preset.todos")), templateJson(QStringLiteral("preset.faq"))};
    writeFile({{QStringLiteral("promptTemplates"), dataValue(QJsonDocument(withBoth).toJson())}});
    loaded = start().promptTemplates();
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded[0].id, QStringLiteral("preset.todos"));
}

// A stored empty list is a choice and differs from a missing one, which yields the presets. The
// second restart confirms that the first did not write the presets back.
TEST_F(AppPreferencesTest, EmptyTemplateListStaysEmptyAcrossStarts)
{
    start().setPromptTemplates({});
    EXPECT_TRUE(start().promptTemplates().isEmpty());
    EXPECT_TRUE(start().promptTemplates().isEmpty());
}

// Three entries, of which one lacks "enabled" and one is a string instead of an object. Loading
// keeps the good one and saves the original list separately, so the skipped entries are not lost.
TEST_F(AppPreferencesTest, BadTemplateEntriesAreSkippedAndTheOriginalKeptAside)
{
    QJsonObject noEnabled = templateJson(QStringLiteral("custom.bad"));
    noEnabled.remove(QStringLiteral("enabled"));
    const QByteArray original = QJsonDocument(QJsonArray{templateJson(QStringLiteral("custom.good")), noEnabled,
                                                         QStringLiteral("junk")})
                                    .toJson();
    writeFile({{QStringLiteral("promptTemplates"), dataValue(original)}});
    const QList<PromptTemplate> loaded = start().promptTemplates();
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded[0].id, QStringLiteral("custom.good"));

    const QStringList aside = QDir(QFileInfo(path).absolutePath())
                                  .entryList({QStringLiteral("preferences.json.promptTemplates.corrupt-*")});
    ASSERT_EQ(aside.size(), 1);
    QFile copy(QFileInfo(path).absoluteDir().filePath(aside.first()));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // The copy is itself a JSON object with the original base64 string under its own key, so it
    // can be put back into the preferences file unchanged.
    EXPECT_EQ(QJsonDocument::fromJson(copy.readAll()).object().value(QStringLiteral("promptTemplates")),
              QJsonValue(dataValue(original)));
}

// Three ways to have nothing usable: base64 text that is not JSON, a number in place of a string,
// and a proper array without a single valid entry. The last one must yield the presets and not the
// empty list that a stored [] would.
TEST_F(AppPreferencesTest, UndecodableTemplatesBecomeThePresets)
{
    for (const QJsonValue &stored : {QJsonValue(dataValue("not json")), QJsonValue(42),
                                     QJsonValue(dataValue(QJsonDocument(QJsonArray{1, 2}).toJson()))}) {
        TestEnvironment::resetFolders();
        writeFile({{QStringLiteral("promptTemplates"), stored}});
        EXPECT_EQ(start().promptTemplates(), PromptTemplate::presets());
        EXPECT_EQ(defaults->preservedValues().size(), 1);
    }
}

// Three templates cover the cases: untouched, title changed, and only a shortcut added. A shortcut
// does not count as an edit of the text, so the third is translated like the first and keeps its
// shortcut.
TEST_F(AppPreferencesTest, UntouchedPresetsFollowTheInterfaceLanguage)
{
    const PromptTemplate chinese = presetNamed("preset.bullets");
    PromptTemplate edited = presetNamed("preset.grammar");
    edited.title = QStringLiteral("我的校对");
    PromptTemplate shortcutOnly = presetNamed("preset.rewrite");
    shortcutOnly.shortcut = KeyboardShortcut{15, 0x1c0000, QStringLiteral("R")};
    start().setPromptTemplates({chinese, edited, shortcutOnly});

    Localization::install(QStringLiteral("en"));
    const QList<PromptTemplate> loaded = start().promptTemplates();
    // The installed language is shared by the whole process. It is restored before the ASSERT
    // below, which could leave the test early and make later tests run in English.
    Localization::install(Localization::sourceLanguage);

    ASSERT_EQ(loaded.size(), 3);
    EXPECT_EQ(loaded[0].title, QStringLiteral("Key points"));
    EXPECT_NE(loaded[0].prompt, chinese.prompt);
    // Changing the title alone protects the whole template: the prompt also stays as saved and is
    // not translated.
    EXPECT_EQ(loaded[1], edited);
    EXPECT_EQ(loaded[2].title, QStringLiteral("Rewrite"));
    EXPECT_EQ(loaded[2].shortcut, shortcutOnly.shortcut);
}

// Starts from five presets, two of them enabled. The counter tracks notifications: five operations
// on known ids bring it to 5, and two with an unknown id leave it there.
TEST_F(AppPreferencesTest, PromptTemplateOperations)
{
    AppPreferences &p = start();
    int changed = 0;
    QObject::connect(&p, &AppPreferences::promptTemplatesChanged, [&] { ++changed; });

    EXPECT_EQ(p.enabledPromptTemplates().size(), 2);

    PromptTemplate bullets = presetNamed("preset.bullets");
    bullets.title = QStringLiteral("改过");
    p.savePromptTemplate(bullets);
    // Saving an existing id replaces the entry in place, so the edited preset stays first and the
    // list does not grow.
    EXPECT_EQ(p.promptTemplates().at(0).title, QStringLiteral("改过"));
    const PromptTemplate added{QStringLiteral("custom.x"), QStringLiteral("globe"), QStringLiteral("X"),
                               QStringLiteral("Y"), false, std::nullopt};
    p.savePromptTemplate(added);
    // An id not yet in the list is appended: five presets plus this one.
    EXPECT_EQ(p.promptTemplates().size(), 6);
    EXPECT_EQ(p.promptTemplates().last(), added);

    p.setPromptTemplateEnabled(QStringLiteral("preset.todos"), true);
    EXPECT_EQ(p.enabledPromptTemplates().size(), 3);
    const KeyboardShortcut key{35, 0x1c0000, QStringLiteral("P")};
    p.setPromptShortcut(key, QStringLiteral("custom.x"));
    EXPECT_EQ(p.promptTemplates().last().shortcut, key);
    p.setPromptShortcut(std::nullopt, QStringLiteral("custom.x"));
    EXPECT_FALSE(p.promptTemplates().last().shortcut);
    EXPECT_EQ(changed, 5);

    // An unknown id changes and writes nothing...
    const QJsonObject before = fileObject();
    p.setPromptTemplateEnabled(QStringLiteral("nope"), false);
    p.setPromptShortcut(key, QStringLiteral("nope"));
    EXPECT_EQ(changed, 5);
    EXPECT_EQ(fileObject(), before);
    // ...except for a delete, which rewrites the list anyway.
    p.deletePromptTemplate(QStringLiteral("nope"));
    EXPECT_EQ(changed, 6);

    p.deletePromptTemplate(QStringLiteral("preset.bullets"));
    EXPECT_EQ(p.promptTemplates().size(), 5);
    // The restart shows the combined result of the calls above: the custom template is still last,
    // disabled, and without the shortcut that was set and then cleared.
    EXPECT_EQ(start().promptTemplates().last(), (PromptTemplate{added.id, added.icon, added.title, added.prompt, false,
                                                                std::nullopt}));
}

// MCP clients.

TEST_F(AppPreferencesTest, McpTokensAreStoredOnlyAsDigests)
{
    const QString token = QStringLiteral("q3V-9xY_long-bearer-token-value-0123456789ab");
    start().setMcpClients({MCPClient::make(QStringLiteral("cursor"), QStringLiteral("Cursor"), token)});

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray raw = file.readAll();
    // The client list is base64 inside the file, so searching the raw bytes alone would miss a
    // token within it. Both forms are searched below.
    const QByteArray stored = QByteArray::fromBase64(
        QJsonDocument::fromJson(raw).object().value(QStringLiteral("mcpClients")).toString().toLatin1());
    EXPECT_FALSE(raw.contains(token.toUtf8()));
    EXPECT_FALSE(stored.contains(token.toUtf8()));
    EXPECT_TRUE(stored.contains(MCPClient::digest(token).toHex()));

    const QList<MCPClient> loaded = start().mcpClients();
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_TRUE(loaded[0].matches(token));
    // A client that has a token must not be matched by a request that supplies none.
    EXPECT_FALSE(loaded[0].matches(QString()));
}

// Older lists carry the token itself under "token". At start it is replaced by its digest, and the
// client goes on accepting the same token.
TEST_F(AppPreferencesTest, PlainTokensOfAnEarlierVersionAreReplacedAtStart)
{
    const QString token = QStringLiteral("legacy-plain-token");
    QJsonObject legacy = MCPClient::make(QStringLiteral("codex"), QStringLiteral("Codex"), token).toJson();
    // Recreates the old form from the current one by swapping the digest field for the plain
    // token.
    legacy.remove(QStringLiteral("tokenSHA256"));
    legacy.insert(QStringLiteral("token"), token);
    // Without a name this entry cannot be loaded, which forces a copy of the list to be kept. As
    // the entry also holds the token, the copy has to be cleaned like the main file.
    QJsonObject incomplete = legacy;
    incomplete.remove(QStringLiteral("name"));
    writeFile({{QStringLiteral("mcpClients"),
                dataValue(QJsonDocument(QJsonArray{legacy, incomplete}).toJson())}});

    const QList<MCPClient> loaded = start().mcpClients();
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_TRUE(loaded[0].matches(token));

    // The file and the copy kept of the unreadable list hold no plain token.
    for (const QString &name : QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files)) {
        QFile file(QFileInfo(path).absoluteDir().filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QByteArray decoded;
        // Decodes each top-level value, because the list is base64 within the JSON. Values that
        // are not strings become empty and add nothing to the search.
        for (const QJsonValue v : QJsonDocument::fromJson(bytes).object())
            decoded += QByteArray::fromBase64(v.toString().toLatin1());
        EXPECT_FALSE(bytes.contains(token.toUtf8())) << name.toStdString();
        EXPECT_FALSE(decoded.contains(token.toUtf8())) << name.toStdString();
    }
    EXPECT_EQ(defaults->preservedValues().size(), 1);
    // Loading the same clients again shows that the digests were stored and the conversion was not
    // just done in memory.
    EXPECT_EQ(start().mcpClients(), loaded);
}

// A start leaves a list it cannot decode where it is, so the getter is empty while the file still
// holds the text. Only an assignment overwrites it, and the old value is then moved to the
// preserved values, even when the assigned list is empty like the one already shown.
TEST_F(AppPreferencesTest, UndecodableClientListStaysStoredUntilAssigned)
{
    const QString junk = dataValue("[{\"id\": 1}]");
    writeFile({{QStringLiteral("mcpClients"), junk}});
    AppPreferences &p = start();
    EXPECT_TRUE(p.mcpClients().isEmpty());
    EXPECT_EQ(fileObject().value(QStringLiteral("mcpClients")), QJsonValue(junk));
    p.setMcpClients({});
    ASSERT_EQ(defaults->preservedValues().size(), 1);
    EXPECT_EQ(defaults->preservedValues().first().second, QJsonValue(junk));
}

// Ignored applications.

TEST_F(AppPreferencesTest, RetiredIgnoredAppsAreRemovedOnlyOnce)
{
    writeFile({{QStringLiteral("ignoredApps"), QStringLiteral("com.1password.1password\norg.example.App")}});
    EXPECT_EQ(start().ignoredBundleIDs(), QSet<QString>{QStringLiteral("org.example.App")});
    EXPECT_EQ(fileObject().value(QStringLiteral("retiredIgnoredAppsMigrated")), QJsonValue(true));

    // The user ignores the retired id again: it stays ignored from now on.
    preferences->addCustomIgnoredApp(QStringLiteral("com.1password.1password"));
    EXPECT_TRUE(start().ignoredBundleIDs().contains(QStringLiteral("com.1password.1password")));
    // The second restart makes sure that the one before it did not store a list with the id taken
    // out.
    EXPECT_TRUE(start().ignoredBundleIDs().contains(QStringLiteral("com.1password.1password")));
}

TEST_F(AppPreferencesTest, IgnoredAppsReconciliation)
{
    // Nothing stored: the built-in set, whatever else the file holds.
    writeFile({{QStringLiteral("ignoredApps"), 7}});
    EXPECT_EQ(start().ignoredBundleIDs(), AppPreferences::defaultIgnoredApps());

    // The legacy list comes back at every start, also after a removal.
    writeFile({{QStringLiteral("ignoredApps"), QStringLiteral("b.app\n\na.app \n")},
               {QStringLiteral("customIgnoredApps"), QJsonArray{QStringLiteral("legacy.app")}}});
    AppPreferences &p = start();
    // The text keeps "a.app " with its trailing space, while the empty line is gone and the lines
    // are sorted. The set of ids below holds the trimmed "a.app", so the two getters can differ in
    // whitespace.
    EXPECT_EQ(p.ignoredApps(), QStringLiteral("a.app \nb.app\nlegacy.app"));
    EXPECT_EQ(p.ignoredBundleIDs(),
              (QSet<QString>{QStringLiteral("a.app"), QStringLiteral("b.app"), QStringLiteral("legacy.app")}));
    p.removeCustomIgnoredApp(QStringLiteral("legacy.app"));
    // Removing an id writes the list again from the trimmed ids, which is why the space after
    // "a.app" has disappeared.
    EXPECT_EQ(fileObject().value(QStringLiteral("ignoredApps")), QJsonValue(QStringLiteral("a.app\nb.app")));
    // The removal touches ignoredApps only. The id is still in customIgnoredApps and is merged in
    // again at the next start.
    EXPECT_TRUE(start().ignoredBundleIDs().contains(QStringLiteral("legacy.app")));
}

TEST_F(AppPreferencesTest, EditingTheIgnoredListNormalisesIt)
{
    // Mixes a tab, a carriage return and a Unicode line separator with a duplicate. After the
    // first edit the list is trimmed, sorted and free of duplicates: z.app appears once.
    writeFile({{QStringLiteral("ignoredApps"), QStringLiteral("z.app\n\tz.app\r\ny.app\u2028")}});
    AppPreferences &p = start();
    p.addCustomIgnoredApp(QStringLiteral("  m.app \n"));
    EXPECT_EQ(p.ignoredApps(), QStringLiteral("m.app\ny.app\nz.app"));

    // An id that is blank after trimming adds nothing, so no empty line can enter the list.
    p.addCustomIgnoredApp(QStringLiteral("   "));
    EXPECT_EQ(p.ignoredApps(), QStringLiteral("m.app\ny.app\nz.app"));

    int changed = 0;
    QObject::connect(&p, &AppPreferences::ignoredAppsChanged, [&] { ++changed; });
    p.removeCustomIgnoredApp(QStringLiteral("absent.app"));
    // Removing an id that is not in the list still notifies, in the same way as deleting an
    // unknown prompt template does.
    EXPECT_EQ(changed, 1);
    // Removal takes the id exactly as given.
    p.removeCustomIgnoredApp(QStringLiteral(" m.app"));
    EXPECT_TRUE(p.ignoredBundleIDs().contains(QStringLiteral("m.app")));
}

} // namespace
