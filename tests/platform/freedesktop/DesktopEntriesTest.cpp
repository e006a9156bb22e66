/*
 * Checks how desktop entry texts are parsed, how entries from several folders become one list, and
 * how a window is matched to its application. The parsing test works on byte arrays in memory. The
 * other two write real files below the test home and build a DesktopEntries over the user folder
 * followed by the system folder, an order that decides which of two entries with the same id wins.
 * Each of them uses folder names of its own, so entries written for one test do not turn up in the
 * other.
 */
#include "platform/freedesktop/DesktopEntries.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/time.h>

namespace {

void writeEntry(const QString &folder, const QString &relative, const QByteArray &text)
{
    const QString path = folder + u'/' + relative;
    // Dropping the last path part leaves the folder to make, so a relative name may hold a
    // sub-folder: for "vendor/tool.desktop" the folder "vendor" is made first.
    QDir().mkpath(path.section(u'/', 0, -2));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The bytes reach the disk when the QFile closes at the end of this function, before a test
    // scans the folder.
    file.write(text);
}

} // namespace

TEST(DesktopEntries, ParsesTheMainGroupOnly)
{
    // The action group repeats Name and Exec as bait: a parser that read past the main group would
    // give "New Window" or "other".
    const QByteArray text = "# comment\n"
                            "[Desktop Entry]\n"
                            "Type=Application\n"
                            "Name=Text Editor\n"
                            "Name[zh_CN]=文本编辑器\n"
                            "Name[de]=Texteditor\n"
                            "Exec=env GTK_DEBUG=1 \"/opt/My Apps/gnome-text-editor\" %U\n"
                            "StartupWMClass=gnome-text-editor\n"
                            "[Desktop Action new-window]\n"
                            "Name=New Window\n"
                            "Exec=other --new\n";
    // The languages come in order of preference; "Name[zh_CN]" fits the first one, and the German
    // name must be passed over.
    const auto chinese = DesktopEntries::parse(QStringLiteral("org.gnome.TextEditor"), text, {QStringLiteral("zh_CN"), QStringLiteral("zh")});
    ASSERT_TRUE(chinese.has_value());
    EXPECT_EQ(chinese->name, QString::fromUtf8("文本编辑器"));
    // To reach this name the parser has to skip "env" and its assignment, keep the quoted path
    // with its space in one piece, and drop the folders and "%U".
    EXPECT_EQ(chinese->program, QStringLiteral("gnome-text-editor"));
    EXPECT_EQ(chinese->startupWMClass, QStringLiteral("gnome-text-editor"));
    // No French name exists, so the plain Name is the fallback.
    const auto other = DesktopEntries::parse(QStringLiteral("x"), text, {QStringLiteral("fr_FR"), QStringLiteral("fr")});
    EXPECT_EQ(other->name, QStringLiteral("Text Editor"));

    // Both texts have a name, so it is the link type here, and the Hidden key in the next line,
    // that make parse return nothing.
    EXPECT_FALSE(DesktopEntries::parse(QStringLiteral("l"), "[Desktop Entry]\nType=Link\nName=L\n", {}).has_value());
    EXPECT_FALSE(DesktopEntries::parse(QStringLiteral("h"), "[Desktop Entry]\nName=H\nHidden=true\n", {}).has_value());
    // TryExec goes before Exec, and its folder is dropped as well: "a" loses to "/usr/bin/b",
    // which gives "b".
    EXPECT_EQ(DesktopEntries::parse(QStringLiteral("t"), "[Desktop Entry]\nExec=a\nTryExec=/usr/bin/b\n", {})->program,
              QStringLiteral("b"));
    // Entries that ask not to be listed are still applications, only marked.
    EXPECT_TRUE(DesktopEntries::parse(QStringLiteral("n"), "[Desktop Entry]\nName=N\nNoDisplay=true\n", {})->noDisplay);
    EXPECT_FALSE(chinese->noDisplay);
}

