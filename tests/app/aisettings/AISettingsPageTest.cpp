// The AI page on a real clip store, preferences, MCP server and agent connections, an
// in-memory secret store and the scripted chat service of fake_chat_server.py.
#include "AITestSupport.h"
#include "LoopbackTestClient.h"
#include "SettingsTestSupport.h"

#include "aiactions/AICredentials.h"
#include "aisettings/AISettingsPage.h"
#include "aisettings/MCPPortDialog.h"
#include "aisettings/MCPSettingsSection.h"
#include "aisettings/PromptEditorView.h"
#include "aisettings/PromptTemplateListModel.h"
#include "aisettings/PromptTemplateRowDelegate.h"
#include "aisettings/PromptTemplatesSection.h"
#include "settings/Localization.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using aitest::chat;
using aitest::hang;
using aitest::status;

// Taken from AICredentials and not written out, so that a key seeded by a test lies where the page
// looks for it and storedKey() reads the entry the page wrote.
const QString service = AICredentials::service;
const QString account = AICredentials::account;

// Puts one page on the stores inherited from SettingsFixture. A test seeds preferences and secrets
// first and calls open() after, since the page takes its first state from them. The page is a
// member of the derived struct, so it is destroyed before the inherited objects it was given.
struct PageFixture : SettingsFixture {
    // Null until open(); the helpers below dereference it unchecked, so they may not be called
    // before open() or after a reset().
    std::unique_ptr<AISettingsPage> page;

    // With waitForKey false the page is returned while its key may still be on the way, for tests
    // of that state or of a failing read. The outcome of the wait is not checked here: a key that
    // never arrives shows up in the expectations of the test. The reference holds until page is
    // reset or open() is called again.
    AISettingsPage &open(bool waitForKey = true)
    {
        page = std::make_unique<AISettingsPage>(preferences, secrets, mcp, agents, clipboard);
        // Sized before it is shown, so the checks of widths and gaps always work on the same room.
        page->resize(600, 1600);
        page->show();
        if (waitForKey)
            waitUntil([this] { return page->keyLoaded(); });
        return *page;
    }
    // isVisible() is also false while a parent is hidden, so the line counts as empty whenever the
    // page itself is not shown, whatever text it holds.
    QString result() const { return page->resultLine()->isVisible() ? page->resultLine()->text() : QString(); }
    // A line on which the property was never set gives an invalid QVariant, which toBool() reads
    // as false, that is, as no error.
    bool resultIsError() const { return page->resultLine()->property("isError").toBool(); }
    QString keyResult() const { return page->keyResultLine()->isVisible() ? page->keyResultLine()->text() : QString(); }
    bool keyResultIsError() const { return page->keyResultLine()->property("isError").toBool(); }
    // std::nullopt means there is no entry at all, which is what a deleted key must give; an empty
    // string would be a stored key.
    std::optional<QString> storedKey() const { return secrets.stored(service, account); }
};

class AISettingsPageTest : public ::testing::Test {
protected:
    // The installed language outlives a test, and most expectations here compare Chinese texts. It
    // is put back in TearDown() because that also runs when an ASSERT leaves the test early.
    void TearDown() override { Localization::install(Localization::sourceLanguage); }
};

