/*
 * Exercises switching a program's autostart entry on and off against real files in a temporary
 * folder, with one folder standing for the user's entries and one for the desktop-wide ones. Tests
 * either switch through XdgAutostartEntry and inspect the file it leaves, or write a file first
 * and ask how it is read. Entry text is also passed to desktop-file-validate, so that tool must be
 * installed. The paths are handed to the entry directly, which keeps the real autostart folders
 * out of the tests.
 */
#include "platform/freedesktop/XdgAutostartEntry.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file that cannot be opened gives the same empty result as an empty one, so tests that care
// whether a file exists ask QFileInfo instead.
QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates missing parent folders and replaces old content. It returns void because ASSERT_TRUE
// needs that; a failed assertion leaves only this helper, and the calling test runs on.
void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// What desktop-file-validate says of the file: empty when it is valid.
QString validatorComplaints(const QString &path)
{
    QProcess validate;
    validate.start(QStringLiteral("desktop-file-validate"), {path});
    // Also false when the program could not be started, so a missing validator is reported as a
    // complaint and not taken for a valid file.
    if (!validate.waitForFinished(30000))
        return QStringLiteral("desktop-file-validate did not run");
    // Both streams are joined, so a warning printed with exit code 0 still counts as a complaint.
    const QString output = QString::fromUtf8(validate.readAllStandardOutput() + validate.readAllStandardError());
    return validate.exitCode() == 0 && output.trimmed().isEmpty() ? QString() : output;
}

class XdgAutostartEntryTest : public ::testing::Test {
protected:
    // Each test gets a fixture object of its own and with it a fresh root. Neither folder below
    // exists until a test or the entry creates it.
    QTemporaryDir root;
    QString user() const { return root.filePath(QStringLiteral("config/autostart")); }
    QString system() const { return root.filePath(QStringLiteral("xdg/autostart")); }
};

TEST_F(XdgAutostartEntryTest, SwitchingOnWritesAValidPrivateEntryThatStartsThisProgramAndOffRemovesIt)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty())
        << "desktop-file-utils is in scripts/packages.d/settings.txt";
    // No file is made at this path: an entry can be written for a program that is not there.
    const QString program = root.filePath(QStringLiteral("bin/vastel"));
    XdgAutostartEntry entry(program, user(), {system()});
    EXPECT_FALSE(entry.isEnabled());

    ASSERT_EQ(entry.setEnabled(true), std::nullopt);
    EXPECT_TRUE(entry.isEnabled());
    const QString path = user() + QStringLiteral("/vastel.desktop");
    EXPECT_EQ(entry.userEntryPath(), path);
    const QByteArray text = read(path);
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("\nType=Application\n"));
    EXPECT_TRUE(text.contains("\nName=Vastel\n"));
    EXPECT_TRUE(text.contains(QByteArray("\nExec=" + program.toUtf8() + "\n"))) << text.toStdString();
    EXPECT_EQ(validatorComplaints(path).toStdString(), "");
    // Private like every file of ours, and its new folder too.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask drops the file type bits that st_mode also carries, leaving the permissions to
    // compare.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(user()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(user()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("vastel.desktop")});

    // Switching on again rewrites the same entry.
    ASSERT_EQ(entry.setEnabled(true), std::nullopt);
    EXPECT_EQ(read(path), text);

    // With no desktop-wide entry in the system folder, deleting the user's file is enough to
    // switch off. Where there is one, a hidden entry has to stay instead.
    ASSERT_EQ(entry.setEnabled(false), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(entry.isEnabled());
    // Off when already off is no error.
    EXPECT_EQ(entry.setEnabled(false), std::nullopt);
}