TEST(DesktopEntries, ListsEveryApplicationOnceAndFindsOneByItsExactId)
{
    const QString user = TestEnvironment::home() + QStringLiteral("/list-user");
    const QString system = TestEnvironment::home() + QStringLiteral("/list-system");
    // "chat.desktop" is in both folders under different names, so the list shows which one was
    // kept; the Link entry must not be listed at all.
    writeEntry(system, QStringLiteral("chat.desktop"), "[Desktop Entry]\nName=Chat (system)\nExec=chat\n");
    writeEntry(system, QStringLiteral("org.example.Viewer.desktop"), "[Desktop Entry]\nName=Viewer\nExec=viewer\n");
    writeEntry(system, QStringLiteral("site.desktop"), "[Desktop Entry]\nType=Link\nName=Site\nURL=https://example.com\n");
    writeEntry(user, QStringLiteral("chat.desktop"), "[Desktop Entry]\nName=Chat\nExec=chat\n");
    DesktopEntries entries({user, system});
    QStringList listed;
    for (const DesktopEntries::Entry &entry : entries.entries())
        listed << entry.id + u'=' + entry.name;
    // Sorting keeps the test independent of the order in which entries are listed.
    listed.sort();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("chat=Chat"), QStringLiteral("org.example.Viewer=Viewer")}));
    EXPECT_EQ(entries.entry(QStringLiteral("org.example.Viewer"))->name, QStringLiteral("Viewer"));
    // Exact ids only: no name, no other case.
    EXPECT_FALSE(entries.entry(QStringLiteral("Viewer")).has_value());
    EXPECT_FALSE(entries.entry(QStringLiteral("org.example.viewer")).has_value());
    EXPECT_EQ(entries.folders(), (QStringList{user, system}));
}

TEST(DesktopEntries, MatchesMostSpecificHintFirst)
{
    const QString user = TestEnvironment::home() + QStringLiteral("/apps-user");
    const QString system = TestEnvironment::home() + QStringLiteral("/apps-system");
    writeEntry(system, QStringLiteral("org.example.Editor.desktop"), "[Desktop Entry]\nName=Editor\nExec=editor %F\n");
    writeEntry(system, QStringLiteral("org.kde.dolphin.desktop"), "[Desktop Entry]\nName=Dolphin\nExec=dolphin\n");
    writeEntry(system, QStringLiteral("chat.desktop"), "[Desktop Entry]\nName=Chat (system)\nExec=chat\nStartupWMClass=ChatApp\n");
    writeEntry(user, QStringLiteral("chat.desktop"), "[Desktop Entry]\nName=Chat\nExec=chat\nStartupWMClass=ChatApp\n");
    writeEntry(user, QStringLiteral("vendor/tool.desktop"), "[Desktop Entry]\nName=Tool\nExec=/usr/bin/tool-bin\n");
    DesktopEntries entries({user, system});

    // The first four fields are passed to match in its own order; the last two are the id and name
    // expected back.
    struct Case { const char *hint; const char *instance; const char *cls; const char *program; const char *id; const char *name; };
    const Case cases[] = {
        {"org.example.Editor.desktop", "", "", "", "org.example.Editor", "Editor"},
        {"", "chatapp", "ChatApp", "", "chat", "Chat"},              // the user's entry shadows the system one
        {"", "chatapp", "CHATAPP", "", "chat", "Chat"},              // class compared without case at second try
        {"", "dolphin", "dolphin", "", "org.kde.dolphin", "Dolphin"},// last part of a reverse-DNS id
        {"", "x", "X", "tool-bin", "vendor-tool", "Tool"},           // by the running program; sub-folder id
    };
    // An empty field is a hint the caller does not have. In the last row neither "x" nor "X" fits
    // an entry, so the program decides: "tool-bin" equals the last part of "/usr/bin/tool-bin",
    // and the id "vendor-tool" has a hyphen for the slash.
    for (const Case &c : cases) {
        const auto entry = entries.match(QString::fromUtf8(c.hint), QString::fromUtf8(c.instance), QString::fromUtf8(c.cls),
                                         QString::fromUtf8(c.program));
        ASSERT_TRUE(entry.has_value()) << c.id;
        EXPECT_EQ(entry->id, QString::fromUtf8(c.id));
        EXPECT_EQ(entry->name, QString::fromUtf8(c.name));
    }
    // When no hint fits, the answer is empty rather than some nearest entry.
    EXPECT_FALSE(entries.match({}, QStringLiteral("unknown"), QStringLiteral("Unknown"), QStringLiteral("nope")).has_value());

    // A newly installed application is found without a restart. (The folder's time is
    // moved on explicitly: file systems stamp with a coarse clock.)
    writeEntry(user, QStringLiteral("org.example.New.desktop"), "[Desktop Entry]\nName=New\nStartupWMClass=NewApp\n");
    // The access and modification times are both set ten seconds ahead, so the folder's time
    // differs from the one it had when the earlier matches ran.
    const timeval later[2] = {{time(nullptr) + 10, 0}, {time(nullptr) + 10, 0}};
    ASSERT_EQ(::utimes(QFile::encodeName(user).constData(), later), 0);
    // The same object is asked again, so it has to notice the changed folder by itself.
    const auto added = entries.match({}, QStringLiteral("newapp"), QStringLiteral("NewApp"), {});
    ASSERT_TRUE(added.has_value());
    EXPECT_EQ(added->id, QStringLiteral("org.example.New"));
}
