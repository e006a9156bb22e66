/*
 * Tests the licences window and the about view. One test joins a small folder of texts and
 * compares the result exactly; another reads the project's CMake files with regular expressions,
 * turns what they look for into library names, and holds those against a table of the texts that
 * must lie in the licence folder. The window tests share the single window LicenseWindow keeps for
 * the whole process, so they close it when done and none may assume it starts out unmade.
 */
#include "settingswindow/AboutView.h"
#include "settingswindow/LicenseWindow.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// ASSERT_TRUE leaves only this helper, not the test that calls it: a file that cannot be opened is
// recorded as a failure and the test runs on. The bytes are flushed when the QFile goes out of
// scope, so the file is complete once the call returns.
void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
// The separator expected between two entries: 24 line characters with a blank line on either side.
// QStringList::join puts it between entries only, so the joined text neither starts nor ends with
// it.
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
    // A folder among the texts pins that it is listed like a file, with its name and nothing
    // below, and not entered or skipped.
    QDir(dir.path()).mkdir(QStringLiteral("d"));

    // By code point '.' (46) comes before 'A' (65) and 'A' before 'a' (97), so A.txt and a.txt are
    // neither merged nor sorted without regard to case. The entry that is not UTF-8 and the folder
    // keep their heading with an empty text.
    const QString expected = QStringList{
        QStringLiteral(".hidden\n\nhidden"), QStringLiteral("A.txt\n\nupper"),
        QStringLiteral("a.txt\n\nlower ✓"), QStringLiteral("b.txt\n\nbee"),
        QStringLiteral("c.bin\n\n"), QStringLiteral("d\n\n"),
    }.join(rule);
    EXPECT_EQ(LicenseWindow::licenseText(dir.path()), expected);

    // QString treats null and empty as equal, so either passes for a folder that does not exist.
    EXPECT_EQ(LicenseWindow::licenseText(dir.filePath(QStringLiteral("missing"))), QString());
}