// open(false) does not wait for the key, and nothing waits before the first checks, so they see
// the page with its read still pending.
TEST_F(AISettingsPageTest, TheStoredKeyIsReadIntoTheFieldAndNothingCanBeSavedOrTestedBeforeThat)
{
    PageFixture f;
    f.secrets.write(service, account, QStringLiteral("sk-stored"), nullptr, {});
    AISettingsPage &page = f.open(false);
    // Until the store has answered.
    EXPECT_FALSE(page.keyField()->isEnabled());
    EXPECT_FALSE(page.saveKeyButton()->isEnabled());
    EXPECT_FALSE(page.testButton()->isEnabled());
    // A read still under way is not a failed one, so the button for reading again stays away.
    EXPECT_FALSE(page.reloadKeyButton()->isVisible());
    ASSERT_TRUE(waitUntil([&] { return page.keyLoaded(); }));
    EXPECT_EQ(page.keyField()->text(), QStringLiteral("sk-stored"));
    EXPECT_EQ(page.keyField()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(page.keyField()->isEnabled() && page.saveKeyButton()->isEnabled() && page.testButton()->isEnabled());
    EXPECT_EQ(f.result(), QString());
    EXPECT_EQ(f.keyResult(), QString());
}

// Where the key's outcome stands: by the key's buttons, in the same screenful as the
// button pressed (it stood under the connection test, some 650 pixels further down).
static int gapUnderButton(const QWidget *widget, const QWidget *under, const QWidget *page)
{
    // mapTo() brings both widgets into the page's coordinates, so they need not share a parent.
    // The result is the space from the button's lower edge to the widget's top: a button at y 100
    // that is 30 high and a line at y 136 give 136 - 130 = 6. A negative result means the line
    // starts above that edge.
    return widget->mapTo(page, QPoint()).y() - (under->mapTo(page, QPoint()).y() + under->height());
}

TEST_F(AISettingsPageTest, SavingTheKeyStoresItTrimmedAnEmptyFieldDeletesItAndAFailedSaveKeepsTheOldOne)
{
    PageFixture f;
    f.secrets.write(service, account, QStringLiteral("sk-old"), nullptr, {});
    AISettingsPage &page = f.open();
    // The cases share one page and one store and build on each other, so their order matters: the
    // refused save expects the sk-new that the first case left, and the last case deletes that
    // same key. The stored member is what the store holds after the case, not what was sent to it.
    const struct Case {
        const char *typed;
        std::optional<SecretStore::Failure> failure;
        std::optional<QString> stored;
        QString message;
        bool isError;
    } cases[] = {
        {"  sk-new\n", std::nullopt, QStringLiteral("sk-new"), QStringLiteral("API Key 已保存到系统钥匙环。"), false},
        // A locked keyring: the key there was stays, and the page says so.
        {"sk-lost", SecretStore::Failure::denied, QStringLiteral("sk-new"),
         QStringLiteral("API Key 未能保存，原来的 Key 保持不变：密钥服务拒绝了访问：钥匙环已锁定或解锁被取消"), true},
        // An empty field deletes the key, and says that, not that it was saved.
        {"   ", std::nullopt, std::nullopt, QStringLiteral("已删除保存的 API Key。"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // Armed just before the click, so that the save is the operation that meets the failure.
        if (c.failure)
            f.secrets.failNext(*c.failure);
        page.keyField()->setText(QString::fromUtf8(c.typed));
        QTest::mouseClick(page.saveKeyButton(), Qt::LeftButton);
        // The button waits for the store's answer.
        EXPECT_FALSE(page.saveKeyButton()->isEnabled());
        // The message marks the end of the save, so the store is looked at after it and not
        // straight after the click.
        ASSERT_TRUE(waitUntil([&] { return !f.keyResult().isEmpty(); }));
        EXPECT_EQ(f.storedKey(), c.stored);
        EXPECT_EQ(f.keyResult(), c.message);
        EXPECT_EQ(f.keyResultIsError(), c.isError);
        EXPECT_EQ(f.result(), QString()); // the test's line says nothing of the key
        // The line has only just been shown; the layout needs a turn of the event loop before its
        // position can be measured.
        runEventLoopFor(20);
        const int gap = gapUnderButton(page.keyResultLine(), page.saveKeyButton(), &page);
        // Not below 0, or the line would overlap the button; not above 24 pixels, or it would no
        // longer stand right under it.
        EXPECT_GE(gap, 0);
        EXPECT_LE(gap, 24);
        EXPECT_TRUE(page.saveKeyButton()->isEnabled());
        // Emptied and hidden by hand, so that the next round waits for its own message and does
        // not stop at this one.
        page.keyResultLine()->clear();
        page.keyResultLine()->hide();
    }
}

TEST_F(AISettingsPageTest, AKeyThatCannotBeReadDisablesTheFieldUntilItIsReadAgain)
{
    PageFixture f;
    f.secrets.write(service, account, QStringLiteral("sk-kept"), nullptr, {});
    // Comes after the seeding write, so the failure strikes the page's first read and the key
    // itself is in the store.
    f.secrets.failNext(SecretStore::Failure::noService);
    AISettingsPage &page = f.open(false);
    // The reload button is what tells that the read has failed; waiting for keyLoaded() would run
    // out, since it stays false.
    ASSERT_TRUE(waitUntil([&] { return page.reloadKeyButton()->isVisible(); }));
    EXPECT_FALSE(page.keyLoaded());
    EXPECT_FALSE(page.keyField()->isEnabled());
    EXPECT_FALSE(page.saveKeyButton()->isEnabled());
    EXPECT_FALSE(page.testButton()->isEnabled());
    EXPECT_TRUE(f.keyResult().startsWith(QStringLiteral("无法读取 AI 密钥："))) << f.keyResult().toStdString();
    EXPECT_TRUE(f.keyResultIsError());
    runEventLoopFor(20);
    EXPECT_LE(gapUnderButton(page.keyResultLine(), page.saveKeyButton(), &page), 24);
    // Nothing can overwrite the key that could not be read.
    page.saveKey();
    // saveKey() was called directly because a click on the disabled button would do nothing. The
    // one write counted is the seeding at the top of the test, so the page added none.
    EXPECT_EQ(f.secrets.writes(), 1);

    // The failure was armed for one operation, so this second read gets through to the key that
    // was kept.
    QTest::mouseClick(page.reloadKeyButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return page.keyLoaded(); }));
    EXPECT_EQ(page.keyField()->text(), QStringLiteral("sk-kept"));
    EXPECT_FALSE(page.reloadKeyButton()->isVisible());
    EXPECT_TRUE(page.testButton()->isEnabled());
    // The failure of the first read is over: it no longer stands under the key.
    EXPECT_TRUE(page.keyResultLine()->text().isEmpty()) << page.keyResultLine()->text().toStdString();
    EXPECT_TRUE(page.keyResultLine()->isHidden());

    // Reading again keeps an outcome that is not about reading (a saved key).
    page.keyField()->setText(QStringLiteral("sk-new"));
    page.saveKey();
    ASSERT_TRUE(waitUntil([&] { return !f.keyResult().isEmpty(); }));
    // Kept as a copy, so the line can be compared after the second read with what it said before
    // it.
    const QString saved = f.keyResult();
    page.loadKey();
    ASSERT_TRUE(waitUntil([&] { return page.keyLoaded(); }));
    EXPECT_EQ(f.keyResult(), saved);
}

TEST_F(AISettingsPageTest, TheTestSendsTheTypedKeyUnsavedAndShowsTheServicesAnswerOrError)
{
    // The replies are scripted in the order of the cases below, one for each click; a case added
    // or moved there needs the same change here.
    FakeChatServer server({chat(QStringLiteral("OK")), status(401), status(500)});
    ASSERT_TRUE(server.isRunning());
    PageFixture f;
    f.secrets.write(service, account, QStringLiteral("sk-saved"), nullptr, {});
    f.preferences.setAiBaseURL(server.baseURL());
    f.preferences.setAiModel(QStringLiteral("test-model"));
    AISettingsPage &page = f.open();
    // Typed but not saved, so that the key in the request tells which of the two the test used.
    page.keyField()->setText(QStringLiteral("sk-typed-not-saved"));

    const struct Case {
        QString message;
        bool isError;
    } cases[] = {
        {QStringLiteral("连接成功，模型可用。"), false},
        {QStringLiteral("认证失败，请检查 API Key 和访问权限（401）。"), true},
        {QStringLiteral("AI 请求失败（HTTP 500），请检查服务地址和模型。"), true},
    };
    for (const Case &c : cases) {
        QTest::mouseClick(page.testButton(), Qt::LeftButton);
        // The answer can only arrive through the event loop, so straight after the click the page
        // must still be in its testing state, with both the test and the save button locked.
        EXPECT_TRUE(page.testing());
        EXPECT_EQ(page.testButton()->text(), QStringLiteral("测试中…"));
        EXPECT_FALSE(page.testButton()->isEnabled());
        EXPECT_FALSE(page.saveKeyButton()->isEnabled());
        EXPECT_TRUE(page.cancelTestButton()->isVisible());
        // The request goes over a real connection to the scripted service, hence the generous
        // limit of 15 seconds.
        ASSERT_TRUE(waitUntil([&] { return !page.testing(); }, 15000));
        EXPECT_EQ(f.result(), c.message);
        EXPECT_EQ(f.resultIsError(), c.isError);
        // The message spans the row, though the line was empty when the row was laid out.
        runEventLoopFor(20);
        EXPECT_EQ(page.resultLine()->width(), page.keyField()->width());
        EXPECT_EQ(page.testButton()->text(), QStringLiteral("测试连接"));
        EXPECT_FALSE(page.cancelTestButton()->isVisible());
    }
    const QList<QJsonObject> requests = server.requests();
    // Three clicks make three requests, so neither the 401 nor the 500 was tried again. It is an
    // ASSERT because requests.first() below needs an entry.
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(FakeChatServer::header(requests.first(), QStringLiteral("Authorization")),
              QStringLiteral("Bearer sk-typed-not-saved"));
    EXPECT_EQ(aitest::message(requests.first(), QStringLiteral("system")), QStringLiteral("Reply with OK only."));
    EXPECT_EQ(aitest::message(requests.first(), QStringLiteral("user")), QStringLiteral("Connection test"));
    // The AI actions go on using the saved key.
    EXPECT_EQ(f.storedKey(), QStringLiteral("sk-saved"));
}

TEST_F(AISettingsPageTest, SettingsTheRequestRefusesAreNamedWithoutSendingAnything)
{
    PageFixture f;
    AISettingsPage &page = f.open();
    // Each case fails on one thing. The first has a model but plain HTTP to a host that is not
    // local; the second has a local address that is accepted, so the model of two spaces is what
    // gets refused.
    const struct Case {
        QString address;
        QString model;
        QString message;
    } cases[] = {
        {QStringLiteral("http://example.com/v1"), QStringLiteral("m"),
         QStringLiteral("请输入 HTTPS 服务地址；本地服务可使用 http://localhost 或 http://127.0.0.1。")},
        {QStringLiteral("http://127.0.0.1:9/v1"), QStringLiteral("  "), QStringLiteral("请填写模型名称。")},
    };
    for (const Case &c : cases) {
        f.preferences.setAiBaseURL(c.address);
        f.preferences.setAiModel(c.model);
        page.testConnection();
        ASSERT_TRUE(waitUntil([&] { return !page.testing(); }));
        EXPECT_EQ(f.result(), c.message);
        EXPECT_TRUE(f.resultIsError());
    }
}

TEST_F(AISettingsPageTest, ACancelledTestSaysSoAtOnceAndItsLateAnswerChangesNothing)
{
    // The answer is held back for a second, which leaves time to cancel while the request is open.
    FakeChatServer server({chat(QStringLiteral("late"), 1.0)});
    ASSERT_TRUE(server.isRunning());
    PageFixture f;
    f.preferences.setAiBaseURL(server.baseURL());
    f.preferences.setAiModel(QStringLiteral("m"));
    AISettingsPage &page = f.open();
    page.testConnection();
    // Waits until the service has the request, so that the cancel meets one in flight and not one
    // still to be sent.
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1; }));
    QTest::mouseClick(page.cancelTestButton(), Qt::LeftButton);
    // Checked with no wait after the click: cancelling must not depend on the service's answer.
    EXPECT_FALSE(page.testing());
    EXPECT_EQ(f.result(), QStringLiteral("已取消"));
    EXPECT_FALSE(f.resultIsError());
    EXPECT_TRUE(page.testButton()->isEnabled());
    // The request was given up: the service sees its client go.
    EXPECT_TRUE(FakeChatServer::waitFor([&] {
        // The service notes a lost connection in a record of its own, which arrives some time
        // after the cancel and so is polled for.
        for (const QJsonObject &record : server.records()) {
            if (record.contains(QLatin1String("closed")))
                return true;
        }
        return false;
    }));
    // Longer than the one second the answer was held back, so a late answer would have had its
    // chance to change the line.
    runEventLoopFor(1300);
    EXPECT_EQ(f.result(), QStringLiteral("已取消"));
}

