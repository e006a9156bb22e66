/*
 * Builds the settings page and runs its two asynchronous jobs, reading or saving the API key and
 * testing the connection. Each job records its progress in flags, and showKeyState and
 * showTestState turn those flags into visible and enabled controls. The key must have been read
 * before it can be saved or used in a test, which is why the constructor ends by starting that
 * read. Reads and tests each carry a generation number, so an answer that was overtaken is dropped
 * when it arrives. The language picker and its free text field both write the same preference, and
 * m_customLanguageShown decides which of them presents it.
 */
#include "aisettings/AISettingsPage.h"

#include "ai/AICall.h"
#include "ai/AIErrorMessage.h"
#include "aiactions/AICredentials.h"
#include "aisettings/MCPSettingsSection.h"
#include "aisettings/PromptTemplatesSection.h"
#include "appearance/SystemColor.h"
#include "desktop/UnsavedKeys.h"
#include "settings/Localization.h"
#include "store/AppPreferences.h"
#include "views/BusyIndicator.h"
#include "views/PreferenceBinding.h"
#include "views/PreferenceNote.h"
#include "views/PreferenceRow.h"
#include "views/SettingsPageParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The stored value of the automatic choice. It is compared with the preference and kept as the
// entry's data, so it must not be translated; only the entry's label is.
const QString automaticLanguage = QStringLiteral("自动");
} // namespace

// The list is built on the first call and the same object is returned from then on, so the
// reference stays valid. Each name is both the label and the stored value, so changing a spelling
// here turns a preference stored under the old one into a custom language.
const QStringList &AISettingsPage::languages()
{
    static const QStringList names{
        QStringLiteral("English"), QStringLiteral("简体中文"), QStringLiteral("繁體中文"),
        QStringLiteral("日本語"),  QStringLiteral("한국어"),   QStringLiteral("Français"),
        QStringLiteral("Deutsch"), QStringLiteral("Español"),  QStringLiteral("Русский"),
    };
    return names;
}

AISettingsPage::AISettingsPage(AppPreferences &preferences, SecretStore &secrets, MCPServer &server,
                               MCPAgentConnections &agents, ClipboardWriter &clipboard, QWidget *parent)
    : QWidget(parent)
    , m_preferences(preferences)
    , m_secrets(secrets)
{
    setObjectName(QStringLiteral("aiPage"));
    QVBoxLayout *page = SettingsPageParts::pageColumn(this);
    page->addWidget(aiConfiguration());
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setFixedHeight(1);
    SystemColor::tint(divider, QPalette::WindowText,
                      [](const QPalette &palette) { return SystemColor::faded(SystemColor::primary(palette), 0.12); });
    page->addWidget(divider);
    m_mcpSection = new MCPSettingsSection(preferences, server, agents, clipboard, this);
    page->addWidget(m_mcpSection);
    page->addStretch(1);

    // Comes after aiConfiguration, since it touches the key field, its buttons and m_unsavedKey,
    // which are created there.
    loadKey();
}

// Closing the page cancels a test under way: its call goes with the page.
AISettingsPage::~AISettingsPage() = default;

