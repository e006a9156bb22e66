// The MCP part of the AI page on the real server (loopback) and agent connections,
// the tools' files in the test's home folder.
#include "LoopbackTestClient.h"
#include "SettingsTestSupport.h"
#include "TestEnvironment.h"
#include "TimeZoneTestSupport.h"

#include "aisettings/AISettingsPage.h"
#include "aisettings/MCPPortDialog.h"
#include "aisettings/MCPSettingsSection.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Puts the MCP section alone, without the rest of the AI page, on the stores, server and agent
// connections of SettingsFixture. Tests set preferences, call open() and then drive the widgets.
// The section is destroyed before the inherited objects it was given.
struct SectionFixture : SettingsFixture {
    // Found anew for each fixture, so that the tests do not depend on a fixed port being free.
    // Member initialisers run before the constructor's body, which stores this number.
    int port = LoopbackTest::freePort();
    std::unique_ptr<MCPSettingsSection> section;

    SectionFixture()
    {
        // The home folder outlives a fixture, and one test leaves a broken mcp.json in it; without
        // this the next connection to Cursor would meet that file.
        QDir(TestEnvironment::home() + QStringLiteral("/.cursor")).removeRecursively();
        // Stored before a test switches the server on, so it starts on the free port and not on
        // the default one.
        preferences.setMcpPort(port);
    }
    // On a second call the new section is built before the old one is destroyed. A test that needs
    // the old one gone first resets section itself.
    MCPSettingsSection &open()
    {
        section = std::make_unique<MCPSettingsSection>(preferences, mcp, agents, clipboard);
        section->resize(560, 400);
        section->show();
        return *section;
    }
    // Chooses a tool in the connect menu.
    void choose(const QString &entry)
    {
        // Entries are found by their shown text. A text that matches none triggers nothing, and
        // the test then fails at its next check or wait.
        for (QAction *action : section->connectMenu()->actions()) {
            if (action->text() == entry)
                action->trigger();
        }
    }
    // Empty while the line is hidden, whatever text it still holds, so waiting for a result means
    // waiting for a visible one.
    QString result() const { return section->resultLine()->isVisible() ? section->resultLine()->text() : QString(); }
    QStringList listedKinds() const
    {
        QStringList kinds;
        // The kind is what follows the first dot of the button's object name: "x.cursor" gives
        // "cursor". Renaming the buttons breaks this.
        for (QPushButton *button : section->disconnectButtons())
            kinds << button->objectName().section(u'.', 1);
        return kinds;
    }
};

TEST(MCPSettingsSectionTest, TheSwitchStartsTheServerAtTheShownAddressWhichTheCopyButtonCopies)
{
    SectionFixture f;
    MCPSettingsSection &section = f.open();
    EXPECT_FALSE(section.enableSwitch()->isChecked());
    EXPECT_FALSE(section.statusLine()->isVisible());
    // With the server off there is no address for a tool to use, so connecting is not offered.
    EXPECT_FALSE(section.connectButton()->isEnabled());
    EXPECT_TRUE(section.noClientsLine()->isVisible());

    QTest::mouseClick(section.enableSwitch(), Qt::LeftButton);
    EXPECT_TRUE(f.preferences.mcpEnabled());
    EXPECT_TRUE(section.statusLine()->isVisible());
    EXPECT_TRUE(section.connectButton()->isEnabled());
    // The switch and the status line follow the click at once, but the server reports that it is
    // running later, through the event loop.
    ASSERT_TRUE(waitUntil([&] { return section.shownStatus() == MCPSettingsSection::Status::running; }));
    const QString address = QStringLiteral("http://127.0.0.1:%1/mcp").arg(f.port);
    EXPECT_EQ(section.address()->text(), address);
    // A real connection, so that the address shown is proved to be one that answers.
    LoopbackTest::Client probe(f.port);
    EXPECT_TRUE(probe.connected());

    QTest::mouseClick(section.copyButton(), Qt::LeftButton);
    EXPECT_EQ(f.pasteboard.content().text, address);
    // The copy carries a type of the app's own beside the text; writing the plain address alone
    // would fail here.
    EXPECT_TRUE(f.pasteboard.content().otherTypes.contains(QStringLiteral("app.vastel.internal")));
    EXPECT_EQ(section.copyButton()->toolTip(), QStringLiteral("复制地址"));

    QTest::mouseClick(section.enableSwitch(), Qt::LeftButton);
    EXPECT_FALSE(f.preferences.mcpEnabled());
    EXPECT_FALSE(section.statusLine()->isVisible());
}

