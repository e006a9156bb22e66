#pragma once

#include "platform/SecretStore.h"

#include <QHash>
#include <QPointer>
#include <QTimer>

#include <optional>

// Secrets in memory for tests. Answers come on the next turn of the event loop, as the
// desktop's would; `failNext` makes the next call fail as a locked or missing service
// would, leaving what is stored as it was.
class FakeSecretStore final : public SecretStore {
public:
    void read(const QString &service, const QString &account, QObject *context, Done done) override
    {
        Outcome outcome = takeFailure();
        if (outcome.ok())
            outcome.value = m_secrets.value(keyOf(service, account));
        answer(context, done, outcome);
    }
    void write(const QString &service, const QString &account, const QString &value, QObject *context,
               Done done) override
    {
        const Outcome outcome = takeFailure();
        if (outcome.ok()) {
            if (value.isEmpty())
                m_secrets.remove(keyOf(service, account));
            else
                m_secrets.insert(keyOf(service, account), value);
            ++m_writes;
        }
        answer(context, done, outcome);
    }

    void failNext(Failure failure) { m_failure = Outcome{failure, {}}; }
    std::optional<QString> stored(const QString &service, const QString &account) const
    {
        const auto found = m_secrets.constFind(keyOf(service, account));
        return found == m_secrets.constEnd() ? std::nullopt : std::optional<QString>(*found);
    }
    int writes() const { return m_writes; }

private:
    static QString keyOf(const QString &service, const QString &account) { return service + QChar(0) + account; }
    Outcome takeFailure()
    {
        Outcome outcome = m_failure.value_or(Outcome{});
        m_failure.reset();
        return outcome;
    }
    static void answer(QObject *context, const Done &done, const Outcome &outcome)
    {
        const QPointer<QObject> guarded(context);
        QTimer::singleShot(0, [guarded, done, outcome] {
            if (guarded && done)
                done(outcome);
        });
    }

    QHash<QString, QString> m_secrets;
    std::optional<Outcome> m_failure;
    int m_writes = 0;
};