// Creates the controls that the rest of the class reaches through its member pointers, then
// connects them and shows the first state. No method that shows state or starts a job may run
// before it.
QWidget *AISettingsPage::aiConfiguration()
{
    AppPreferences &preferences = m_preferences;
    auto *section = new QWidget(this);
    section->setObjectName(QStringLiteral("aiSection"));
    QVBoxLayout *column = SettingsPageParts::pageColumn(section);

    auto *switchRow = new PreferenceRow(Localization::text("AI 文本处理"), section);
    m_switch = new QCheckBox(Localization::text("启用 AI 处理"), switchRow);
    m_switch->setObjectName(QStringLiteral("aiSwitch"));
    // The switch, the address, the model and the custom language are tied to a preference by its
    // getter, setter and change signal. The key is not: it goes to the secret store, and only
    // through saveKey.
    PreferenceBinding::bindToggle(m_switch, preferences, &AppPreferences::aiEnabled, &AppPreferences::setAiEnabled,
                                  &AppPreferences::aiEnabledChanged);
    switchRow->addContent(m_switch);
    switchRow->addContent(new PreferenceNote(
        Localization::text("在剪贴板文本的右键菜单中总结、翻译或润色。仅在执行操作时，将选中的文本发送到你配置的服务。"), switchRow));
    column->addWidget(switchRow);

    auto *addressRow = new PreferenceRow(Localization::text("服务地址"), section);
    m_baseURL = PreferenceBinding::textField(preferences, &AppPreferences::aiBaseURL, &AppPreferences::setAiBaseURL,
                                             &AppPreferences::aiBaseURLChanged, addressRow);
    m_baseURL->setObjectName(QStringLiteral("aiBaseURLField"));
    // The default address is only a hint in the empty field; it is not entered as a value.
    m_baseURL->setPlaceholderText(AppPreferences::defaultAiBaseURL());
    m_baseURL->setAccessibleName(Localization::text("服务地址"));
    SettingsPageParts::spanningLine(addressRow, 0)->addWidget(m_baseURL);
    addressRow->addContent(new PreferenceNote(
        Localization::text("支持 OpenAI 兼容接口。填写包含版本路径的地址（如 /v1），也可填写完整 /chat/completions 地址。"),
        addressRow));
    column->addWidget(addressRow);

    auto *modelRow = new PreferenceRow(Localization::text("模型"), section);
    m_model = PreferenceBinding::textField(preferences, &AppPreferences::aiModel, &AppPreferences::setAiModel,
                                           &AppPreferences::aiModelChanged, modelRow);
    m_model->setObjectName(QStringLiteral("aiModelField"));
    m_model->setPlaceholderText(Localization::text("填写服务提供的模型名称"));
    m_model->setAccessibleName(Localization::text("模型"));
    SettingsPageParts::spanningLine(modelRow, 0)->addWidget(m_model);
    column->addWidget(modelRow);

    auto *keyRow = new PreferenceRow(Localization::text("API Key"), section);
    m_key = new QLineEdit(keyRow);
    m_key->setObjectName(QStringLiteral("aiKeyField"));
    m_key->setEchoMode(QLineEdit::Password);
    m_key->setPlaceholderText(Localization::text("本地无认证服务可留空"));
    m_key->setAccessibleName(Localization::text("API Key"));
    SettingsPageParts::spanningLine(keyRow, 0)->addWidget(m_key);
    // Compares against what setStored was last given, so each successful read or save has to pass
    // on the key it read or wrote. Saving from there goes through saveKey too, with its checks and
    // its answer to `done`.
    m_unsavedKey = new UnsavedKeys(this, {m_key}, QStringLiteral("API Key"),
                                   [this](std::function<void(bool)> done) { saveKey(done); });
    QHBoxLayout *keyButtons = SettingsPageParts::spanningLine(keyRow, 8);
    m_saveKey = new QPushButton(Localization::text("保存密钥"), keyButtons->parentWidget());
    m_saveKey->setObjectName(QStringLiteral("aiSaveKey"));
    // Inside a dialog, Enter in a text field would otherwise press an auto-default button. The
    // buttons further down are set the same way.
    m_saveKey->setAutoDefault(false);
    keyButtons->addWidget(m_saveKey);
    m_reloadKey = new QPushButton(Localization::text("重新读取密钥"), keyButtons->parentWidget());
    m_reloadKey->setObjectName(QStringLiteral("aiReloadKey"));
    m_reloadKey->setAutoDefault(false);
    keyButtons->addWidget(m_reloadKey);
    keyButtons->addStretch(1);
    m_keyResult = SettingsPageParts::outcomeLine(keyRow);
    m_keyResult->setObjectName(QStringLiteral("aiKeyResult"));
    keyRow->addContent(m_keyResult);
    keyRow->addContent(new PreferenceNote(
        Localization::text("密钥只保存在本机的系统钥匙环中，不参与同步。清空后保存可删除密钥。"), keyRow));
    column->addWidget(keyRow);

    auto *languageRow = new PreferenceRow(Localization::text("翻译目标语言"), section);
    m_language = new QComboBox(languageRow);
    m_language->setObjectName(QStringLiteral("aiLanguagePicker"));
    m_language->setAccessibleName(Localization::text("翻译目标语言"));
    // 300 wide, or as wide as its longest entry where a language needs more ("Automatic
    // (Chinese to English, others to Chinese)").
    m_language->setMinimumWidth(300);
    m_language->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The second argument is the value that gets stored and looked up; the label changes with the
    // program's language.
    m_language->addItem(Localization::text("自动（中文译英文，其他译中文）"), automaticLanguage);
    for (const QString &name : languages())
        m_language->addItem(name, name);
    // This tag only marks the entry. chooseLanguage catches it before anything is written to the
    // preference.
    m_language->addItem(Localization::text("自定义…"), customLanguageTag);
    languageRow->addContent(m_language);
    // Bound to the same preference as the picker, so choosing "自定义…" opens the field on the
    // language in force.
    m_customLanguage = PreferenceBinding::textField(preferences, &AppPreferences::aiTranslationLanguage,
                                                    &AppPreferences::setAiTranslationLanguage,
                                                    &AppPreferences::aiTranslationLanguageChanged, languageRow);
    m_customLanguage->setObjectName(QStringLiteral("aiLanguageField"));
    m_customLanguage->setPlaceholderText(Localization::text("例如：简体中文、English、日本語"));
    m_customLanguage->setAccessibleName(Localization::text("自定义目标语言"));
    SettingsPageParts::spanningLine(languageRow, 0)->addWidget(m_customLanguage);
    languageRow->addContent(new PreferenceNote(
        Localization::text("「自动」会把中文原文译成英文，其他语言译成中文；也可以指定任意目标语言。"), languageRow));
    column->addWidget(languageRow);
    // A stored language the list does not hold, exactly as written, is a custom one.
    const QString stored = preferences.aiTranslationLanguage();
    // "Français" is in the list and selects its entry, while "français" or "Italiano" opens the
    // custom field. This is decided here and in chooseLanguage only, not at each change of the
    // preference: typing "English" into the field must not hide it under the user's hands.
    m_customLanguageShown = stored != automaticLanguage && !languages().contains(stored);
    showLanguage();

    m_templates = new PromptTemplatesSection(preferences, section);
    column->addWidget(m_templates);

    auto *testRow = new PreferenceRow(Localization::text("连接测试"), section);
    QHBoxLayout *testLine = SettingsPageParts::spanningLine(testRow, 8);
    m_test = new QPushButton(testLine->parentWidget());
    m_test->setObjectName(QStringLiteral("aiTestButton"));
    m_test->setAutoDefault(false);
    testLine->addWidget(m_test);
    m_testIndicator = new BusyIndicator(14, testLine->parentWidget());
    m_testIndicator->setObjectName(QStringLiteral("aiTestProgress"));
    testLine->addWidget(m_testIndicator);
    m_cancelTest = new QPushButton(Localization::text("取消"), testLine->parentWidget());
    m_cancelTest->setObjectName(QStringLiteral("aiCancelTest"));
    m_cancelTest->setAutoDefault(false);
    testLine->addWidget(m_cancelTest);
    testLine->addStretch(1);
    testRow->addContent(new PreferenceNote(
        Localization::text("测试使用当前填写的配置发送简短请求，可能产生 API 费用；密钥需点击保存后才用于右键操作。"), testRow));
    m_result = SettingsPageParts::outcomeLine(testRow);
    m_result->setObjectName(QStringLiteral("aiResult"));
    testRow->addContent(m_result);
    column->addWidget(testRow);

    // clicked carries a bool that does not fit saveKey's callback parameter, so a lambda drops it
    // and `done` stays empty.
    connect(m_saveKey, &QPushButton::clicked, this, [this] { saveKey(); });
    connect(m_reloadKey, &QPushButton::clicked, this, &AISettingsPage::loadKey);
    // activated comes only from the user's choice, not from setCurrentIndex, so showLanguage can
    // move the picker without being taken for a choice.
    connect(m_language, &QComboBox::activated, this, &AISettingsPage::chooseLanguage);
    connect(&preferences, &AppPreferences::aiTranslationLanguageChanged, this, &AISettingsPage::showLanguage);
    connect(m_test, &QPushButton::clicked, this, &AISettingsPage::testConnection);
    connect(m_cancelTest, &QPushButton::clicked, this, &AISettingsPage::cancelTest);
    // Also runs showKeyState, so the key's controls start out disabled as well.
    showTestState();
    return section;
}