TEST(MCPSettingsSectionTest, APortThatIsTakenShowsRedWithTheReason)
{
    SectionFixture f;
    QTcpServer holder;
    // The port is taken before the server is enabled, and holder keeps it until the test ends.
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, quint16(f.port)));
    f.preferences.setMcpEnabled(true);
    MCPSettingsSection &section = f.open();
    ASSERT_TRUE(waitUntil([&] { return section.shownStatus() == MCPSettingsSection::Status::failed; }));
    EXPECT_TRUE(section.serverError()->isVisible());
    // The comparison stops at the colon, so the wording of the reason that follows is left open.
    EXPECT_TRUE(section.serverError()->text().startsWith(QStringLiteral("无法监听端口 %1：").arg(f.port)))
        << section.serverError()->text().toStdString();
}

TEST(MCPSettingsSectionTest, ThePortDialogTakesExactly1024To65535AndRefusesAnythingElseInPlace)
{
    SectionFixture f;
    f.preferences.setMcpEnabled(true);
    MCPSettingsSection &section = f.open();
    ASSERT_TRUE(waitUntil([&] { return f.mcp.running(); }));
    const int before = f.port;
    const int other = LoopbackTest::freePort();
    // The cases stand on both sides of each limit: 1023 and 65536 are refused, 1024 and 65535
    // taken. Spaces and full-width digits are refused and not tidied up, a leading plus is
    // accepted, and the number of twenty digits is beyond 64 bits, whose signed limit has
    // nineteen. The last case goes back to the first port, on which the checks after the loop
    // rely.
    const struct Case {
        QString typed;
        std::optional<qint64> stored; // none: refused
    } cases[] = {
        {QStringLiteral("1023"), std::nullopt},       {QStringLiteral("65536"), std::nullopt},
        {QStringLiteral("-1"), std::nullopt},         {QStringLiteral("abc"), std::nullopt},
        {QString(), std::nullopt},                    {QStringLiteral(" 8080"), std::nullopt},
        {QStringLiteral("8080 "), std::nullopt},      {QStringLiteral("８０８０"), std::nullopt},
        {QStringLiteral("99999999999999999999"), std::nullopt},
        {QStringLiteral("+%1").arg(other), other},   {QStringLiteral("1024"), 1024},
        {QStringLiteral("65535"), 65535},             {QString::number(before), before},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Read anew in each round, since an accepted case changes the port that the next refusal
        // must leave alone.
        const qint64 current = f.preferences.mcpPort();
        QTest::mouseClick(section.changePortButton(), Qt::LeftButton);
        MCPPortDialog *dialog = section.portDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->field()->text(), QString::number(current));
        dialog->field()->setText(c.typed);
        QTest::mouseClick(dialog->changeButton(), Qt::LeftButton);
        if (c.stored) {
            EXPECT_EQ(f.preferences.mcpPort(), *c.stored);
            // The dialog goes through the event loop. The next round must not find it still there,
            // and the pointer is not used after this.
            ASSERT_TRUE(waitUntil([&] { return section.portDialog() == nullptr; }));
        } else {
            // Still open, saying why; the endpoint keeps its port and goes on listening.
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_TRUE(dialog->problem()->isVisible());
            EXPECT_EQ(dialog->problem()->text(), QStringLiteral("端口须为 1024 到 65535 之间的整数。"));
            EXPECT_EQ(f.preferences.mcpPort(), current);
            // Time for a stop or a restart to show, had the refused number reached the server
            // after all.
            runEventLoopFor(20);
            EXPECT_TRUE(f.mcp.running());
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
            ASSERT_TRUE(waitUntil([&] { return section.portDialog() == nullptr; }));
            EXPECT_EQ(f.preferences.mcpPort(), current);
        }
    }
    // Back at the first port: the shown address follows and the endpoint answers there.
    ASSERT_TRUE(waitUntil([&] { return f.mcp.running(); }));
    EXPECT_EQ(section.address()->text(), QStringLiteral("http://127.0.0.1:%1/mcp").arg(before));
    // parse() reads the number and leaves the range to others: -1 comes back as -1, although the
    // dialog refuses it in the cases above.
    EXPECT_EQ(MCPPortDialog::parse(QStringLiteral("+8080")), 8080);
    EXPECT_EQ(MCPPortDialog::parse(QStringLiteral("-1")), -1);
}

