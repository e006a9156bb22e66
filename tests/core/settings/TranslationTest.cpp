/*
 * Checks the interface texts in the Chinese source language and in English, where the Chinese text
 * itself is the lookup key. Installing a language changes state shared by the whole process: the
 * tables that answer for a text and the default QLocale used for dates and numbers. Most tests
 * therefore install a language, look texts up and leave it to the fixture to restore the source
 * language. The others check how a language is chosen, that the translation tables do not overlap,
 * and which variants of a text are listed.
 */
#include "settings/AppTheme.h"
#include "settings/CountedText.h"
#include "settings/LVariants.h"
#include "settings/Localization.h"
#include "settings/UserDefaults.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLocale>
#include <QMap>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

// Puts the source language back whatever a test installed.
class TranslationTest : public ::testing::Test {
protected:
    // googletest runs this after a fatal assertion too, so a test that stops halfway does not
    // leave English installed for the next one.
    void TearDown() override { Localization::install(Localization::sourceLanguage); }
};

TEST_F(TranslationTest, EnglishTablesBuiltByLreleaseTranslateChineseKeys)
{
    EXPECT_TRUE(Localization::shippedLanguages().contains(QStringLiteral("en")));
    // No language has been installed in this test yet, so the lookup must answer with the key
    // itself.
    EXPECT_EQ(Localization::text("提取要点"), QStringLiteral("提取要点"));

    Localization::install(QStringLiteral("en"));
    EXPECT_EQ(Localization::currentLanguage(), QStringLiteral("en"));
    EXPECT_EQ(Localization::text("提取要点"), QStringLiteral("Key points"));
    // The title of an enum value has to follow the installed language as well, so it is looked up
    // when asked for.
    EXPECT_EQ(title(AppTheme::dark), QStringLiteral("Dark"));
    // A key without a translation is its own text.
    EXPECT_EQ(Localization::text("没有这个词条"), QStringLiteral("没有这个词条"));

    // Going back must take the English tables out again, or the key would still read "Key points".
    Localization::install(Localization::sourceLanguage);
    EXPECT_EQ(Localization::text("提取要点"), QStringLiteral("提取要点"));
}

// Dates and numbers are written as the interface language writes them, whatever the
// desktop's locale: a Chinese interface on a German desktop wrote "03.02.25" and "1,5".
TEST_F(TranslationTest, DatesAndNumbersFollowTheInterfaceLanguage)
{
    // One-digit day and month show both the order and the padding: 2/3/25 puts the month first,
    // 2025/2/3 the year. An hour past noon separates 16:05 from 4:05 PM.
    const QDateTime when(QDate(2025, 2, 3), QTime(16, 5));
    const struct {
        const char *language;
        const char *date;    // the short date
        const char *time;    // a part of the short time
        const char *decimal; // 1.5 written out
    } cases[] = {
        {"zh-Hans", "2025/2/3", "16:05", "1.5"},
        {"en", "2/3/25", "4:05", "1.5"},
    };
    for (const auto &c : cases) {
        // Set again for each case, so that each one starts from the German locale and not from
        // what the case before installed.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); // the desktop's
        Localization::install(QString::fromLatin1(c.language));
        // A default-constructed QLocale copies the current default, so this must come after
        // install to see what install set.
        const QLocale shown;
        EXPECT_EQ(shown.toString(when.date(), QLocale::ShortFormat), QString::fromLatin1(c.date)) << c.language;
        const QString time = shown.toString(when.time(), QLocale::ShortFormat);
        // Only a part is compared, because the character between the time and PM may be a special
        // space, depending on the locale data.
        EXPECT_TRUE(time.contains(QString::fromLatin1(c.time))) << c.language << " " << time.toStdString();
        EXPECT_EQ(time.contains(QStringLiteral("PM")), QByteArray(c.language) == "en") << time.toStdString();
        EXPECT_EQ(shown.toString(1.5), QString::fromLatin1(c.decimal)) << c.language;
        // Reading is checked as well as writing: in the German locale the point is not the decimal
        // sign, so "1.5" would not read as 1.5.
        EXPECT_EQ(shown.toDouble(QStringLiteral("1.5")), 1.5) << c.language;
    }
}