// Starts a read and returns; the answer arrives in the callback. Until then m_keyLoaded is false,
// which locks the field, its save and the test.
void AISettingsPage::loadKey()
{
    // Numbers this read. If a second one starts before the first has answered, the counter goes
    // from 1 to 2, and the first answer, still holding 1, is ignored.
    const quint64 generation = ++m_keyGeneration;
    m_keyReading = true;
    m_keyLoaded = false;
    m_keyFailed = false;
    showKeyState();
    AICredentials(m_secrets).read(this, [this, generation](const AICredentials::ReadOutcome &outcome) {
        if (generation != m_keyGeneration)
            return;
        m_keyReading = false;
        if (outcome.ok) {
            // The field and the stored value are set together, so the key just read does not pass
            // for an unsaved one.
            m_key->setText(outcome.key);
            m_unsavedKey->setStored({outcome.key});
            m_keyLoaded = true;
            // The failure of the read before goes with it.
            if (m_keyFailureShown)
                showKeyResult(QString(), false);
        } else {
            // The field keeps what it showed; nothing can be saved over a key that could
            // not be read.
            m_keyFailed = true;
            showKeyResult(outcome.message, true);
            // Must follow showKeyResult, which clears this flag for every text it shows. Set
            // earlier, it would be lost, and the next successful read would leave the old failure
            // standing.
            m_keyFailureShown = true;
        }
        showKeyState();
    });
}