// A port another program holds is refused in the dialog, in our words: the endpoint
// stays where it answers and the stored port is kept. A free port then moves it, the old
// one closing only once the new one listens.
TEST(MCPSettingsSectionTest, APortAnotherProgramHoldsIsRefusedInPlaceAndTheEndpointKeepsAnswering)
{
    SectionFixture f;
    f.preferences.setMcpEnabled(true);
    MCPSettingsSection &section = f.open();
    ASSERT_TRUE(waitUntil([&] { return f.mcp.running(); }));
    // Asked for while the server listens on f.port and occupied right away, so the held port, the
    // old one and the free one picked later are three different ports.
    const int held = LoopbackTest::freePort();
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, quint16(held)));

    QTest::mouseClick(section.changePortButton(), Qt::LeftButton);
    MCPPortDialog *dialog = section.portDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntil([&] { return dialog->isVisible(); }));
    // Measured once the dialog is visible and before the refusal, to compare with its size
    // afterwards.
    const QRect size = dialog->rect();
    dialog->field()->setText(QString::number(held));
    QTest::mouseClick(dialog->changeButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog->isVisible());
    // Two lines: why the port was refused, then the port that stays in force.
    EXPECT_EQ(dialog->problem()->text(),
              QStringLiteral("无法监听端口 %1：这个端口已被其他程序占用\n端口未更改，仍为 %2。").arg(held).arg(f.port));
    EXPECT_EQ(dialog->rect(), size) << "the room for the refusal was kept";
    // The refused number is selected, so typing replaces it without deleting it first.
    EXPECT_EQ(dialog->field()->selectedText(), QString::number(held));
    EXPECT_EQ(f.preferences.mcpPort(), f.port);
    runEventLoopFor(50);
    EXPECT_TRUE(f.mcp.running());
    // The refusal belongs to the dialog; the server, which never left its port, must not report an
    // error of its own.
    EXPECT_FALSE(f.mcp.error().has_value());
    LoopbackTest::Client still(f.port);
    EXPECT_TRUE(still.connected());
    EXPECT_EQ(section.address()->text(), QStringLiteral("http://127.0.0.1:%1/mcp").arg(f.port));

    // A free one: stored, and the endpoint answers there and no longer on the old one.
    const int free = LoopbackTest::freePort();
    // Typed into the dialog that has just refused a port, so a refusal must not keep it from
    // accepting the next number.
    dialog->field()->setText(QString::number(free));
    QTest::mouseClick(dialog->changeButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return section.portDialog() == nullptr; }));
    EXPECT_EQ(f.preferences.mcpPort(), free);
    runEventLoopFor(50);
    EXPECT_TRUE(f.mcp.running());
    EXPECT_TRUE(LoopbackTest::Client(free).connected());
    // The move has to let go of the old port as well as open the new one.
    EXPECT_FALSE(LoopbackTest::Client(f.port).connected());

    // Switched off, a held port is only tried, and refused the same way.
    f.preferences.setMcpEnabled(false);
    // changePort() returns the reason for a refusal, or std::nullopt once the port is stored. The
    // reason comes without the line about the unchanged port, which appears in the dialog alone.
    EXPECT_EQ(f.mcp.changePort(held), QStringLiteral("无法监听端口 %1：这个端口已被其他程序占用").arg(held));
    EXPECT_EQ(f.preferences.mcpPort(), free);
    // The server left this port earlier in the test, so it is free to be taken again.
    EXPECT_EQ(f.mcp.changePort(f.port), std::nullopt);
    EXPECT_EQ(f.preferences.mcpPort(), f.port);
    // Trying a port must not leave the server running or the port open while MCP is switched off.
    runEventLoopFor(50);
    EXPECT_FALSE(f.mcp.running());
    EXPECT_FALSE(LoopbackTest::Client(f.port).connected());
}

