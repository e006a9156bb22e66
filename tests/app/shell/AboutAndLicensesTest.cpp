/*
 * Checks how the licence text is put together from a folder, and how the licence and about windows
 * behave. The text tests compare a small temporary folder exactly and then look for known names
 * and phrases in the real one. The licence window is a single object shared by all tests of the
 * process, so those that show it close it again before they end.
 */
#include "shell/AboutView.h"
#include "shell/LicenseWindow.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// A failed open ends only this helper, not the test that called it. The file is closed, and its
// bytes written out, when the QFile goes out of scope.
void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
// The separator expected between entries: 24 box-drawing lines (U+2500) with a blank line on
// either side. It has to match the window's own separator character for character.
const QString rule = QStringLiteral("\n\n") + QString(24, QChar(0x2500)) + QStringLiteral("\n\n");
} // namespace

TEST(LicenseWindowTest, JoinsTheEntriesInCodePointOrderEachUnderItsName)
{
    QTemporaryDir dir;
    write(dir.filePath(QStringLiteral("b.txt")), "bee");
    write(dir.filePath(QStringLiteral("A.txt")), "upper");
    write(dir.filePath(QStringLiteral("a.txt")), "lower ✓");
    write(dir.filePath(QStringLiteral(".hidden")), "hidden");
    write(dir.filePath(QStringLiteral("c.bin")), QByteArray("\xff\xfe\x00broken", 9)); // not UTF-8
    QDir(dir.path()).mkdir(QStringLiteral("d"));

    // The order is by code point: the dot (0x2E), then A (0x41), then a (0x61). Hidden files are
    // included, while a file that is not UTF-8 and a subfolder keep their heading with nothing
    // under it.
    const QString expected = QStringList{
        QStringLiteral(".hidden\n\nhidden"), QStringLiteral("A.txt\n\nupper"),
        QStringLiteral("a.txt\n\nlower ✓"), QStringLiteral("b.txt\n\nbee"),
        QStringLiteral("c.bin\n\n"), QStringLiteral("d\n\n"),
    }.join(rule);
    EXPECT_EQ(LicenseWindow::licenseText(dir.path()), expected);

    // A folder that does not exist gives an empty text, not an error.
    EXPECT_EQ(LicenseWindow::licenseText(dir.filePath(QStringLiteral("missing"))), QString());
}

TEST(LicenseWindowTest, ShipsTheLicencesOfEveryLinkedLibrary)
{
    const QStringList names = QDir(QString::fromLatin1(LicenseWindow::folder)).entryList(QDir::Files);
    for (const char *name : {"Qt 6.txt", "Qt WebEngine.txt", "Qt SVG.txt", "gnu-lgpl-3.0.txt", "gnu-gpl-3.0.txt",
                             "cmark-gfm.txt", "ICU.txt", "QtKeychain.txt", "libzip.txt", "libxcb.txt",
                             "libxcb-keysyms.txt", "OpenCV.txt", "Tesseract.txt", "Leptonica.txt"})
        EXPECT_TRUE(names.contains(QString::fromUtf8(name))) << name;

    // Searches the joined text for phrases from the files, so names with empty contents would not
    // be enough.
    const QString text = LicenseWindow::licenseText(QString::fromLatin1(LicenseWindow::folder));
    EXPECT_TRUE(text.contains(QStringLiteral("GNU LESSER GENERAL PUBLIC LICENSE")));
    EXPECT_TRUE(text.contains(QStringLiteral("John MacFarlane"))); // cmark's own BSD-2 notice
    EXPECT_TRUE(text.contains(QStringLiteral("Unicode, Inc.")));   // ICU
}

TEST(LicenseWindowTest, IsMadeOnceAndShowsTheTextReadOnly)
{
    LicenseWindow::show();
    QWidget *window = LicenseWindow::window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(700, 550));
    auto *text = window->findChild<QPlainTextEdit *>(QStringLiteral("licenseText"));
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_EQ(text->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    // ICU.txt comes first because capitals sort before small letters, which puts cmark-gfm.txt
    // further down.
    EXPECT_TRUE(text->toPlainText().startsWith(QStringLiteral("ICU.txt\n\n")));

    window->close();
    EXPECT_FALSE(window->isVisible());
    LicenseWindow::show();
    // Closing only hides the window. The same pointer coming back shows that the second call
    // reused it.
    EXPECT_EQ(LicenseWindow::window(), window);
    EXPECT_TRUE(window->isVisible());
    window->close();
}

TEST(AboutViewTest, ShowsVersionAndBuildAtAFixedWidth)
{
    // The caller owns the returned window, and the unique_ptr deletes it at the end of the test.
    std::unique_ptr<QWidget> window(AboutView::makeWindow(QStringLiteral("2.4")));
    EXPECT_EQ(window->size(), QSize(340, 320));
    // Without the attribute this window does not count when Qt decides whether the last window has
    // closed, so closing it does not end the application.
    EXPECT_FALSE(window->testAttribute(Qt::WA_QuitOnClose));
    auto *version = window->findChild<QLabel *>(QStringLiteral("aboutVersion"));
    ASSERT_TRUE(version);
    EXPECT_EQ(version->text(), QStringLiteral("版本 2.4 (1)"));

    // A long version string does not widen the view.
    AboutView wide(QStringLiteral("1.0.0-preview-with-a-very-long-suffix-that-keeps-going-on"));
    // Applies the preferred size, which is where a long label would otherwise push the width out.
    wide.adjustSize();
    EXPECT_EQ(wide.width(), AboutView::viewWidth);

    // The button opens the licences.
    window->findChild<QPushButton *>(QStringLiteral("aboutLicenses"))->click();
    // Checked before use, because the window pointer is dereferenced on the next lines.
    ASSERT_TRUE(LicenseWindow::window());
    EXPECT_TRUE(LicenseWindow::window()->isVisible());
    LicenseWindow::window()->close();
}
