/*
 * Drives the privacy page as a user does: it lists the ignored applications, removes one, adds one
 * through the chooser or by id, and reads the note on where the history is kept. The tests act on
 * the page's widgets and then compare three things that must agree: the stored preference, with
 * one id per line, the sorted model, and what is visible. Names and icons come from desktop
 * entries that are read in the background, so a test waits for that reading before it looks at
 * rows.
 */
#include "settingswindow/PrivacySettingsPage.h"

#include "PlatformTestSupport.h"
#include "TestEnvironment.h"
#include "appchooser/ApplicationChooserDialog.h"
#include "appchooser/ApplicationRowDelegate.h"
#include "appchooser/IgnoredApplicationsModel.h"
#include "appchooser/InstalledApplications.h"
#include "platform/freedesktop/DesktopEntries.h"
#include "settings/Localization.h"
#include "store/AppPreferences.h"
#include "views/PreferenceNote.h"
#include "views/RoundedListBox.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Writes its own four desktop entries, so the results do not depend on what the machine has
// installed. Of the three ignored ids two are installed and one is not; Key Safe is installed but
// not ignored, which leaves one application to add.
class PrivacySettingsPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        const QString applications = root.filePath(QStringLiteral("applications"));
        // The entry names its icon by absolute path, so no icon theme has to be present for it to
        // be found.
        const QString icon = root.filePath(QStringLiteral("zeta.png"));
        QImage picture(32, 32, QImage::Format_ARGB32);
        picture.fill(Qt::darkGreen);
        ASSERT_TRUE(picture.save(icon));
        // Names sort the other way round from their ids.
        writeTestFile(applications + QStringLiteral("/org.example.Zeta.desktop"),
                      "[Desktop Entry]\nType=Application\nName=Alpha Writer\nExec=zeta\nIcon=" + icon.toUtf8() + "\n");
        writeTestFile(applications + QStringLiteral("/beta.desktop"), "[Desktop Entry]\nType=Application\nName=Zed Tool\nExec=beta\n");
        writeTestFile(applications + QStringLiteral("/org.example.Keys.desktop"),
                      "[Desktop Entry]\nType=Application\nName=Key Safe\nExec=keys\n");
        // Installed like the others, but NoDisplay=true must keep it out of the chooser's list.
        writeTestFile(applications + QStringLiteral("/handler.desktop"),
                      "[Desktop Entry]\nType=Application\nName=URL Handler\nExec=handler %u\nNoDisplay=true\n");
        desktopEntries = std::make_unique<DesktopEntries>(QStringList{applications});
        installed = std::make_unique<InstalledApplications>(*desktopEntries);
        // Stored out of order on purpose of the checks: the model must show beta first, although
        // org.example.Zeta comes first here.
        preferences.setIgnoredApps(QStringLiteral("org.example.Zeta\nbeta\nunknown.app"));
    }
    // Runs even when an ASSERT has ended a test early, so a test that stops while English is
    // installed does not pass it on to the next one.
    void TearDown() override { Localization::install(Localization::sourceLanguage); }

    // The page uses the fixture's preferences and applications, so the caller must let go of it
    // before the fixture is torn down; a local variable in the test does that.
    std::unique_ptr<PrivacySettingsPage> openPage()
    {
        auto page = std::make_unique<PrivacySettingsPage>(preferences, *installed);
        page->resize(596, 900);
        page->show();
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns the page.
        EXPECT_TRUE(waitUntil([this] { return installed->isLoaded(); }));
        QCoreApplication::processEvents();
        return page;
    }

    // The point is in the coordinates of the list's viewport, so clicks must be sent to the
    // viewport and not to the list itself.
    QPoint rowCentre(PrivacySettingsPage &page, int row) const
    {
        return page.list()->visualRect(page.model()->index(row)).center();
    }

    // The order of these members matters: the preferences are built on the defaults, and the
    // installed applications refer to the desktop entries, so each is declared after what it uses
    // and destroyed before it.
    QTemporaryDir root;
    UserDefaults defaults;
    AppPreferences preferences{defaults};
    std::unique_ptr<DesktopEntries> desktopEntries;
    std::unique_ptr<InstalledApplications> installed;
};