// The dialog has one size: a refusal that shows or goes leaves the buttons where they
// are. The first key after a refusal hid its line, the dialog shrank and "更改" and
// "取消" moved up from under the pointer.
TEST(MCPSettingsSectionTest, ThePortDialogKeepsItsButtonsInPlaceWhileARefusalComesAndGoes)
{
    SectionFixture f;
    MCPSettingsSection &section = f.open();
    QTest::mouseClick(section.changePortButton(), Qt::LeftButton);
    MCPPortDialog *dialog = section.portDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntil([&] { return dialog->isVisible(); }));
    // The dialog's own rectangle shows a change of size, the geometries of the buttons and the
    // field show a shift inside it. Compared as one list, a change in any of the four fails the
    // test.
    const auto place = [dialog] {
        return QList<QRect>{dialog->rect(), dialog->changeButton()->geometry(), dialog->cancelButton()->geometry(),
                            dialog->field()->geometry()};
    };
    const QList<QRect> before = place();

    dialog->field()->selectAll();
    // 80 is below the lower limit of 1024, so this number is refused wherever the test runs.
    QTest::keyClicks(dialog->field(), QStringLiteral("80"));
    QTest::mouseClick(dialog->changeButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_TRUE(dialog->problem()->isVisible());
    const QList<QRect> refused = place();
    EXPECT_EQ(refused, before);
    // The whole message fits the room kept for it.
    EXPECT_GE(dialog->problem()->height(), dialog->problem()->heightForWidth(dialog->problem()->width()));

    // A single key takes the refusal away, and the room it stood in must stay.
    QTest::keyClick(dialog->field(), Qt::Key_8);
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialog->problem()->isVisible());
    EXPECT_EQ(place(), refused);
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return section.portDialog() == nullptr; }));
}

TEST(MCPSettingsSectionTest, ConnectingListsTheToolOnceAndAFailureIsShownWithTheClientKept)
{
    SectionFixture f;
    f.preferences.setMcpEnabled(true);
    MCPSettingsSection &section = f.open();
    QStringList entries;
    for (QAction *action : section.connectMenu()->actions())
        entries << action->text();
    // Order and wording both count, since choose() finds its entry by this text.
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Claude Code"), QStringLiteral("Claude Desktop"), QStringLiteral("Codex"),
                                    QStringLiteral("Cursor"), QStringLiteral("WorkBuddy"), QStringLiteral("其他工具（复制配置）")}));

    // The second round connects a tool that is already listed; it must still be listed once and
    // not twice.
    for (int round = 0; round < 2; ++round) {
        f.choose(QStringLiteral("Cursor"));
        EXPECT_FALSE(section.connectButton()->isEnabled());
        // This wait relies on an earlier result being out of sight once a new connection starts,
        // or the second round would end on the text of the first.
        ASSERT_TRUE(waitUntil([&] { return !f.result().isEmpty(); }, 20000));
        EXPECT_EQ(f.result(), QStringLiteral("已写入 Cursor 配置，重启 Cursor 后生效。"));
        EXPECT_FALSE(section.resultLine()->palette().color(QPalette::WindowText) == QColor(0xFF, 0x95, 0x00));
        EXPECT_TRUE(section.connectButton()->isEnabled());
        EXPECT_EQ(f.listedKinds(), QStringList{QStringLiteral("cursor")});
    }
    const QString cursor = TestEnvironment::home() + QStringLiteral("/.cursor/mcp.json");
    // An array that is never closed is not valid JSON, so the connection has to fail at reading
    // the file.
    writeTestFile(cursor, "[1,");
    // The id tells an entry that was kept from one that was removed and made again with the same
    // name.
    const QUuid kept = f.preferences.mcpClients().first().id;
    f.choose(QStringLiteral("Cursor"));
    ASSERT_TRUE(waitUntil([&] { return !f.result().isEmpty(); }, 20000));
    EXPECT_EQ(f.result(), QStringLiteral("mcp.json 不是有效的 JSON，未做修改"));
    EXPECT_EQ(f.preferences.mcpClients().first().id, kept);

    // "断开" forgets it at once, and says nothing.
    const QString before = f.result();
    QTest::mouseClick(section.disconnectButtons().first(), Qt::LeftButton);
    EXPECT_TRUE(f.preferences.mcpClients().isEmpty());
    // The client leaves the preferences at once, while the section may take a turn of the event
    // loop to show it.
    EXPECT_TRUE(waitUntil([&] { return section.noClientsLine()->isVisible(); }));
    EXPECT_EQ(f.result(), before);
}

