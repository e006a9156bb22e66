#include "platform/freedesktop/DesktopFileChooser.h"
#include "QtPrinters.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QString documentsOrHome()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

TEST(DesktopFileChooser, PseudoFileSystemsAreKnownByTypeAndPlace)
{
    QTemporaryDir dir;
    const QString linkToProc = dir.filePath(QStringLiteral("proc-link"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self"), linkToProc));
    struct Case { QString folder; bool pseudo; };
    const Case cases[] = {
        {QStringLiteral("/proc"), true},
        {QStringLiteral("/proc/self/fd"), true},
        {QStringLiteral("/sys/kernel"), true},
        {QStringLiteral("/dev"), true},     // a devtmpfs says it is a tmpfs: known by its place
        {QStringLiteral("/dev/shm"), true},
        {linkToProc, true},                 // a link does not hide where it leads
        {QStringLiteral("/tmp/../proc"), true},
        {QStringLiteral("/tmp"), false},
        {QStringLiteral("/procedures"), false},
        {dir.path(), false},
        {QDir::homePath(), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DesktopFileChooser::isPseudoFileSystem(c.folder), c.pseudo) << c.folder.toStdString();
}

// After a failed save into /proc the next dialog opened there and froze the program:
// a folder is remembered only once a save into it worked, and never a pseudo file
// system's.
TEST(DesktopFileChooser, RemembersOnlyFoldersSavedToThatAreRealFolders)
{
    DesktopFileChooser chooser;
    EXPECT_EQ(chooser.startFolder(), documentsOrHome());

    QTemporaryDir saved;
    chooser.savedTo(saved.filePath(QStringLiteral("report.docx")));
    EXPECT_EQ(chooser.startFolder(), saved.path());

    // Written there or not, /proc and /sys never become the start.
    chooser.savedTo(QStringLiteral("/proc/report.docx"));
    EXPECT_EQ(chooser.startFolder(), saved.path());
    chooser.savedTo(QStringLiteral("/sys/kernel/report.docx"));
    EXPECT_EQ(chooser.startFolder(), saved.path());

    // A remembered folder that went away gives the documents folder again.
    const QString gone = saved.path();
    saved.remove();
    EXPECT_EQ(chooser.startFolder(), documentsOrHome());
    EXPECT_NE(chooser.startFolder(), gone);
}

// The sync folder's failure asks the user to choose that folder again: the dialog opens
// there, or as near to it as still exists, never back in the home folder.
TEST(DesktopFileChooser, AFolderDialogOpensAtTheFolderChosenBeforeOrItsNearestParent)
{
    QTemporaryDir dir;
    const QString share = dir.filePath(QStringLiteral("mnt/share"));
    ASSERT_TRUE(QDir().mkpath(share));
    const struct Case {
        QString current;
        QString start;
    } cases[] = {
        {share, share},
        {share + QStringLiteral("/"), share},
        {share + QStringLiteral("/Vastel/gone"), share}, // unmounted under it: the mount point
        {dir.filePath(QStringLiteral("gone/deeper")), dir.path()},
        {QString(), documentsOrHome()},
        {QStringLiteral("relative/Sync"), documentsOrHome()},
        {QStringLiteral("/nonexistent-top/share"), documentsOrHome()}, // only the root is left
        {QStringLiteral("/proc/self"), documentsOrHome()},             // never a pseudo file system
    };
    for (const Case &c : cases)
        EXPECT_EQ(DesktopFileChooser::folderStart(c.current), c.start) << c.current.toStdString();
}

} // namespace

namespace {

QFileDialog *openDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// The image export's pickers stand under the files; picking a format makes it the
// dialog's kind and gives the typed name its extension; the answer says what was picked.
TEST(DesktopFileChooser, ChoicesStandUnderTheFilesAndAFormatRenamesTheFile)
{
    QTemporaryDir dir;
    DesktopFileChooser chooser;
    chooser.savedTo(dir.filePath(QStringLiteral("earlier.png")));
    FileChooser::SaveRequest request{QStringLiteral("导出图片"), QStringLiteral("Notes.png"), QStringLiteral("png"),
                                     QStringLiteral("PNG"), {}};
    request.choices = {
        {QStringLiteral("imageFormatPicker"), QStringLiteral("导出格式"),
         {{"png", "PNG", "png"}, {"jpeg", "JPEG", "jpeg"}, {"webp", "WebP", "webp"}}, QStringLiteral("png")},
        {QStringLiteral("imageScalePicker"), QStringLiteral("导出倍率"), {{"1", "1x"}, {"2", "2x"}, {"3", "3x"}}, QString()},
    };
    std::optional<std::optional<FileChooser::SaveAnswer>> answered;
    chooser.chooseSaveLocationWithChoices(request, [&](const std::optional<FileChooser::SaveAnswer> &answer) { answered = answer; });
    QFileDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    auto *format = dialog->findChild<QComboBox *>(QStringLiteral("imageFormatPicker"));
    auto *scale = dialog->findChild<QComboBox *>(QStringLiteral("imageScalePicker"));
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(format && scale && name);
    EXPECT_EQ(format->currentData().toString(), QStringLiteral("png"));
    EXPECT_EQ(scale->currentIndex(), -1); // never picked: nothing shown
    EXPECT_EQ(name->text(), QStringLiteral("Notes.png"));

    format->setCurrentIndex(1);
    EXPECT_EQ(name->text(), QStringLiteral("Notes.jpeg"));
    EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("JPEG (*.jpeg)")});
    EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("jpeg"));
    scale->setCurrentIndex(2);
    name->setText(QStringLiteral("Chosen.jpeg"));
    QMetaObject::invokeMethod(dialog, "accept");
    ASSERT_TRUE(answered.has_value());
    ASSERT_TRUE(answered->has_value());
    EXPECT_EQ((*answered)->path, dir.filePath(QStringLiteral("Chosen.jpeg")));
    EXPECT_EQ((*answered)->choices, (QStringList{QStringLiteral("jpeg"), QStringLiteral("3")}));

    // A cancelled dialog answers nothing.
    answered.reset();
    chooser.chooseSaveLocationWithChoices(request, [&](const std::optional<FileChooser::SaveAnswer> &answer) { answered = answer; });
    ASSERT_NE(openDialog(), nullptr);
    openDialog()->reject();
    ASSERT_TRUE(answered.has_value());
    EXPECT_FALSE(answered->has_value());
}