TEST_F(XdgAutostartEntryTest, ProgramPathsWithReservedCharactersStayOneValidArgument)
{
    const struct Case {
        QString program;
        QString exec; // as written after "Exec="
    } cases[] = {
        {QStringLiteral("/usr/bin/vastel"), QStringLiteral("/usr/bin/vastel")},
        // A space needs quotes.
        {QStringLiteral("/home/li/My Apps/vastel"), QStringLiteral("\"/home/li/My Apps/vastel\"")},
        // Inside quotes $ " ` \ are escaped, and the value's own escape doubles backslashes.
        {QStringLiteral("/opt/$HOME/v\"a`s\\tel"), QStringLiteral("\"/opt/\\\\$HOME/v\\\\\"a\\\\`s\\\\\\\\tel\"")},
        // A percent sign would be a field code.
        {QStringLiteral("/opt/100%/vastel"), QStringLiteral("/opt/100%%/vastel")},
        // Non-ASCII is written as UTF-8 as it is.
        {QStringLiteral("/home/李/程序/vastel"), QStringLiteral("/home/李/程序/vastel")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.program.toStdString());
        // Traced for the third case: "$" is first escaped to \$ and then its backslash is doubled,
        // giving \\$. The single backslash before "tel" becomes two and then four.
        EXPECT_EQ(XdgAutostartEntry::execArgument(c.program), c.exec);
        const std::optional<QByteArray> text = XdgAutostartEntry::entryText(c.program);
        ASSERT_TRUE(text.has_value());
        EXPECT_TRUE(text->contains(QByteArray("\nExec=" + c.exec.toUtf8() + "\n")));
        const QString path = root.filePath(QStringLiteral("check.desktop"));
        write(path, *text);
        EXPECT_EQ(validatorComplaints(path).toStdString(), "");
    }
    // A line break cannot be carried: nothing is written and the reason is given.
    XdgAutostartEntry broken(QStringLiteral("/tmp/a\nb/vastel"), user(), {});
    EXPECT_EQ(XdgAutostartEntry::entryText(QStringLiteral("/tmp/a\nb/vastel")), std::nullopt);
    const std::optional<QString> error = broken.setEnabled(true);
    // Must stop the test here, as the next line dereferences the optional.
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->startsWith(QStringLiteral("程序所在的路径无法写入自启动项"))) << error->toStdString();
    EXPECT_FALSE(QFileInfo::exists(broken.userEntryPath()));
}

TEST_F(XdgAutostartEntryTest, ADesktopWideEntryIsSwitchedOffWithAHiddenUserEntry)
{
    // The desktop-wide file has the same name as the user's; in XDG autostart the user's file then
    // takes precedence, which is what lets it switch this one off.
    write(system() + QStringLiteral("/vastel.desktop"),
          "[Desktop Entry]\nType=Application\nName=Vastel\nExec=/usr/bin/vastel\n");
    XdgAutostartEntry entry(QStringLiteral("/usr/bin/vastel"), user(), {system()});
    EXPECT_TRUE(entry.isEnabled());

    // Merely having no user file would leave the desktop-wide entry in force, so switching off has
    // to write one.
    ASSERT_EQ(entry.setEnabled(false), std::nullopt);
    EXPECT_FALSE(entry.isEnabled());
    const QByteArray hidden = read(entry.userEntryPath());
    EXPECT_TRUE(XdgAutostartEntry::switchesOff(hidden)) << hidden.toStdString();
    EXPECT_EQ(validatorComplaints(entry.userEntryPath()).toStdString(), "");

    ASSERT_EQ(entry.setEnabled(true), std::nullopt);
    EXPECT_TRUE(entry.isEnabled());
    // Switching on must also clear the mark written above, or the user's file would go on hiding
    // the program.
    EXPECT_FALSE(XdgAutostartEntry::switchesOff(read(entry.userEntryPath())));
}

TEST_F(XdgAutostartEntryTest, EntriesTheUserSwitchedOffElsewhereReadAsOff)
{
    const struct Case {
        const char *entry;
        bool enabled;
    } cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=vastel\n", true},
        {"[Desktop Entry]\nExec=vastel\nHidden=true\n", false},
        {"[Desktop Entry]\nExec=vastel\nX-GNOME-Autostart-enabled=false\n", false},
        {"[Desktop Entry]\nExec=vastel\nHidden=false\nX-GNOME-Autostart-enabled=true\n", true},
        // Keys of another group do not count.
        {"[Desktop Entry]\nExec=vastel\n[Desktop Action Off]\nHidden=true\n", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        write(user() + QStringLiteral("/vastel.desktop"), c.entry);
        // A new object is made for each case, and with no system folders the answer rests on the
        // user's file alone. The first case is on although its Exec is not the path given here, so
        // the program named does not decide; either Hidden=true or X-GNOME-Autostart-enabled=false
        // alone is enough for off.
        EXPECT_EQ(XdgAutostartEntry(QStringLiteral("/usr/bin/vastel"), user(), {}).isEnabled(), c.enabled);
    }
}

TEST_F(XdgAutostartEntryTest, AnAutostartFolderThatCannotBeWrittenIsSaidInOurWordsAndChangesNothing)
{
    // A file where the folder should be (as root, a read-only folder would not stop us).
    write(user(), "not a folder");
    XdgAutostartEntry entry(QStringLiteral("/usr/bin/vastel"), user(), {});
    const std::optional<QString> error = entry.setEnabled(true);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(*error, QStringLiteral("无法写入自启动项：路径中有一项不是文件夹"));
    EXPECT_FALSE(entry.isEnabled());
    // The file in the way must keep its content: the failed switch may neither replace it with a
    // folder nor write into it.
    EXPECT_EQ(read(user()), QByteArray("not a folder"));
}

} // namespace
