/*
 * Checks that the preferences and the active export template stay in step in both directions. At
 * start the legacy keys make the first template or, where a template is already active, its style
 * overwrites the stored keys; afterwards the setters write through to the template's JSON file,
 * and selecting a template copies its style back. Tests go through start(), which builds the
 * settings and then the preferences over one file, so a second call without a folder reset acts as
 * a relaunch. Results are read from the live objects, the stored keys and the template files on
 * disk.
 */
#include "store/AppPreferences.h"
#include "settings/Localization.h"
#include "TestEnvironment.h"
#include "support/UuidText.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <memory>

namespace {
class AppPreferencesTemplatesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnvironment::resetFolders();
        path = QDir(TestEnvironment::configHome()).filePath(QStringLiteral("Vastel/preferences.json"));
    }

    // Stored values go into the settings before AppPreferences is built, because its construction
    // is what reads them and settles the first template. A later call replaces both objects, so
    // references from an earlier call must not be used after it.
    AppPreferences &start(const QJsonObject &stored = {})
    {
        // The preferences are built on *defaults, so they go before the next line destroys the old
        // settings.
        preferences.reset();
        defaults = std::make_unique<UserDefaults>(path);
        for (auto it = stored.begin(); it != stored.end(); ++it)
            defaults->set(it.key(), it.value());
        preferences = std::make_unique<AppPreferences>(*defaults);
        return *preferences;
    }

    // Reads the bytes on disk, past the store's own copy in memory. A file that cannot be opened
    // gives empty bytes.
    static QByteArray templateFile(const QUuid &id)
    {
        QFile file(TestEnvironment::dataHome() + QStringLiteral("/Vastel/ExportTemplates/") + UuidText::toString(id)
            + QStringLiteral(".json"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The result of fromJson is dereferenced unchecked, so the template must already have been
    // saved in a readable form.
    static ExportTemplateStyle storedStyle(const QUuid &id)
    {
        return ExportTemplateFile::fromJson(QJsonDocument::fromJson(templateFile(id)).object())->style;
    }

    QString path;
    std::unique_ptr<UserDefaults> defaults;
    // Declared after defaults, so it is destroyed first and never outlives the settings it was
    // built on.
    std::unique_ptr<AppPreferences> preferences;
};
} // namespace

// Earlier versions kept the document style in eight keys; the first template is made
// from them.
TEST_F(AppPreferencesTemplatesTest, FirstTemplateComesFromTheLegacyKeys)
{
    // The legacy keys put in, then the values expected both in the template and in the
    // preferences.
    struct Case {
        QJsonObject stored;
        QString western, chinese;
        qint64 size;
        TableStyle::Weight weight;
        QString color;
    };
    // With no keys the two fonts differ, while a stored font is used for both scripts. Size 0
    // gives 12, the same as no size at all, and 300 comes down to 72. The unknown weight "heavy"
    // reads as thin, and "#c0ffee" loses its # and is put in capitals.
    const Case cases[] = {
        {{}, QStringLiteral("Arial"), QStringLiteral("PingFang SC"), 12, TableStyle::Weight::thin,
            QStringLiteral("404040")},
        {{{QStringLiteral("font"), QStringLiteral("Menlo")}, {QStringLiteral("fontSize"), 0},
             {QStringLiteral("tableBorderWeight"), QStringLiteral("heavy")},
             {QStringLiteral("tableBorderColor"), QStringLiteral("#c0ffee")}},
            QStringLiteral("Menlo"), QStringLiteral("Menlo"), 12, TableStyle::Weight::thin, QStringLiteral("C0FFEE")},
        {{{QStringLiteral("font"), QStringLiteral("arial")}, {QStringLiteral("fontSize"), 300},
             {QStringLiteral("tableBorderWeight"), QStringLiteral("thick")},
             {QStringLiteral("tableBorders"), false}, {QStringLiteral("excelProseBorders"), true}},
            QStringLiteral("arial"), QStringLiteral("arial"), 72, TableStyle::Weight::thick, QStringLiteral("404040")},
    };
    for (const Case &c : cases) {
        // Without a fresh folder the template made for the previous case would still be active and
        // would win over this case's keys.
        TestEnvironment::resetFolders();
        AppPreferences &p = start(c.stored);
        const ExportTemplateFile first = p.templateStore().activeTemplate();
        SCOPED_TRACE(c.western.toStdString());
        EXPECT_EQ(first.name, Localization::text("标准模板"));
        EXPECT_EQ(first.style.body.westernFont, c.western);
        EXPECT_EQ(first.style.body.chineseFont, c.chinese);
        EXPECT_EQ(first.style.body.size, c.size); // out-of-range sizes are clamped
        EXPECT_EQ(first.style.tableBorderWeight, c.weight);
        EXPECT_EQ(first.style.tableBorderColor, c.color);
        // Only the last case stores these two keys, each with the opposite of its default, so the
        // key being present is enough to tell the expected value.
        EXPECT_EQ(first.style.tableBorders, !c.stored.contains(QStringLiteral("tableBorders")));
        EXPECT_EQ(first.style.excelProseBorders, c.stored.contains(QStringLiteral("excelProseBorders")));
        // The preferences are then copied back from it and stored.
        EXPECT_EQ(p.fontSize(), c.size);
        EXPECT_EQ(p.tableBorderWeight(), rawValue(c.weight));
        EXPECT_EQ(defaults->string(QStringLiteral("tableBorderColor")), c.color);
        EXPECT_FALSE(p.applyingTemplate());
    }
}

// The built-in template follows the interface language, also under the name English
// interfaces gave it before their texts took sentence case.
TEST_F(AppPreferencesTemplatesTest, TheBuiltInTemplateStoredInEnglishTakesTheInterfacesName)
{
    // The older name is spelled out because the localized text no longer yields it.
    for (const QString &english : {Localization::text(QStringLiteral("标准模板"), QStringLiteral("en")),
                                   QStringLiteral("Standard Template")}) {
        TestEnvironment::resetFolders();
        const ExportTemplateFile file(QUuid::createUuid(), english, true, ExportTemplateStyle());
        // The file is written by hand before the first start, under the id-based name the store
        // uses, so the store finds it as if an earlier run had left it.
        QDir().mkpath(TestEnvironment::dataHome() + QStringLiteral("/Vastel/ExportTemplates"));
        QFile stored(TestEnvironment::dataHome() + QStringLiteral("/Vastel/ExportTemplates/") + UuidText::toString(file.id)
                     + QStringLiteral(".json"));
        ASSERT_TRUE(stored.open(QIODevice::WriteOnly));
        stored.write(QJsonDocument(*file.toJson()).toJson());
        // Closing flushes the buffered bytes, which start() reads next.
        stored.close();
        EXPECT_EQ(start().templateStore().activeTemplate().name, QStringLiteral("标准模板")) << english.toStdString();
    }
}

TEST_F(AppPreferencesTemplatesTest, TheActiveTemplateSetsThePreferencesAtStart)
{
    // This first run only provides a store to create the template in.
    start();
    ExportTemplateStyle style;
    style.body.westernFont = QStringLiteral("Georgia");
    style.body.size = 15;
    style.tableBorderWeight = TableStyle::Weight::medium;
    style.tableBorderColor = QStringLiteral("112233");
    style.tableHeaderBold = false;
    style.tableHeaderShading = false;
    style.excelProseBorders = true;
    // Creating a template also makes it the active one, and that choice lasts into the next start.
    const QUuid id = *preferences->templateStore().create(QStringLiteral("Report"), style);

    // The stored Menlo must lose to the template's Georgia, in memory and in the settings file
    // alike.
    AppPreferences &p = start({{QStringLiteral("font"), QStringLiteral("Menlo")}});
    EXPECT_EQ(p.templateStore().activeTemplateID(), id);
    EXPECT_EQ(p.font(), QStringLiteral("Georgia"));
    EXPECT_EQ(p.fontSize(), 15);
    EXPECT_EQ(p.tableBorderWeight(), QStringLiteral("medium"));
    EXPECT_EQ(p.tableStyle(),
        TableStyle(true, TableStyle::Weight::medium, QStringLiteral("112233"), false, false, true));
    EXPECT_EQ(defaults->string(QStringLiteral("font")), QStringLiteral("Georgia"));
}

TEST_F(AppPreferencesTemplatesTest, AssignedPreferencesChangeTheActiveTemplate)
{
    AppPreferences &p = start();
    const QUuid id = p.templateStore().activeTemplateID();
    const QString chinese = p.templateStore().activeTemplate().style.body.chineseFont;

    p.setFont(QStringLiteral("Menlo"));
    p.setFontSize(16);
    p.setTableBorders(false);
    p.setTableBorderColor(QStringLiteral("#abcdef"));
    p.setTableHeaderBold(false);
    p.setTableHeaderShading(false);
    p.setExcelProseBorders(true);
    p.setTableBorderWeight(QStringLiteral("thick"));
    // Read from disk straight after the last setter, so each change has to be saved at once and
    // not at exit.
    const ExportTemplateStyle style = storedStyle(id);
    EXPECT_EQ(style, p.templateStore().activeTemplate().style);
    EXPECT_EQ(style.body.westernFont, QStringLiteral("Menlo"));
    EXPECT_EQ(style.body.chineseFont, chinese); // only the western font follows
    EXPECT_EQ(style.body.size, 16);
    EXPECT_FALSE(style.tableBorders);
    EXPECT_EQ(style.tableBorderColor, QStringLiteral("ABCDEF"));
    EXPECT_FALSE(style.tableHeaderBold);
    EXPECT_FALSE(style.tableHeaderShading);
    EXPECT_TRUE(style.excelProseBorders);
    EXPECT_EQ(style.tableBorderWeight, TableStyle::Weight::thick);

    // A text that names no weight stays a preference; the style reads thin and the
    // template keeps its weight.
    p.setTableBorderWeight(QStringLiteral("Heavy"));
    EXPECT_EQ(defaults->string(QStringLiteral("tableBorderWeight")), QStringLiteral("Heavy"));
    EXPECT_EQ(p.tableStyle().weight, TableStyle::Weight::thin);
    EXPECT_EQ(storedStyle(id).tableBorderWeight, TableStyle::Weight::thick);
}

TEST_F(AppPreferencesTemplatesTest, SelectingATemplateCopiesItsStyleWithoutWritingBack)
{
    AppPreferences &p = start();
    const QUuid standard = p.templateStore().activeTemplateID();
    ExportTemplateStyle narrow;
    narrow.body.westernFont = QStringLiteral("Courier");
    narrow.body.size = 10;
    narrow.tableBorderWeight = TableStyle::Weight::medium;
    const QUuid other = *p.templateStore().create(QStringLiteral("Narrow"), narrow);
    // Creating "Narrow" made it active, so the standard template is selected again to make the
    // later selection a real change.
    p.selectExportTemplate(standard);
    const QByteArray standardBytes = templateFile(standard);
    const QByteArray otherBytes = templateFile(other);

    // Connected only after the setup, so the counters see just the one selection below.
    int templateChanges = 0;
    QObject::connect(&p.templateStore(), &ExportTemplateStore::templatesChanged, [&] { ++templateChanges; });
    int fontChanges = 0;
    QObject::connect(&p, &AppPreferences::fontChanged, [&] { ++fontChanges; });
    p.selectExportTemplate(other);
    EXPECT_EQ(p.templateStore().activeTemplateID(), other);
    EXPECT_EQ(defaults->string(ExportTemplateStore::activeTemplateKey), UuidText::toString(other));
    EXPECT_EQ(p.font(), QStringLiteral("Courier"));
    EXPECT_EQ(p.fontSize(), 10);
    EXPECT_EQ(p.tableBorderWeight(), QStringLiteral("medium"));
    EXPECT_EQ(fontChanges, 1);
    // Setting a preference normally writes into the active template; while a selection is being
    // copied that must not happen, so neither file's bytes may change.
    EXPECT_EQ(templateChanges, 0);
    EXPECT_EQ(templateFile(other), otherBytes);
    EXPECT_EQ(templateFile(standard), standardBytes);

    // An id that belongs to no template is ignored, and the current choice and font stay.
    p.selectExportTemplate(QUuid::createUuid());
    EXPECT_EQ(p.templateStore().activeTemplateID(), other);
    EXPECT_EQ(p.font(), QStringLiteral("Courier"));
}

TEST_F(AppPreferencesTemplatesTest, DocumentStyleCombinesThePreferencesAndTheActiveTemplate)
{
    AppPreferences &p = start();
    ExportTemplateStyle wide;
    wide.margins.left = 1.5;
    wide.body.size = 24;
    p.templateStore().create(QStringLiteral("Wide"), wide);
    p.selectExportTemplate(p.templateStore().activeTemplateID());
    // Set after the selection, so the colour reaches the preferences and the active template, and
    // both halves of the document style carry it.
    p.setTableBorderColor(QStringLiteral("123456"));

    const DocumentStyle style = p.documentStyle();
    EXPECT_EQ(style.font, p.font());
    EXPECT_EQ(style.fontSize, 18); // the body size 24, clamped for the body text
    EXPECT_EQ(style.table, p.tableStyle());
    EXPECT_EQ(style.table.colorHex, QStringLiteral("123456"));
    EXPECT_EQ(style.templateStyle, p.templateStore().activeTemplate().style);
    EXPECT_EQ(style.templateStyle.margins.left, 1.5);
    // The clamp to 18 touches only the document's own font size; the template style passed along
    // keeps 24.
    EXPECT_EQ(style.templateStyle.body.size, 24);
}
