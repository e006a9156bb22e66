#pragma once

#include <functional>

#include "imagetables/LocalTableEngine.h"

#include <QWidget>

class LocalTableEngineLoader;
class PreferenceNote;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SecretStore;
class UnsavedKeys;
class UserDefaults;

// The settings of table recognition, the whole of the settings window's OCR page: which
// engine recognises tables by default (this machine, or Baidu's cloud service), and for
// the cloud the pair of keys, entered, saved, deleted (both cleared, then saved) and read
// again from the desktop's secret store. The engine choice is the preference
// "defaultImageTableEngine", written when it is chosen; the local entry says whether this
// machine can recognise (its module and language data are there).
//
// The keys are read each time the section is shown; until they have been read without
// error the key fields and the save button wait, and "重新读取密钥" is offered. Outcomes
// show under the buttons (orange for an error), never as notices. The secret store
// answers later: while it works, its buttons wait.
//
// Main thread only; a fresh section is made each time the page is shown.
class OCRSettingsSection final : public QWidget {
    Q_OBJECT
public:
    // Everything passed in must outlive the section.
    OCRSettingsSection(UserDefaults &defaults, SecretStore &secrets, LocalTableEngineLoader &local,
                       QWidget *parent = nullptr);

    // The documentation of the cloud service's table recognition.
    static inline const QString documentationURL = QStringLiteral("https://cloud.baidu.com/doc/OCR/index.html");

    QComboBox *engine() const { return m_engine; }
    QLineEdit *apiKey() const { return m_apiKey; }
    QLineEdit *secretKey() const { return m_secretKey; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *reloadButton() const { return m_reload; }
    QLabel *message() const { return m_message; }
    PreferenceNote *engineNote() const { return m_engineNote; }
    QWidget *keyGroup() const { return m_keys; }
    bool loaded() const { return m_loaded; }
    bool busy() const { return m_busy; }

    // Reads the stored keys into the fields (also when the section is shown).
    void load();
    // Stores the two keys as typed (trimmed), or deletes them when both are empty.
    // Stores the keys as typed; `done` hears whether they were stored (or removed).
    void save(const std::function<void(bool)> &done = {});

protected:
    void showEvent(QShowEvent *event) override;

private:
    void chooseEngine(int index);
    void showMessage(const QString &text, bool isError);
    QString engineNoteText() const;
    void refresh();

    UserDefaults &m_defaults;
    SecretStore &m_secrets;
    LocalTableEngine::Status m_local;
    QComboBox *m_engine = nullptr;
    PreferenceNote *m_engineNote = nullptr;
    QWidget *m_keys = nullptr;
    QLineEdit *m_apiKey = nullptr;
    QLineEdit *m_secretKey = nullptr;
    QPushButton *m_save = nullptr;
    UnsavedKeys *m_unsavedKeys = nullptr;
    QPushButton *m_reload = nullptr;
    QLabel *m_message = nullptr;
    // The message shows why the keys could not be read (a read that succeeds clears it).
    bool m_readFailureShown = false;
    bool m_loaded = false;
    bool m_busy = false;
};