TEST_F(PrivacySettingsPageTest, TheListIsSortedByIdAndShowsInstalledNamesAndIcons)
{
    auto page = openPage();
    IgnoredApplicationsModel *model = page->model();
    EXPECT_EQ(model->ids(), (QStringList{"beta", "org.example.Zeta", "unknown.app"}));
    const struct {
        int row;
        const char *name;
        bool icon;
    } rows[] = {
        {0, "Zed Tool", false},       // installed, no icon: the placeholder
        {1, "Alpha Writer", true},    // installed with its icon
        {2, "unknown.app", false},    // not installed: the id and the placeholder
    };
    for (const auto &r : rows) {
        const QModelIndex index = model->index(r.row);
        EXPECT_EQ(index.data().toString(), QString::fromUtf8(r.name)) << r.row;
        // The model gives a null icon where there is none to show; the placeholder is not part of
        // its data.
        EXPECT_EQ(!index.data(Qt::DecorationRole).value<QIcon>().isNull(), r.icon) << r.row;
    }
    // Every row is shown at once, 58 high, inside the page's own scrolling.
    EXPECT_EQ(page->list()->height(), 3 * 58);

    // The divider lies under every row but the last.
    const QImage picture = page->listBox()->grab().toImage();
    // The list lies somewhere inside the box, so its corner is mapped into the box's picture
    // before pixels are looked up.
    const QPoint origin = page->list()->mapTo(page->listBox(), QPoint());
    for (int row = 0; row < 3; ++row) {
        // The last pixel line of a row 58 high: 57 for row 0, 115 for row 1, 173 for row 2.
        // Comparing two points on the same line shows whether a divider is there without knowing
        // its colour.
        const int y = origin.y() + 58 * row + 57;
        // Under the text the line; left of it, under the icon, none.
        EXPECT_EQ(picture.pixelColor(origin.x() + 120, y) != picture.pixelColor(origin.x() + 30, y), row < 2) << row;
    }
}

TEST_F(PrivacySettingsPageTest, SelectingAndRemovingAnEntry)
{
    auto page = openPage();
    EXPECT_FALSE(page->removeButton()->isEnabled());

    QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {}, rowCentre(*page, 2));
    EXPECT_EQ(page->model()->selectedID(), QStringLiteral("unknown.app"));
    EXPECT_TRUE(page->model()->index(2).data(ApplicationRowDelegate::SelectedRole).toBool());
    EXPECT_TRUE(page->removeButton()->isEnabled());
    QTest::mouseClick(page->list()->viewport(), Qt::LeftButton, {}, rowCentre(*page, 0));
    EXPECT_EQ(page->model()->selectedID(), QStringLiteral("beta"));
    EXPECT_FALSE(page->model()->index(2).data(ApplicationRowDelegate::SelectedRole).toBool());

    page->addIgnored(QStringLiteral("bad\nid")); // leaves a message the removal keeps
    page->removeButton()->click();
    // The removal takes beta out of the stored text and leaves the other ids in place.
    EXPECT_EQ(preferences.ignoredApps(), QStringLiteral("org.example.Zeta\nunknown.app"));
    EXPECT_TRUE(page->model()->selectedID().isEmpty());
    EXPECT_FALSE(page->removeButton()->isEnabled());
    EXPECT_EQ(page->list()->height(), 2 * 58);
    EXPECT_TRUE(page->errorLine()->isVisible());

    // With nothing ignored the list box goes; the button bar and the note stay.
    page->model()->setSelectedID(QStringLiteral("org.example.Zeta"));
    // The button acts on the model's selection, so setting that is enough and no row has to be
    // clicked. Each removal clears the selection, which is why it is set again before the next.
    page->removeButton()->click();
    page->model()->setSelectedID(QStringLiteral("unknown.app"));
    page->removeButton()->click();
    EXPECT_TRUE(preferences.ignoredBundleIDs().isEmpty());
    EXPECT_FALSE(page->listBox()->isVisible());
    EXPECT_TRUE(page->addButton()->isVisible());
    EXPECT_FALSE(page->removeButton()->isEnabled());
}

