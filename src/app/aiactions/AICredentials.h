#pragma once

#include "platform/SecretStore.h"

#include <QObject>
#include <QString>

#include <functional>

// The user's key for the chat-completions service, kept in the desktop's secret store
// (service "app.vastel.clipboard.ai", account "api-key"), never in a file of ours. The
// AI run reads it each time a run is prepared; the AI settings load it into their field
// and save what the user types. Answers come later, on the main thread, and only while
// `context` lives. A thin view of the one store the application made; copy freely.
class AICredentials {
public:
    static inline const QString service = QStringLiteral("app.vastel.clipboard.ai");
    static inline const QString account = QStringLiteral("api-key");

    struct ReadOutcome {
        bool ok = false;
        QString key;     // as stored; empty when none is
        QString message; // why it failed, in the interface language
    };
    enum class Saved { stored, removed, failed };
    struct SaveOutcome {
        Saved saved = Saved::failed;
        // What to tell the user: the key was saved, the key was removed, or why neither
        // happened (the key held before is then still there).
        QString message;
    };

    // The store must outlive every call's answer.
    explicit AICredentials(SecretStore &store) : m_store(&store) {}

    void read(QObject *context, std::function<void(const ReadOutcome &)> done) const;
    // Stores the key trimmed, in place of the old one: a save that fails keeps the old
    // key. Only a key that is blank after trimming removes the stored one.
    void save(const QString &key, QObject *context, std::function<void(const SaveOutcome &)> done) const;

private:
    SecretStore *m_store;
};