TEST_F(AISettingsPageTest, LeavingThePageDuringATestAbortsItWithoutAWord)
{
    // The first reply never comes, so that connection ends only if the page gives it up. The
    // second comes after half a second, so the page is destroyed with an answer on its way.
    FakeChatServer server({hang(), chat(QStringLiteral("late"), 0.5)});
    ASSERT_TRUE(server.isRunning());
    // Tells whether the service saw the client of the given request go, counting requests from 0.
    // The default of -1 keeps records without a "closed" entry from passing as request 0.
    const auto closed = [&server](int index) {
        return FakeChatServer::waitFor([&] {
            for (const QJsonObject &record : server.records()) {
                if (record.value(QLatin1String("closed")).toInt(-1) == index)
                    return true;
            }
            return false;
        });
    };
    PageFixture f;
    f.preferences.setAiBaseURL(server.baseURL());
    f.preferences.setAiModel(QStringLiteral("m"));
    // The settings window closed (it hides; the page is made anew when it shows again).
    AISettingsPage &page = f.open();
    page.testConnection();
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1; }));
    page.hide();
    EXPECT_FALSE(page.testing());
    EXPECT_EQ(f.result(), QString());
    EXPECT_TRUE(closed(0));
    // The page going (a switch to another page) while the service answers.
    page.show();
    // The same page can start another test after being hidden, so the first abort left nothing
    // locked.
    page.testConnection();
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 2; }));
    // From here the page reference dangles and f.result() would dereference null, so what is left
    // to check is read from the service.
    f.page.reset();
    EXPECT_TRUE(closed(1));
}