TEST_F(PrivacySettingsPageTest, AddingAnInstalledApplicationThroughTheChooser)
{
    auto page = openPage();
    // An id of blanks alone counts as empty. The message it leaves must be gone after the
    // successful addition below.
    page->addIgnored(QStringLiteral("  ")); // a failed addition first
    EXPECT_EQ(page->errorLine()->text(), QStringLiteral("无法读取此应用的标识符。"));

    page->addButton()->click();
    ApplicationChooserDialog *chooser = page->chooser();
    ASSERT_NE(chooser, nullptr);
    // The chooser's rows need the installed applications, so being visible is not enough to start
    // reading them.
    ASSERT_TRUE(waitUntil([&] { return chooser->isVisible() && installed->isLoaded(); }));
    QCoreApplication::processEvents();
    // Listed by name; entries that ask not to be listed are left out; ignored ones say so.
    QStringList listed;
    QStringList marks;
    for (int row = 0; row < chooser->list()->model()->rowCount(); ++row) {
        const QModelIndex index = chooser->list()->model()->index(row, 0);
        listed << index.data().toString();
        marks << index.data(ApplicationRowDelegate::MarkRole).toString();
    }
    // Sorted by name, unlike the page, which sorts by id: Alpha Writer is org.example.Zeta and Zed
    // Tool is beta. Those two are the ignored ones, so the marks stand first and last.
    EXPECT_EQ(listed, (QStringList{"Alpha Writer", "Key Safe", "Zed Tool"}));
    EXPECT_EQ(marks, (QStringList{"已忽略", "", "已忽略"}));
    EXPECT_FALSE(chooser->addButton()->isEnabled());

    // The search matches names and ids; the first match is taken at once.
    QTest::keyClicks(chooser->searchField(), QStringLiteral("example.keys"));
    // Only the id org.example.Keys contains the typed text, and only if case is ignored; the name
    // Key Safe does not match it.
    EXPECT_EQ(chooser->list()->model()->rowCount(), 1);
    EXPECT_EQ(chooser->chosenID(), QStringLiteral("org.example.Keys"));
    chooser->addButton()->click();
    // An addition writes the whole list back sorted: beta now stands before org.example.Zeta, and
    // the new id between them.
    EXPECT_EQ(preferences.ignoredApps(), QStringLiteral("beta\norg.example.Keys\norg.example.Zeta\nunknown.app"));
    EXPECT_FALSE(page->errorLine()->isVisible());
    EXPECT_EQ(page->model()->index(1).data().toString(), QStringLiteral("Key Safe"));

    // One already in the list: nothing changes, and no message.
    page->addIgnored(QStringLiteral("beta"));
    EXPECT_EQ(page->model()->ids().size(), 4);

    // A selection survives a fresh reading of the installed applications.
    page->addButton()->click();
    // The chooser is asked for anew at each poll and tested for null, since it may not be there
    // yet.
    ASSERT_TRUE(waitUntil([&] { return page->chooser() && page->chooser()->isVisible(); }));
    ApplicationChooserDialog *again = page->chooser();
    // Row 2 is Zed Tool, whose id is beta. It is ignored already and can still be chosen.
    again->list()->setCurrentIndex(again->list()->model()->index(2, 0));
    ASSERT_EQ(again->chosenID(), QStringLiteral("beta"));
    // The spy is connected before the refresh. Its wait() succeeds only on a signal that arrives
    // during the wait, so this also relies on refresh() reporting its result later, from the event
    // loop.
    QSignalSpy read(installed.get(), &InstalledApplications::changed);
    installed->refresh();
    ASSERT_TRUE(read.wait(5000));
    EXPECT_EQ(again->chosenID(), QStringLiteral("beta"));
    EXPECT_TRUE(again->addButton()->isEnabled());
    again->reject();

    // A cancelled chooser adds nothing.
    page->addButton()->click();
    ASSERT_TRUE(waitUntil([&] { return page->chooser() && page->chooser()->isVisible(); }));
    page->chooser()->reject();
    EXPECT_EQ(page->model()->ids().size(), 4);
}