QList<QFileDialog *> openDialogs(const QString &title)
{
    QList<QFileDialog *> found;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible() && dialog->windowTitle() == title)
            found.append(dialog);
    }
    return found;
}

// A click on "从 Word 文件导入样式" given again while its dialog was still on its way to
// the screen opened a second dialog over the first. The open one is brought forward
// instead, the second request answered with nothing; the first is answered with the file
// chosen in it, a dialog of another title opens beside it, and once it has closed the
// next request opens one again.
TEST(DesktopFileChooser, AnOpenDialogAskedForAgainIsBroughtForwardNotOpenedTwice)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("company.docx"));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.close();
    DesktopFileChooser chooser;
    const FileChooser::OpenRequest word{QStringLiteral("从 Word 文件导入样式"), QStringLiteral("Word 文档"),
                                        {QStringLiteral("docx")}};
    const FileChooser::OpenRequest picture{QStringLiteral("选择背景图片"), QStringLiteral("图片"), {QStringLiteral("png")}};
    QList<std::optional<QString>> first, second, other, later;
    const auto into = [](QList<std::optional<QString>> &answers) {
        return [&answers](const std::optional<QString> &path) { answers.append(path); };
    };

    chooser.chooseOpenFile(word, into(first));
    chooser.chooseOpenFile(word, into(second));
    QCoreApplication::processEvents();
    ASSERT_EQ(openDialogs(word.title).size(), 1);
    EXPECT_EQ(second, (QList<std::optional<QString>>{std::nullopt}));
    EXPECT_TRUE(first.isEmpty());

    chooser.chooseOpenFile(picture, into(other));
    ASSERT_EQ(openDialogs(picture.title).size(), 1);
    openDialogs(picture.title).first()->reject();
    EXPECT_EQ(other, (QList<std::optional<QString>>{std::nullopt}));

    QFileDialog *dialog = openDialogs(word.title).first();
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(file);
    QMetaObject::invokeMethod(dialog, "accept");
    EXPECT_EQ(first, (QList<std::optional<QString>>{file}));
    EXPECT_EQ(second.size(), 1);

    chooser.chooseOpenFile(word, into(later));
    QCoreApplication::processEvents();
    ASSERT_EQ(openDialogs(word.title).size(), 1);
    openDialogs(word.title).first()->reject();
    EXPECT_EQ(later, (QList<std::optional<QString>>{std::nullopt}));
}

// The dialog itself opens where the request says.
TEST(DesktopFileChooser, TheFolderDialogShowsTheFolderChosenBefore)
{
    QTemporaryDir dir;
    DesktopFileChooser chooser;
    FileChooser::FolderRequest request{QStringLiteral("选择同步文件夹"), QStringLiteral("选择"), QString()};
    request.current = dir.filePath(QStringLiteral("unmounted"));
    QString shown;
    QTimer::singleShot(0, [&shown] {
        if (QFileDialog *dialog = openDialog()) {
            shown = QDir::cleanPath(dialog->directory().absolutePath());
            dialog->reject();
        }
    });
    EXPECT_FALSE(chooser.chooseFolder(request).has_value());
    EXPECT_EQ(shown, QDir::cleanPath(dir.path()));
}

} // namespace