TEST_F(AISettingsPageTest, TheLanguagePickerShowsAListedLanguageOrTheCustomOneInItsField)
{
    const struct Case {
        QString stored;
        QString shown;
        bool field;
    } cases[] = {
        {QStringLiteral("自动"), QStringLiteral("自动（中文译英文，其他译中文）"), false},
        {QStringLiteral("Deutsch"), QStringLiteral("Deutsch"), false},
        {QStringLiteral("Italiano"), QStringLiteral("自定义…"), true},
        // A listed name followed by a space is a language of the user's own.
        {QStringLiteral("English "), QStringLiteral("自定义…"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        // A new fixture for each case, because the picker's entry is chosen from the stored
        // language when the page is made.
        PageFixture f;
        f.preferences.setAiTranslationLanguage(c.stored);
        AISettingsPage &page = f.open();
        EXPECT_EQ(page.languagePicker()->currentText(), c.shown);
        EXPECT_EQ(page.customLanguageField()->isVisible(), c.field);
        if (c.field) {
            EXPECT_EQ(page.customLanguageField()->text(), c.stored);
        }
    }
    EXPECT_EQ(AISettingsPage::languages().size(), 9);
}

TEST_F(AISettingsPageTest, TheLanguagePickerShowsItsLongestEntryWholeInEitherLanguage)
{
    // "Automatic (Chinese to English, others to Chinese)" was cut at a fixed 300 pixels.
    for (const QString &language : {Localization::sourceLanguage, QStringLiteral("en")}) {
        // Installed before the page is made, so that the entries, and the size hint measured from
        // them, are in this language.
        Localization::install(language);
        PageFixture f;
        AISettingsPage &page = f.open();
        page.resize(596, 1600); // the page's width in the settings window
        // Lets the layout act on the new size before the widths are read.
        QCoreApplication::processEvents();
        QComboBox *picker = page.languagePicker();
        // The picker must be as wide as its longest entry asks, at least 300 pixels, and still end
        // inside the page: one starting at x 240 may be at most 356 wide on a page of 596.
        EXPECT_GE(picker->width(), picker->sizeHint().width()) << language.toStdString();
        EXPECT_GE(picker->width(), 300) << language.toStdString();
        EXPECT_LE(picker->mapTo(&page, QPoint(picker->width(), 0)).x(), page.width()) << language.toStdString();
    }
}

TEST_F(AISettingsPageTest, ChoosingCustomKeepsTheLanguageAndTypingStoresItKeyByKey)
{
    PageFixture f;
    f.preferences.setAiTranslationLanguage(QStringLiteral("English"));
    AISettingsPage &page = f.open();
    QComboBox *picker = page.languagePicker();
    // Chooses an entry as a user would. setCurrentIndex() does not emit activated(), which Qt
    // keeps for a choice by the user, so the signal is sent by hand. The tag is looked up as the
    // entry's data, since the shown text can differ from the stored value.
    const auto choose = [picker](const QString &tag) {
        const int index = picker->findData(tag);
        picker->setCurrentIndex(index);
        Q_EMIT picker->activated(index);
    };
    choose(AISettingsPage::customLanguageTag);
    EXPECT_EQ(f.preferences.aiTranslationLanguage(), QStringLiteral("English"));
    ASSERT_TRUE(page.customLanguageField()->isVisible());
    EXPECT_EQ(page.customLanguageField()->text(), QStringLiteral("English"));
    page.customLanguageField()->clear();
    // There is no Return and no change of focus before the check, so the typing itself must have
    // stored the value.
    QTest::keyClicks(page.customLanguageField(), QStringLiteral("Ital"));
    EXPECT_EQ(f.preferences.aiTranslationLanguage(), QStringLiteral("Ital"));
    // Typing a listed name keeps the custom entry until the page is made again.
    page.customLanguageField()->clear();
    QTest::keyClicks(page.customLanguageField(), QStringLiteral("Deutsch"));
    EXPECT_EQ(picker->currentData().toString(), AISettingsPage::customLanguageTag);

    // A listed entry takes effect at once and puts the custom field away again.
    choose(QStringLiteral("日本語"));
    EXPECT_EQ(f.preferences.aiTranslationLanguage(), QStringLiteral("日本語"));
    EXPECT_FALSE(page.customLanguageField()->isVisible());
    choose(QStringLiteral("自动"));
    EXPECT_EQ(f.preferences.aiTranslationLanguage(), QStringLiteral("自动"));
}

TEST_F(AISettingsPageTest, TheSwitchAddressAndModelAreThePreferences)
{
    PageFixture f;
    AISettingsPage &page = f.open();
    EXPECT_FALSE(page.enableSwitch()->isChecked());
    QTest::mouseClick(page.enableSwitch(), Qt::LeftButton);
    EXPECT_TRUE(f.preferences.aiEnabled());
    // keyClicks() adds to what a field holds, so the address has to go first; the model field
    // starts out empty.
    page.baseURLField()->clear();
    QTest::keyClicks(page.baseURLField(), QStringLiteral("http://localhost:11434/v1"));
    EXPECT_EQ(f.preferences.aiBaseURL(), QStringLiteral("http://localhost:11434/v1"));
    QTest::keyClicks(page.modelField(), QStringLiteral("qwen"));
    EXPECT_EQ(f.preferences.aiModel(), QStringLiteral("qwen"));
    EXPECT_EQ(page.baseURLField()->placeholderText(), AppPreferences::defaultAiBaseURL());
    // Every control of the service works whether AI is on or off.
    f.preferences.setAiEnabled(false);
    // The other direction of the binding: a preference changed elsewhere moves the switch, without
    // a click.
    EXPECT_FALSE(page.enableSwitch()->isChecked());
    EXPECT_TRUE(page.modelField()->isEnabled() && page.testButton()->isEnabled());
}

} // namespace