// What the build's CMake files find (find_package, its Qt components, pkg_check_modules,
// find_library), outside the tests and benchmarks.
QStringList librariesTheBuildFinds()
{
    // Captures the package name and the rest of the call up to the first closing bracket. \s and
    // [^)] match line breaks too, so a call spread over several lines is read whole:
    // find_package(Qt6 REQUIRED COMPONENTS Core Gui) gives "Qt6" and " REQUIRED COMPONENTS Core
    // Gui".
    static const QRegularExpression package(QStringLiteral(R"(find_package\(\s*(\w+)([^)]*)\))"));
    // Takes every word after COMPONENTS, so keywords such as REQUIRED have to stand before the
    // list; behind it they would count as components.
    static const QRegularExpression components(QStringLiteral(R"(COMPONENTS\s+([\w\s]+))"));
    // The first word is the prefix for the result variables and is not captured. The module names
    // follow in one group, where '.', '+' and '-' are allowed so that a name such as icu-i18n
    // stays whole.
    static const QRegularExpression modules(QStringLiteral(R"(pkg_check_modules\(\s*\w+((?:\s+[\w.+-]+)+)\s*\))"));
    // Skips the result variable and captures the word after it, which fits the short form
    // find_library(VARIABLE name).
    static const QRegularExpression library(QStringLiteral(R"(find_library\(\s*\w+\s+(\w+))"));
    // Only the top CMakeLists.txt and those below src are read. The macro has to be a string
    // literal, as the path is joined to it at compile time.
    QStringList files{QStringLiteral(VASTEL_SOURCE_DIR "/CMakeLists.txt")};
    QDirIterator found(QStringLiteral(VASTEL_SOURCE_DIR "/src"), {QStringLiteral("CMakeLists.txt"), QStringLiteral("*.cmake")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (found.hasNext())
        files << found.next();
    QStringList names;
    for (const QString &path : std::as_const(files)) {
        QFile file(path);
        // EXPECT and not ASSERT, because a fatal assertion can be used only in a function that
        // returns void. A file that cannot be opened gives an empty text and so adds no names.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = package.globalMatch(text); match.hasNext();) {
            const QRegularExpressionMatch m = match.next();
            // Qt is named by its modules, every other package by its own name.
            if (m.captured(1) != QLatin1String("Qt6")) {
                names << m.captured(1);
                continue;
            }
            // captured(1) of a failed match is empty, so a Qt6 call without components adds
            // nothing.
            const QString listed = components.match(m.captured(2)).captured(1);
            for (const QString &component : listed.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
                names << QStringLiteral("Qt6::") + component;
        }
        for (auto match = modules.globalMatch(text); match.hasNext();) {
            for (const QString &module : match.next().captured(1).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
                // Options stand in the same list as the modules. These three are dropped; another
                // option word would come out as a library and fail for want of a row in the table.
                if (module != QLatin1String("REQUIRED") && module != QLatin1String("IMPORTED_TARGET") && module != QLatin1String("QUIET"))
                    names << module;
            }
        }
        for (auto match = library.globalMatch(text); match.hasNext();)
            names << match.next().captured(1);
    }
    // The same library may be looked for in several places; the first mention keeps its position.
    names.removeDuplicates();
    return names;
}

// A library the build starts to find fails here until its licence text ships in the
// licences window and it has a row below.
TEST(LicenseWindowTest, ShipsTheLicenceOfEveryLibraryTheProgramLinksOrCompilesIn)
{
    // The name the build finds it under, and the texts that must ship for it: the library's
    // own, then the full licences it refers to. None for build tools and for GCC's OpenMP
    // runtime, which the GCC runtime library exception covers as it does libstdc++.
    const QStringList qt{QStringLiteral("Qt 6.txt"), QStringLiteral("gnu-lgpl-3.0.txt"), QStringLiteral("gnu-gpl-3.0.txt")};
    // An empty list means that the library is known and needs no text, which is not the same as
    // having no row. value() returns an empty list for both, so the loop below has to ask
    // contains() first.
    const QHash<QString, QStringList> texts = {
        {QStringLiteral("Qt6::Core"), qt}, {QStringLiteral("Qt6::Network"), qt}, {QStringLiteral("Qt6::Gui"), qt},
        {QStringLiteral("Qt6::Widgets"), qt}, {QStringLiteral("Qt6::DBus"), qt}, {QStringLiteral("Qt6::Concurrent"), qt},
        {QStringLiteral("Qt6::Svg"), {QStringLiteral("Qt SVG.txt"), QStringLiteral("gnu-lgpl-3.0.txt")}},
        {QStringLiteral("Qt6::WebEngineWidgets"), {QStringLiteral("Qt WebEngine.txt"), QStringLiteral("gnu-lgpl-3.0.txt")}},
        {QStringLiteral("Qt6::LinguistTools"), {}},
        {QStringLiteral("PkgConfig"), {}},
        {QStringLiteral("OpenMP"), {}},
        // Looked for only to build the tests and the benchmarks, which do not ship.
        {QStringLiteral("GTest"), {}},
        {QStringLiteral("benchmark"), {}},
        {QStringLiteral("Qt6Keychain"), {QStringLiteral("QtKeychain.txt")}},
        {QStringLiteral("RapidJSON"), {QStringLiteral("RapidJSON.txt")}},
        {QStringLiteral("libcmark-gfm"), {QStringLiteral("cmark-gfm.txt")}},
        {QStringLiteral("gumbo"), {QStringLiteral("Gumbo.txt"), QStringLiteral("apache-2.0.txt")}},
        {QStringLiteral("icu-uc"), {QStringLiteral("ICU.txt")}},
        {QStringLiteral("icu-i18n"), {QStringLiteral("ICU.txt")}},
        {QStringLiteral("libzip"), {QStringLiteral("libzip.txt")}},
        {QStringLiteral("ZLIB"), {QStringLiteral("zlib.txt")}},
        {QStringLiteral("xcb"), {QStringLiteral("libxcb.txt")}},
        {QStringLiteral("xcb-keysyms"), {QStringLiteral("libxcb-keysyms.txt")}},
        {QStringLiteral("opencv_core"), {QStringLiteral("OpenCV.txt"), QStringLiteral("apache-2.0.txt")}},
        {QStringLiteral("opencv_imgproc"), {QStringLiteral("OpenCV.txt"), QStringLiteral("apache-2.0.txt")}},
        {QStringLiteral("tesseract"), {QStringLiteral("Tesseract.txt"), QStringLiteral("apache-2.0.txt")}},
        {QStringLiteral("lept"), {QStringLiteral("Leptonica.txt")}},
    };
    const QStringList found = librariesTheBuildFinds();
    // The scan itself reads what it should.
    for (const char *name : {"Qt6::Widgets", "gumbo", "RapidJSON", "opencv_core", "tesseract", "xcb-keysyms"})
        EXPECT_TRUE(found.contains(QString::fromLatin1(name))) << name;

    const QDir folder(QString::fromLatin1(LicenseWindow::folder));
    for (const QString &library : found) {
        if (!texts.contains(library)) {
            ADD_FAILURE() << library.toStdString() << " has no licence text: add it to resources/Licenses and a row here";
            continue;
        }
        for (const QString &name : texts.value(library)) {
            QFile file(folder.filePath(name));
            // The size in bytes rules out an empty file or a mere stub under the right name. As
            // this does not end the test, one run reports every text that is lacking.
            EXPECT_TRUE(file.open(QIODevice::ReadOnly) && file.size() > 200) << library.toStdString() << ": " << name.toStdString();
        }
    }

    // The texts are what they say: Debian's copyright files of the packages the build uses,
    // and the full licences they refer to.
    const QString text = LicenseWindow::licenseText(QString::fromLatin1(LicenseWindow::folder));
    // These are fragments of the texts themselves, so a file with the right name and the wrong
    // content is noticed. The search runs over all entries joined, whichever file a fragment
    // stands in.
    for (const char *mark : {"GNU LESSER GENERAL PUBLIC LICENSE", "John MacFarlane", "Unicode, Inc.",
                             "Upstream-Name: gumbo-parser", "Upstream-Name: rapidjson", "Milo Yip",
                             "Version 2.0, January 2004"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(mark))) << mark;
}

// Closing must hide the window and not delete it: the pointer taken after the first show() is used
// again after close(), and the second show() has to bring back the same object.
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
    // Upper case sorts before lower case, so Gumbo.txt leads although apache-2.0.txt lies in the
    // same folder. A new text whose name sorts before it changes this line.
    EXPECT_TRUE(text->toPlainText().startsWith(QStringLiteral("Gumbo.txt\n\n")));

    window->close();
    EXPECT_FALSE(window->isVisible());
    LicenseWindow::show();
    EXPECT_EQ(LicenseWindow::window(), window);
    EXPECT_TRUE(window->isVisible());
    window->close();
}

TEST(AboutViewTest, ShowsVersionAndBuildAtAFixedWidth)
{
    // The caller owns the window that makeWindow returns, hence the unique_ptr.
    std::unique_ptr<QWidget> window(AboutView::makeWindow(QStringLiteral("2.4")));
    EXPECT_EQ(window->size(), QSize(340, 320));
    // Without this attribute the window does not count when Qt decides whether the last window was
    // closed and the program should quit.
    EXPECT_FALSE(window->testAttribute(Qt::WA_QuitOnClose));
    auto *version = window->findChild<QLabel *>(QStringLiteral("aboutVersion"));
    ASSERT_TRUE(version);
    EXPECT_EQ(version->text(), QStringLiteral("版本 2.4 (1)"));

    // A long version string does not widen the view.
    AboutView wide(QStringLiteral("1.0.0-preview-with-a-very-long-suffix-that-keeps-going-on"));
    // adjustSize() takes the size the layout asks for, so a label that could push the view wider
    // would show here.
    wide.adjustSize();
    EXPECT_EQ(wide.width(), AboutView::viewWidth);

    // The button opens the licences.
    window->findChild<QPushButton *>(QStringLiteral("aboutLicenses"))->click();
    ASSERT_TRUE(LicenseWindow::window());
    EXPECT_TRUE(LicenseWindow::window()->isVisible());
    LicenseWindow::window()->close();
}
