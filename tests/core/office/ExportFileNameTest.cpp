/*
 * Pins down how a document title becomes an export file name. baseName cleans the title and limits
 * its length, and fileName adds the extension of the format, with the whole name held to 255 bytes
 * of UTF-8. The last test switches the language for the whole process and checks the translated
 * panel titles and fallback name, so it must put the source language back before it ends.
 */
#include "office/ExportFileName.h"
#include "settings/Localization.h"

#include <gtest/gtest.h>

namespace {

TEST(ExportFileNameTest, TitleBecomesASafeNameOfLimitedLength)
{
    struct Case { QString title; QString base; };
    // Each forbidden character turns into one space and runs of spaces are kept: the colon and the
    // space after "Plan" give two spaces, while the space left by the final "?" is trimmed. A
    // title with nothing left gets the fallback name.
    const Case cases[] = {
        {QStringLiteral("Plan: Q2/Q3 review?"), QStringLiteral("Plan  Q2 Q3 review")},
        {QStringLiteral("a\\b*c\"d<e>f|g"), QStringLiteral("a b c d e f g")},
        {QStringLiteral(" / : ? * \" < > | "), QStringLiteral("Vastel文档")},
        {QString(), QStringLiteral("Vastel文档")},
        {QString(80, u'x'), QString(60, u'x')},
        {QString(80, u'表'), QString(60, u'表')},
        // A name never starts with a dot: the file would be hidden ("..docx").
        {QStringLiteral("."), QStringLiteral("Vastel文档")},
        {QStringLiteral(".."), QStringLiteral("Vastel文档")},
        {QStringLiteral("../.."), QStringLiteral("Vastel文档")},
        {QStringLiteral(".bashrc"), QStringLiteral("bashrc")},
        {QStringLiteral(" . .. notes"), QStringLiteral("notes")},
        {QStringLiteral("v1.2 notes."), QStringLiteral("v1.2 notes.")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExportFileName::baseName(c.title), c.base) << c.title.toStdString();

    EXPECT_EQ(ExportFileName::fileName(QStringLiteral("Report"), ExportFormat::word), QStringLiteral("Report.docx"));
    EXPECT_EQ(ExportFileName::fileName(QStringLiteral("Report"), ExportFormat::xmind), QStringLiteral("Report.xmind"));
}

TEST(ExportFileNameTest, NameWithExtensionFitsIn255BytesCutBetweenCharacters)
{
    // Sixty family emoji are sixty characters but 1,500 bytes.
    const QString family = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9");
    QString title;
    for (int i = 0; i < 70; ++i)
        title += family;
    for (ExportFormat format : allExportFormats()) {
        const QString name = ExportFileName::fileName(title, format);
        EXPECT_LE(name.toUtf8().size(), 255);
        const QString base = ExportFileName::baseName(title);
        // Whole families only: the base is a repetition of the family.
        EXPECT_EQ(base.size() % family.size(), 0);
        // size() counts UTF-16 units. One family is five: two surrogate pairs and a joiner, so a
        // cut inside a family leaves a remainder.
        EXPECT_EQ(base, family.repeated(base.size() / family.size()));
    }
}

TEST(ExportFileNameTest, EnglishTitlesAndNames)
{
    Localization::install(QStringLiteral("en"));
    EXPECT_EQ(panelTitle(ExportFormat::word), QStringLiteral("Export Word document"));
    EXPECT_EQ(panelTitle(ExportFormat::xmind), QStringLiteral("Export XMind mind map"));
    EXPECT_EQ(ExportFileName::baseName(QStringLiteral("///")), QStringLiteral("Vastel document"));
    // The Chinese text is itself the lookup key; the argument replaces %@ in the translated
    // pattern.
    EXPECT_EQ(Localization::format("已导出：%@", QStringLiteral("a.pdf")), QStringLiteral("Exported: a.pdf"));
    // Without this, later tests in the same process that expect Chinese names would get English
    // ones.
    Localization::install(Localization::sourceLanguage);
    EXPECT_EQ(panelTitle(ExportFormat::pdf), QStringLiteral("导出 PDF"));
}

} // namespace
