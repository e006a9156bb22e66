/*
 * Checks what a clip turns into when saved as an Obsidian note: the file name, the front matter
 * with the text below it, and the folder inside the vault. The fixture pins the time zone so that
 * the fixed UTC creation time always prints as the same local time, and it restores the process
 * state after each test. The clip helper supplies the items that baseName and markdown work on,
 * while yamlValue and folderPath are tested on plain strings.
 */
#include "clips/ClipItem.h"
#include "office/ObsidianNote.h"

#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// Local time is that of TZ; the tests pin it to a zone with an offset.
class ObsidianNoteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old value is saved before it is overwritten. tzset then makes the C library take up
        // the changed variable.
        m_oldTz = qgetenv("TZ");
        qputenv("TZ", "Asia/Shanghai");
        tzset();
    }
    void TearDown() override
    {
        // An empty saved value is treated as a variable that was not set, so it is removed again
        // rather than set to empty text.
        if (m_oldTz.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_oldTz);
        tzset();
        // Runs even when a test fails, so a locale set in a loop does not reach the next test.
        QLocale::setDefault(QLocale::c());
    }

    static ClipItem clip(const QString &text, const QString &source = QStringLiteral("Editor"))
    {
        ClipItem item;
        item.kind = ClipItem::Kind::text;
        item.text = text;
        // Shanghai is eight hours ahead of UTC, so 01:05:07 below becomes 09:05:07.
        item.source = source;
        // 09:05:07 on 3 March 2025 in Shanghai.
        item.createdAt = QDateTime(QDate(2025, 3, 3), QTime(1, 5, 7), Qt::UTC);
        return item;
    }

private:
    QByteArray m_oldTz;
};

TEST_F(ObsidianNoteTest, NameIsLocalTimeAndCleanedTitle)
{
    // Only the first line of the text makes the title. Here forbidden characters become "-" rather
    // than a space, and a title made of nothing else falls back to 剪贴板.
    EXPECT_EQ(ObsidianNote::baseName(clip(QStringLiteral("Plan: Q2/Q3\nmore"))),
              QStringLiteral("2025-03-03 090507 Plan- Q2-Q3"));
    EXPECT_EQ(ObsidianNote::baseName(clip(QStringLiteral(" / : ? % * | \" < > \\ "))),
              QStringLiteral("2025-03-03 090507 剪贴板"));
    EXPECT_EQ(ObsidianNote::baseName(clip(QString(70, u'y'))), QStringLiteral("2025-03-03 090507 ") + QString(60, u'y'));

    // Whatever the desktop's locale, digits are ASCII and the calendar Gregorian.
    for (const char *name : {"ar_EG", "fa_IR", "th_TH", "hi_IN"}) {
        // A locale such as ar_EG has digits of its own, which would change both the name and the
        // created line.
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        const ClipItem item = clip(QStringLiteral("标题"));
        EXPECT_EQ(ObsidianNote::baseName(item), QStringLiteral("2025-03-03 090507 标题")) << name;
        EXPECT_TRUE(ObsidianNote::markdown(item, *item.text).startsWith(QStringLiteral("---\ncreated: 2025-03-03 09:05:07\n")))
            << name;
    }
}

TEST_F(ObsidianNoteTest, LongTitlesFitAFileNameWithRoomForACounter)
{
    // One family is 11 bytes, so 60 of them are 660. The suffix " 9999.md" takes 8 of the 255
    // bytes and the time with its space 18, which leaves 229 for the title, or 20 whole families.
    const QString family = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9");
    const QString base = ObsidianNote::baseName(clip(family.repeated(60)));
    EXPECT_LE((base + QStringLiteral(" 9999.md")).toUtf8().size(), 255);
    EXPECT_TRUE(base.endsWith(family));
}

TEST_F(ObsidianNoteTest, FrontMatterAndText)
{
    EXPECT_EQ(ObsidianNote::markdown(clip(QStringLiteral("# Note")), QStringLiteral("# Note")),
              QStringLiteral("---\ncreated: 2025-03-03 09:05:07\nsource: Editor\napp: Vastel\n---\n\n# Note\n"));
    // A text that ends in a line feed gets no second one.
    EXPECT_TRUE(ObsidianNote::markdown(clip(QStringLiteral("x\n")), QStringLiteral("x\n")).endsWith(QStringLiteral("\n\nx\n")));
}

TEST_F(ObsidianNoteTest, FrontMatterValuesAreQuotedWhenYamlWouldReadThemOtherwise)
{
    struct Case { QString value; QString written; };
    // Unquoted, ": " would start a mapping, " #" a comment and "- " a list, while yes, Null and
    // 1.5 would not be read as text. Quoted values escape line feeds, backslashes, quotes and
    // control characters.
    const Case cases[] = {
        {QStringLiteral("Visual Studio Code"), QStringLiteral("Visual Studio Code")},
        {QStringLiteral("微信"), QStringLiteral("微信")},
        {QStringLiteral("App: Pro"), QStringLiteral("\"App: Pro\"")},
        {QStringLiteral("a #b"), QStringLiteral("\"a #b\"")},
        {QStringLiteral("- list"), QStringLiteral("\"- list\"")},
        {QStringLiteral("'quoted'"), QStringLiteral("\"'quoted'\"")},
        {QStringLiteral("yes"), QStringLiteral("\"yes\"")},
        {QStringLiteral("Null"), QStringLiteral("\"Null\"")},
        {QStringLiteral("1.5"), QStringLiteral("\"1.5\"")},
        {QStringLiteral("x\ny: 1"), QStringLiteral("\"x\\ny: 1\"")},
        {QStringLiteral("back\\slash \"q\":"), QStringLiteral("\"back\\\\slash \\\"q\\\":\"")},
        {QStringLiteral("bell\x07"), QStringLiteral("\"bell\\x07\"")},
        {QString(), QStringLiteral("\"\"")},
        {QStringLiteral(" padded"), QStringLiteral("\" padded\"")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ObsidianNote::yamlValue(c.value), c.written) << c.value.toStdString();
}

TEST_F(ObsidianNoteTest, FolderStaysInsideTheVault)
{
    QString error;
    EXPECT_EQ(ObsidianNote::folderPath(QStringLiteral("/v"), QStringLiteral("  Inbox/Clips  "), &error),
              QStringLiteral("/v/Inbox/Clips"));
    EXPECT_EQ(ObsidianNote::folderPath(QStringLiteral("/v/"), QString(), &error), QStringLiteral("/v"));
    // A leading slash does not make the folder absolute, and "." and empty parts are dropped.
    EXPECT_EQ(ObsidianNote::folderPath(QStringLiteral("/v"), QStringLiteral("/abs/./x//"), &error),
              QStringLiteral("/v/abs/x"));
    // Even "a/..", which would lead back to the vault itself, is refused.
    for (const char *escape : {"..", "../outside", "a/../../b", "a/.."}) {
        // Cleared so that a message from the previous case cannot satisfy the check below.
        error.clear();
        EXPECT_FALSE(ObsidianNote::folderPath(QStringLiteral("/v"), QString::fromUtf8(escape), &error)) << escape;
        EXPECT_FALSE(error.isEmpty());
    }
}

} // namespace
