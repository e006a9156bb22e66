#pragma once

#include "ai/AIClient.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class AICall;
class AppPreferences;
class ClipboardWriter;
class MCPAgentConnections;
class MCPServer;
class SecretStore;
class UnsavedKeys;
class MCPSettingsSection;
class PromptTemplatesSection;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The settings page "智能": the AI service (the switch, the service's address, the model,
// the API key with its save, the translation's target language, the prompt templates and
// a connection test) and, below a line, the MCP endpoint and the agent tools connected
// to it.
//
// The key is read from the secret store each time the page is made and saved there only
// when the user asks: a blank field removes the stored key and says so, a failed save
// keeps the key there was. Until the key has been read the key field, its save and the
// test are disabled; a failed read offers "重新读取密钥". The test sends one short request
// with the service and model as stored and the key as typed (saved or not) and can be
// cancelled; closing the page cancels it too, and nothing of it arrives afterwards.
//
// Main thread only; the services must outlive it.
class AISettingsPage final : public QWidget {
    Q_OBJECT
public:
    // The translation targets offered by name after "自动", shown and stored as written.
    static const QStringList &languages();
    // The pop-up's tag of its custom entry; never stored.
    static inline const QString customLanguageTag = QStringLiteral("__custom__");
    static inline const QString testInstruction = QStringLiteral("Reply with OK only.");
    static inline const QString testText = QStringLiteral("Connection test");

    AISettingsPage(AppPreferences &preferences, SecretStore &secrets, MCPServer &server, MCPAgentConnections &agents,
                   ClipboardWriter &clipboard, QWidget *parent = nullptr);
    ~AISettingsPage() override;

    void loadKey();
    // Stores the key as typed; `done` hears whether it was stored (or removed).
    void saveKey(const std::function<void(bool)> &done = {});
    void testConnection();
    // "取消": stops the test and says so.
    void cancelTest();

    bool keyLoaded() const { return m_keyLoaded; }
    bool testing() const { return m_testing; }
    QCheckBox *enableSwitch() const { return m_switch; }
    QLineEdit *baseURLField() const { return m_baseURL; }
    QLineEdit *modelField() const { return m_model; }
    QLineEdit *keyField() const { return m_key; }
    QPushButton *saveKeyButton() const { return m_saveKey; }
    QPushButton *reloadKeyButton() const { return m_reloadKey; }
    QComboBox *languagePicker() const { return m_language; }
    QLineEdit *customLanguageField() const { return m_customLanguage; }
    PromptTemplatesSection *templates() const { return m_templates; }
    QPushButton *testButton() const { return m_test; }
    QPushButton *cancelTestButton() const { return m_cancelTest; }
    // The outcome of the last connection test, under the test's button.
    QLabel *resultLine() const { return m_result; }
    // The outcome of reading or saving the key, under the key's buttons: in sight of the
    // button that was pressed, not a screen below it.
    QLabel *keyResultLine() const { return m_keyResult; }
    MCPSettingsSection *mcp() const { return m_mcpSection; }

protected:
    // Leaving the screen (the window closed) stops a test under way without a word.
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *aiConfiguration();
    // Ends a test under way; nothing of it arrives afterwards.
    bool stopTest();
    void showKeyState();
    void showTestState();
    void showLanguage();
    void chooseLanguage(int index);
    void showResult(const QString &text, bool isError);
    void showKeyResult(const QString &text, bool isError);

    AppPreferences &m_preferences;
    SecretStore &m_secrets;
    QCheckBox *m_switch = nullptr;
    QLineEdit *m_baseURL = nullptr;
    QLineEdit *m_model = nullptr;
    QLineEdit *m_key = nullptr;
    QPushButton *m_saveKey = nullptr;
    UnsavedKeys *m_unsavedKey = nullptr;
    QPushButton *m_reloadKey = nullptr;
    QComboBox *m_language = nullptr;
    QLineEdit *m_customLanguage = nullptr;
    PromptTemplatesSection *m_templates = nullptr;
    QPushButton *m_test = nullptr;
    QWidget *m_testIndicator = nullptr;
    QPushButton *m_cancelTest = nullptr;
    QLabel *m_result = nullptr;
    QLabel *m_keyResult = nullptr;
    MCPSettingsSection *m_mcpSection = nullptr;

    bool m_keyLoaded = false;
    bool m_keyReading = false;
    bool m_keyFailed = false;
    // The key's line shows why the key could not be read (a read that succeeds clears it).
    bool m_keyFailureShown = false;
    bool m_keySaving = false;
    quint64 m_keyGeneration = 0;
    bool m_customLanguageShown = false;
    bool m_testing = false;
    quint64 m_testGeneration = 0;
    QPointer<AICall> m_testCall;
};