// `done`, where given, is answered on either path: at once with false when saving is not possible
// now, or later with the outcome. A key that was never read, a save under way and a running test
// all refuse.
void AISettingsPage::saveKey(const std::function<void(bool)> &done)
{
    if (!m_keyLoaded || m_keySaving || m_testing) {
        if (done)
            done(false);
        return;
    }
    m_keySaving = true;
    showKeyState();
    // The field stays enabled during the save, so the text is captured here. What is recorded as
    // stored is then the key that was sent, not something typed since.
    const QString typed = m_key->text();
    AICredentials(m_secrets).save(typed, this, [this, typed, done](const AICredentials::SaveOutcome &outcome) {
        m_keySaving = false;
        // Anything but `failed` is a success, so removing the key with a blank field counts as
        // well.
        const bool saved = outcome.saved != AICredentials::Saved::failed;
        if (saved)
            m_unsavedKey->setStored({typed});
        showKeyResult(outcome.message, !saved);
        showKeyState();
        if (done)
            done(saved);
    });
}

void AISettingsPage::testConnection()
{
    // The method is public, so it cannot rely on the disabled button. Without a completed read the
    // field's text need not match the stored key.
    if (!m_keyLoaded)
        return;
    // Ends a test still running, so at most one call is held in m_testCall.
    stopTest();
    const quint64 generation = ++m_testGeneration;
    m_testing = true;
    showResult(QString(), false);
    showTestState();
    // The service and model as stored, the key as typed: saved or not.
    const AppPreferences &preferences = m_preferences;
    const AIConfiguration configuration{preferences.aiBaseURL(), preferences.aiModel(), m_key->text()};
    m_testCall = AIClient::complete(configuration, testInstruction, testText, this);
    connect(m_testCall, &AICall::finished, this, [this, generation](const AIClient::Reply &reply) {
        // A test that was cancelled or replaced says nothing.
        if (generation != m_testGeneration)
            return;
        if (m_testCall) {
            // This runs inside the call's own signal, so the object may only be deleted once
            // control is back in the event loop.
            m_testCall->deleteLater();
            m_testCall = nullptr;
        }
        m_testing = false;
        // The error is dereferenced only in the other branch, when the reply is not ok.
        if (reply.ok())
            showResult(Localization::text("连接成功，模型可用。"), false);
        else
            showResult(aiErrorMessage(*reply.error), true);
        showTestState();
    });
}