// A text that counts gives its form for the count; one with a single form (most texts)
// is found with a count too, in both languages.
TEST_F(TranslationTest, CountsChooseTheirFormAndTextsWithOneFormStayFound)
{
    // Each key is tried with its count in both languages. English takes the singular for 1 only,
    // so 0 and 21 are plural, while the page limit reads the same for 1 and 50.
    const struct {
        const char *key;
        qint64 count;
        const char *english;
        const char *chinese;
    } cases[] = {
        {"%@ 条", 1, "1 clip", "1 条"},
        {"%@ 条", 0, "0 clips", "0 条"},
        {"%@ 条", 2, "2 clips", "2 条"},
        {"共 %@ 块", 1, "1 piece", "共 1 块"},
        {"共 %@ 块", 21, "21 pieces", "共 21 块"},
        {"%@ 个文件", 1, "1 file", "1 个文件"},
        {"%@ 字节", 1, "1 byte", "1 字节"},
        {"%@ 字节", 999, "999 bytes", "999 字节"},
        // One form for every count.
        {"超过 %@ 页的内容没有导出", 1, "content past page 1 was left out", "超过 1 页的内容没有导出"},
        {"超过 %@ 页的内容没有导出", 50, "content past page 50 was left out", "超过 50 页的内容没有导出"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Localization::format(c.key, c.count), QString::fromUtf8(c.chinese)) << c.key << " " << c.count;
    // With two placeholders the count has to be given apart from the values: it picks the form,
    // then substitute fills the placeholders in order, "1" into the first and "x" into the second.
    EXPECT_EQ(Localization::substitute(CountedText::text("历史文件中有 %@ 条记录无法读取，原文件已另存为 %@。", 1), {"1", "x"}),
              QStringLiteral("历史文件中有 1 条记录无法读取，原文件已另存为 x。"));

    // The same cases run again; only the installed language differs from the loop above.
    Localization::install(QStringLiteral("en"));
    for (const auto &c : cases)
        EXPECT_EQ(Localization::format(c.key, c.count), QString::fromUtf8(c.english)) << c.key << " " << c.count;
    EXPECT_EQ(Localization::substitute(CountedText::text("历史文件中有 %@ 条记录无法读取，原文件已另存为 %@。", 1), {"1", "x"}),
              QStringLiteral("1 entry of the history file could not be read; the original was kept as x."));
    EXPECT_EQ(Localization::substitute(CountedText::text("历史文件中有 %@ 条记录无法读取，原文件已另存为 %@。", 3), {"3", "x"}),
              QStringLiteral("3 entries of the history file could not be read; the original was kept as x."));
}

// The tables are installed together and the last one answers for a text: a text in two
// of them would read as whichever was installed last, on every page that shows it.
TEST_F(TranslationTest, EachTextIsTranslatedInOneTableOnly)
{
    // Reads the .ts sources in the source tree, not the tables built from them, because a clash
    // can no longer be seen once the tables are installed.
    const QDir folder(QStringLiteral(VASTEL_SOURCE_DIR "/translations"));
    // Maps each source text to the first table that holds it, so a clash can be reported with both
    // table names.
    QMap<QString, QString> tableOf;
    QStringList twice;
    const QStringList tables = folder.entryList({QStringLiteral("*_en.ts")}, QDir::Files, QDir::Name);
    // Without this, a wrong folder would give an empty list and the test would pass having checked
    // nothing.
    ASSERT_FALSE(tables.isEmpty());
    for (const QString &table : tables) {
        QFile file(folder.filePath(table));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << table.toStdString();
        QXmlStreamReader xml(&file);
        while (!xml.atEnd()) {
            // readNext must come first, as it moves the reader on. Testing for a start element
            // keeps the closing tag of the same name from being taken for another text.
            if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("source"))
                continue;
            const QString text = xml.readElementText();
            // A text that occurs twice within one table is reported too, with the same table name
            // on both sides.
            if (tableOf.contains(text))
                twice << text + QStringLiteral(" (") + tableOf.value(text) + QStringLiteral(", ") + table + QLatin1Char(')');
            else
                tableOf.insert(text, table);
        }
        // The loop also ends when the XML is malformed, so without this check a table read only in
        // part would count as read.
        EXPECT_FALSE(xml.hasError()) << table.toStdString() << ": " << xml.errorString().toStdString();
    }
    EXPECT_TRUE(twice.isEmpty()) << twice.join(QStringLiteral(" | ")).toStdString();
}

TEST_F(TranslationTest, LanguageComesFromTheStoredChoiceElseTheDesktop)
{
    // In preferred, nullopt means that no choice is stored, and only then does the system list
    // decide.
    struct Case { std::optional<QStringList> preferred; QStringList system; QString expected; };
    const QString zh = Localization::sourceLanguage;
    // The system list is taken in order and languages that are not shipped are passed over: de-DE
    // then zh-CN gives Chinese, while de-DE alone falls back to English. A stored "fr" also ends
    // in English.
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
    // The returned code alone would not prove a switch, so a text is looked up after each install
    // as well.
    EXPECT_EQ(Localization::installPreferredLanguage(defaults), QStringLiteral("en"));
    EXPECT_EQ(Localization::text("晾衣架"), QStringLiteral("Clothesline"));

    defaults.set(QStringLiteral("AppleLanguages"), QJsonArray{QStringLiteral("zh-Hans")});
    EXPECT_EQ(Localization::installPreferredLanguage(defaults), Localization::sourceLanguage);
    EXPECT_EQ(Localization::text("晾衣架"), QStringLiteral("晾衣架"));
}

TEST_F(TranslationTest, VariantsListEveryLocalisationCurrentFirst)
{
    // The current text comes first, then the text of each language. With Chinese installed the
    // first two are equal, and the repeat is kept, which makes three entries.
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