TEST_F(PrivacySettingsPageTest, IdsThatCannotBeStoredAsOneLineAreRefused)
{
    auto page = openPage();
    // The preference keeps one id per line, so an id with a line break would come back as two
    // entries. Blank ids, the paragraph separator U+2029 and control characters such as U+0007 are
    // refused in the same way, each with the message and with the list still at its 3 ids.
    for (const QString &id : {QStringLiteral(""), QStringLiteral(" \t "), QStringLiteral("two\nlines"),
                              QStringLiteral("para\u2029graph"), QStringLiteral("bell\u0007")}) {
        page->addIgnored(id);
        EXPECT_EQ(page->errorLine()->text(), QStringLiteral("无法读取此应用的标识符。")) << id.toStdString();
        EXPECT_EQ(page->model()->ids().size(), 3) << id.toStdString();
    }
    // A valid id goes in and takes the message of the last refusal away.
    page->addIgnored(QStringLiteral("org.example.Keys"));
    EXPECT_FALSE(page->errorLine()->isVisible());
}

TEST_F(PrivacySettingsPageTest, TheStorageNoteSaysWhereTheHistoryIsAndWhetherItIsSynced)
{
    const QString home = QDir::homePath();
    // The text depends on three inputs alone, the path of the history file, the switch and the
    // sync folder, so it is checked without a page. Sync that is on with an empty folder has a
    // wording of its own. Paths under the home folder are shortened to start with ~.
    const struct {
        bool syncOn;
        QString folder;
        QString text;
    } cases[] = {
        {false, QString(), QStringLiteral("历史记录以 JSON 文件保存在这台电脑上（~/.local/share/Vastel/history.json），只有当前用户可以读写，"
                                          "但没有加密。同步关闭时，历史只保存在这台电脑上。")},
        {true, QString(), QStringLiteral("历史记录以 JSON 文件保存在这台电脑上（~/.local/share/Vastel/history.json），只有当前用户可以读写，"
                                         "但没有加密。同步已开启，但还没有选择同步文件夹。")},
        {true, home + QStringLiteral("/Nextcloud"),
         QStringLiteral("历史记录以 JSON 文件保存在这台电脑上（~/.local/share/Vastel/history.json），只有当前用户可以读写，"
                        "但没有加密。同步已开启：同一份历史也保存在同步文件夹 ~/Nextcloud 里的 Vastel/history.json，"
                        "并由同步工具传到你的其他电脑。")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(PrivacySettingsPage::storageText(home + QStringLiteral("/.local/share/Vastel/history.json"), c.syncOn,
                                                   c.folder),
                  c.text);
    }

    // In English the two sentences stay two.
    Localization::install(QStringLiteral("en"));
    const QString english = PrivacySettingsPage::storageText(home + QStringLiteral("/.local/share/Vastel/history.json"), false, {});
    // Back to the source language before the page is opened, because the checks on its note look
    // for the source texts.
    Localization::install(Localization::sourceLanguage);
    EXPECT_EQ(english, QStringLiteral("The history is kept in a JSON file on this computer (~/.local/share/Vastel/history.json) that "
                                      "only your user account can read and write; it is not encrypted. With sync off, the "
                                      "history stays on this computer only."));

    // The page names the real data folder and follows the sync switch.
    auto page = openPage();
    // The tests' data folder may or may not lie under the home folder, so the expected path is
    // shortened only if it does.
    const QString dataFolder = TestEnvironment::dataHome() + QStringLiteral("/Vastel/history.json");
    EXPECT_TRUE(page->storageNote()->text().contains(dataFolder.startsWith(home) ? u'~' + dataFolder.mid(home.size())
                                                                                 : dataFolder))
        << page->storageNote()->text().toStdString();
    EXPECT_TRUE(page->storageNote()->text().contains(QStringLiteral("同步关闭时")));
    // The open page must take up both changes by itself. /srv/shared is expected in full because
    // it is not under the home folder.
    preferences.setSyncFolder(QStringLiteral("/srv/shared"));
    preferences.setICloudSync(true);
    EXPECT_TRUE(page->storageNote()->text().contains(QStringLiteral("同步文件夹 /srv/shared 里")));
}

} // namespace