TEST(MCPSettingsSectionTest, AConnectionThatEndsAfterItsPageClosedIsRecordedAndTouchesNoWidget)
{
    SectionFixture f;
    f.preferences.setMcpEnabled(true);
    const QString home = TestEnvironment::home();
    // The script below ends only when this file exists, which lets the test decide when the
    // connection finishes. One left from an earlier run would let it finish too soon, so it is
    // removed first.
    const QString gate = home + QStringLiteral("/gate");
    QFile::remove(gate);
    const QString bin = home + QStringLiteral("/slow-bin");
    writeTestProgram(bin + QStringLiteral("/claude"),
                     ("#!/bin/sh\nwhile [ ! -e '" + gate + "' ]; do sleep 0.02; done\nexit 0\n").toUtf8());
    const QByteArray path = qgetenv("PATH");
    // The test's folder comes first, so that "claude" is found there; the system folders stay for
    // sh and sleep. The old value is put back once the connection has ended.
    qputenv("PATH", QFile::encodeName(bin) + ":/usr/bin:/bin");

    f.open();
    f.choose(QStringLiteral("Claude Code"));
    EXPECT_TRUE(f.agents.connecting());
    // The page goes (a switch to another page) while the tool is still being set up.
    f.section.reset();
    // A page made meanwhile knows a connection is under way, but it did not start it.
    MCPSettingsSection &again = f.open();
    EXPECT_FALSE(again.connectButton()->isEnabled());
    // Opens the gate: the script leaves its loop and exits with 0, which counts as success.
    writeTestFile(gate, {});
    ASSERT_TRUE(waitUntil([&] { return !f.agents.connecting(); }, 20000));
    qputenv("PATH", path);
    // The client was recorded with the section that asked for it gone. The new section lists it
    // and frees its button, but shows no result, since it did not start this connection.
    ASSERT_EQ(f.preferences.mcpClients().size(), 1);
    EXPECT_EQ(f.preferences.mcpClients().first().kind, QStringLiteral("claudeCode"));
    EXPECT_EQ(f.result(), QString());
    EXPECT_TRUE(again.connectButton()->isEnabled());
    EXPECT_EQ(f.listedKinds(), QStringList{QStringLiteral("claudeCode")});
}

TEST(MCPSettingsSectionTest, TheAIPageHoldsTheSectionBelowALine)
{
    SettingsFixture f;
    // Made without show(): the parent of the section can be checked on a page that was never
    // visible.
    AISettingsPage page(f.preferences, f.secrets, f.mcp, f.agents, f.clipboard);
    ASSERT_NE(page.mcp(), nullptr);
    EXPECT_EQ(page.mcp()->parentWidget(), &page);
}

// A client's connection time follows the computer's time zone changed while the page is
// shown, its disconnect button staying where it is.
TEST(MCPSettingsSectionTest, ConnectionTimesFollowATimeZoneChangedWhileShown)
{
    // Declared before the fixture, so the zone is in force when the section first writes its
    // times, and the object outlives the section.
    TimeZoneSwitch zone("UTC");
    SectionFixture f;
    // A fixed moment with a known text in both zones: 22:13 in UTC is 06:13 on the next day in
    // Shanghai, eight hours ahead.
    f.preferences.setMcpClients({MCPClient::make(QStringLiteral("cursor"), QStringLiteral("Cursor"), QStringLiteral("t1"),
                                                 QDateTime(QDate(2023, 11, 14), QTime(22, 13), Qt::UTC))});
    MCPSettingsSection &section = f.open();
    // The same label is read again after the change, so its text must be renewed in place; a label
    // made anew would leave this pointer dangling.
    auto *date = section.findChild<QLabel *>(QStringLiteral("mcpClientDate"));
    ASSERT_NE(date, nullptr);
    ASSERT_TRUE(date->text().contains(QStringLiteral("22:13"))) << date->text().toStdString();
    // Remembered to show that the row was not rebuilt, which would take the button from under a
    // user about to press it.
    QPushButton *disconnect = section.disconnectButtons().value(0);
    // Has the section look at its times at short intervals, so that the new zone shows within the
    // three seconds waited below.
    lookAtShownTimesEvery(section, 30);

    zone.set("Asia/Shanghai");
    EXPECT_TRUE(waitUntil([&] { return date->text().contains(QStringLiteral("06:13")); }, 3000)) << date->text().toStdString();
    EXPECT_EQ(section.disconnectButtons().value(0), disconnect);
}

} // namespace
