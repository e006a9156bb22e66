#include "settings/AppTheme.h"
#include "settings/LVariants.h"
#include "settings/Localization.h"
#include "settings/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QMap>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

// Puts the source language back whatever a test installed.
class TranslationTest : public ::testing::Test {
protected:
    void TearDown() override { Localization::install(Localization::sourceLanguage); }
};

TEST_F(TranslationTest, EnglishTablesBuiltByLreleaseTranslateChineseKeys)
{
    EXPECT_TRUE(Localization::shippedLanguages().contains(QStringLiteral("en")));
    EXPECT_EQ(Localization::text("提取要点"), QStringLiteral("提取要点"));

    Localization::install(QStringLiteral("en"));
    EXPECT_EQ(Localization::currentLanguage(), QStringLiteral("en"));
    EXPECT_EQ(Localization::text("提取要点"), QStringLiteral("Key points"));
    EXPECT_EQ(title(AppTheme::dark), QStringLiteral("Dark"));
    // A key without a translation is its own text.
    EXPECT_EQ(Localization::text("没有这个词条"), QStringLiteral("没有这个词条"));

    Localization::install(Localization::sourceLanguage);
    EXPECT_EQ(Localization::text("提取要点"), QStringLiteral("提取要点"));
}

// The tables are installed together and the last one answers for a text: a text in two
// of them would read as whichever was installed last, on every page that shows it.
TEST_F(TranslationTest, EachTextIsTranslatedInOneTableOnly)
{
    const QDir folder(QStringLiteral(VASTEL_SOURCE_DIR "/translations"));
    QMap<QString, QString> tableOf;
    QStringList twice;
    const QStringList tables = folder.entryList({QStringLiteral("*_en.ts")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(tables.isEmpty());
    for (const QString &table : tables) {
        QFile file(folder.filePath(table));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << table.toStdString();
        QXmlStreamReader xml(&file);
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("source"))
                continue;
            const QString text = xml.readElementText();
            if (tableOf.contains(text))
                twice << text + QStringLiteral(" (") + tableOf.value(text) + QStringLiteral(", ") + table + QLatin1Char(')');
            else
                tableOf.insert(text, table);
        }
        EXPECT_FALSE(xml.hasError()) << table.toStdString() << ": " << xml.errorString().toStdString();
    }
    EXPECT_TRUE(twice.isEmpty()) << twice.join(QStringLiteral(" | ")).toStdString();
}

TEST_F(TranslationTest, LanguageComesFromTheStoredChoiceElseTheDesktop)
{
    struct Case { std::optional<QStringList> preferred; QStringList system; QString expected; };
    const QString zh = Localization::sourceLanguage;
    const Case cases[] = {
        {QStringList{QStringLiteral("en")}, {QStringLiteral("zh-CN")}, QStringLiteral("en")},
        {QStringList{QStringLiteral("zh-Hans")}, {QStringLiteral("en-US")}, zh},
        {std::nullopt, {QStringLiteral("zh-TW"), QStringLiteral("en")}, zh},
        {std::nullopt, {QStringLiteral("en_GB")}, QStringLiteral("en")},
        {std::nullopt, {QStringLiteral("de-DE"), QStringLiteral("zh-CN")}, zh},
        {std::nullopt, {QStringLiteral("de-DE")}, QStringLiteral("en")},
        {QStringList{QStringLiteral("fr")}, {}, QStringLiteral("en")},
        {std::nullopt, {QStringLiteral("C")}, QStringLiteral("en")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Localization::chooseLanguage(c.preferred, c.system), c.expected) << c.system.join(u',').toStdString();
}

TEST_F(TranslationTest, StoredPreferredLanguageIsInstalledAtStart)
{
    UserDefaults defaults;
    defaults.set(QStringLiteral("AppleLanguages"), QJsonArray{QStringLiteral("en")});
    EXPECT_EQ(Localization::installPreferredLanguage(defaults), QStringLiteral("en"));
    EXPECT_EQ(Localization::text("晾衣架"), QStringLiteral("Clothesline"));

    defaults.set(QStringLiteral("AppleLanguages"), QJsonArray{QStringLiteral("zh-Hans")});
    EXPECT_EQ(Localization::installPreferredLanguage(defaults), Localization::sourceLanguage);
    EXPECT_EQ(Localization::text("晾衣架"), QStringLiteral("晾衣架"));
}

TEST_F(TranslationTest, VariantsListEveryLocalisationCurrentFirst)
{
    EXPECT_EQ(LVariants(QStringLiteral("改写重写")),
              (QStringList{QStringLiteral("改写重写"), QStringLiteral("改写重写"), QStringLiteral("Rewrite")}));

    Localization::install(QStringLiteral("en"));
    const QStringList english = LVariants(QStringLiteral("改写重写"));
    EXPECT_EQ(english.first(), QStringLiteral("Rewrite"));
    EXPECT_TRUE(english.contains(QStringLiteral("改写重写")));

    // A key no table has yields only the key.
    for (const QString &variant : LVariants(QStringLiteral("无此文本")))
        EXPECT_EQ(variant, QStringLiteral("无此文本"));
}

} // namespace
