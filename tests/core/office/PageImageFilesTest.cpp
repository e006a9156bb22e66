/*
 * Checks the file names for pages exported as images. A title first gives a proposed name, a
 * change of format then swaps its extension, and the path finally chosen is spread over as many
 * paths as there are pages. All three steps must agree on what counts as an extension of the
 * format.
 */
#include "office/PageImageFiles.h"
#include "settings/Localization.h"

#include <gtest/gtest.h>

TEST(PageImageFilesTest, TheProposedNameAndTheNameAfterAFormatChange)
{
    using F = ImageExportFormat;
    // Each forbidden character becomes one space, and the title is cut to 60 characters before the
    // extension is added.
    const struct {
        QString title;
        F format;
        QString expected;
    } proposed[] = {
        {"Q2/Q3: plan", F::png, "Q2 Q3  plan.png"},
        {"a\\b?c*d\"e<f>g|h", F::jpeg, "a b c d e f g h.jpeg"},
        {QString(80, QLatin1Char('x')), F::webp, QString(60, QLatin1Char('x')) + ".webp"},
        {"", F::png, "Vastel图片.png"},
        {" / : ", F::png, "Vastel图片.png"},
        {"..", F::png, "Vastel图片.png"}, // never a hidden file
        {"第二季度", F::webp, "第二季度.webp"},
    };
    for (const auto &c : proposed)
        EXPECT_EQ(PageImageFiles::proposedName(c.title, c.format), c.expected) << c.title.toStdString();

    // Only the last extension is replaced. In ".png" nothing stands before the dot, so it counts
    // as a name and gets an extension, while an empty name stays empty.
    const struct {
        QString name;
        F format;
        QString expected;
    } renamed[] = {
        {"Notes.png", F::jpeg, "Notes.jpeg"},
        {"Notes", F::webp, "Notes.webp"},
        {"Notes.v2.png", F::png, "Notes.v2.png"},
        {".png", F::jpeg, ".png.jpeg"},
        {"", F::jpeg, ""},
    };
    for (const auto &c : renamed)
        EXPECT_EQ(PageImageFiles::renamedForFormat(c.name, c.format), c.expected) << c.name.toStdString();
}

TEST(PageImageFilesTest, PagesFollowTheChosenNameAndKeepItsExtensionWhenItFits)
{
    using F = ImageExportFormat;
    // The first page takes the chosen path and numbering starts at 2, placed before the extension
    // and without padding. A fitting extension keeps its spelling, as in "photo-2.JPG"; otherwise
    // the whole name is the stem, so "photo.png" gives "photo.png-2.webp".
    const struct {
        QString chosen;
        F format;
        int count;
        QStringList expected;
    } cases[] = {
        {"/x/Exports/Notes.png", F::png, 3, {"/x/Exports/Notes.png", "/x/Exports/Notes-2.png", "/x/Exports/Notes-3.png"}},
        {"/x/photo.jpg", F::jpeg, 1, {"/x/photo.jpg"}},
        {"/x/photo.jpg", F::jpeg, 2, {"/x/photo.jpg", "/x/photo-2.jpg"}},
        {"/x/photo.JPG", F::jpeg, 2, {"/x/photo.JPG", "/x/photo-2.JPG"}},
        {"/x/photo.jpeg", F::jpeg, 2, {"/x/photo.jpeg", "/x/photo-2.jpeg"}},
        // An extension of another format, or a dot inside the name: the format's is added.
        {"/x/photo.png", F::webp, 2, {"/x/photo.png.webp", "/x/photo.png-2.webp"}},
        {"/x/Notes 1.5", F::png, 2, {"/x/Notes 1.5.png", "/x/Notes 1.5-2.png"}},
        {"/x/.png", F::png, 1, {"/x/.png.png"}},
        {"/x/Pages.webp", F::webp, 10, {"/x/Pages.webp", "/x/Pages-2.webp", "/x/Pages-3.webp", "/x/Pages-4.webp",
                                        "/x/Pages-5.webp", "/x/Pages-6.webp", "/x/Pages-7.webp", "/x/Pages-8.webp",
                                        "/x/Pages-9.webp", "/x/Pages-10.webp"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PageImageFiles::pagePaths(c.chosen, c.format, c.count), c.expected) << c.chosen.toStdString();
    // The comparison ignores case and accepts more than one spelling for JPEG.
    EXPECT_TRUE(PageImageFiles::extensionMatches("JPE", F::jpeg));
    EXPECT_FALSE(PageImageFiles::extensionMatches("jpg", F::png));
}