// Returns whether there was a test to stop, which lets cancelTest speak up only then, while
// hideEvent and testConnection ignore the answer.
bool AISettingsPage::stopTest()
{
    if (!m_testing)
        return false;
    // Raised before cancel(), so that a finished signal sent from within it is already out of
    // date: a test numbered 3 meets a counter of 4 and returns.
    ++m_testGeneration;
    if (m_testCall) {
        m_testCall->cancel();
        m_testCall->deleteLater();
        // deleteLater leaves the object alive for now, so the QPointer would not yet be null by
        // itself.
        m_testCall = nullptr;
    }
    m_testing = false;
    showTestState();
    return true;
}

// A cancellation is what the user asked for, so its message is shown as a plain outcome, not as an
// error.
void AISettingsPage::cancelTest()
{
    if (stopTest())
        showResult(aiErrorMessage(AIClientError::of(AIClientError::Kind::cancelled)), false);
}

void AISettingsPage::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A minimised window is still open; a closed one has left the screen.
    if (!event->spontaneous())
        stopTest();
}

// The one place that sets the key's controls from the flags, to be called after each change of
// m_keyLoaded, m_keyReading, m_keyFailed, m_keySaving or m_testing.
void AISettingsPage::showKeyState()
{
    m_key->setEnabled(m_keyLoaded);
    // Off during a save and during a test, matching the refusals in saveKey. The field itself
    // depends on m_keyLoaded alone and can still be edited then.
    m_saveKey->setEnabled(m_keyLoaded && !m_keySaving && !m_testing);
    // Offered only after a failed read. loadKey resets m_keyFailed before it starts, so the button
    // disappears while the new read runs.
    m_reloadKey->setVisible(m_keyFailed);
    m_reloadKey->setEnabled(!m_keyReading);
    m_test->setEnabled(m_keyLoaded && !m_testing);
}

void AISettingsPage::showTestState()
{
    m_test->setText(m_testing ? Localization::text("测试中…") : Localization::text("测试连接"));
    m_testIndicator->setVisible(m_testing);
    m_cancelTest->setVisible(m_testing);
    // Save and Test depend on m_testing too, so they are brought up to date with it.
    showKeyState();
}

void AISettingsPage::showLanguage()
{
    // The picker is following the state here, so its signals are held back until the method
    // returns.
    const QSignalBlocker quiet(m_language);
    const QString tag = m_customLanguageShown ? customLanguageTag : m_preferences.aiTranslationLanguage();
    m_language->setCurrentIndex(m_language->findData(tag));
    // The field's line takes no place while hidden.
    m_customLanguage->parentWidget()->setVisible(m_customLanguageShown);
}

void AISettingsPage::chooseLanguage(int index)
{
    const QString tag = m_language->itemData(index).toString();
    if (tag == customLanguageTag) {
        // The language set before stays, shown in the field to be changed.
        m_customLanguageShown = true;
        showLanguage();
        m_customLanguage->setFocus();
        return;
    }
    // Cleared before the setter, whose change signal leads to showLanguage: with the flag still
    // set, that call would put the picker back on the custom entry.
    m_customLanguageShown = false;
    m_preferences.setAiTranslationLanguage(tag);
    // Brings the picker and the field up to date without counting on a change signal, for instance
    // when "English" was typed as a custom language and is now picked from the list.
    showLanguage();
}

void AISettingsPage::showResult(const QString &text, bool isError)
{
    SettingsPageParts::showOutcome(m_result, text, isError);
}

void AISettingsPage::showKeyResult(const QString &text, bool isError)
{
    // Any new text replaces the failure of a read, so the flag falls here, and loadKey sets it
    // again after showing one. A save's message is therefore not wiped by a later successful read.
    m_keyFailureShown = false;
    SettingsPageParts::showOutcome(m_keyResult, text, isError);
}
