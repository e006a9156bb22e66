#include "platform/x11/SecretServiceStore.h"

#include "platform/x11/SessionBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

#include <qt6keychain/keychain.h>

Q_LOGGING_CATEGORY(lcSecrets, "app.vastel.clipboard.secrets")

namespace {

SecretStore::Outcome outcomeOf(const QKeychain::Job &job)
{
    SecretStore::Outcome outcome;
    switch (job.error()) {
    case QKeychain::NoError:
    case QKeychain::EntryNotFound: // never stored: an empty secret
        break;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        outcome.failure = SecretStore::Failure::noService;
        break;
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
        outcome.failure = SecretStore::Failure::denied;
        break;
    case QKeychain::CouldNotDeleteEntry:
    case QKeychain::OtherError:
        outcome.failure = SecretStore::Failure::other;
        outcome.detail = job.errorString();
        break;
    }
    return outcome;
}

const QString secretsName = QStringLiteral("org.freedesktop.secrets");

// Whether a secret service runs on the session bus or can be started there. Without one,
// QtKeychain's errors name the D-Bus failure, not the missing service.
bool serviceReachable(QDBusConnection &bus)
{
    if (!bus.isConnected() || !bus.interface())
        return false;
    if (bus.interface()->isServiceRegistered(secretsName))
        return true;
    const QDBusReply<QStringList> activatable = bus.interface()->call(QStringLiteral("ListActivatableNames"));
    return activatable.isValid() && activatable.value().contains(secretsName);
}

// Runs the job and answers on the main thread; the job deletes itself when it ends.
void run(QKeychain::Job *job, QObject *context, const SecretStore::Done &done,
         std::function<void(SecretStore::Outcome &)> onSuccess = {})
{
    // No bus, or none with a secret service on it: QtKeychain is not asked at all, so that
    // neither it nor libsecret starts a bus.
    std::optional<QDBusConnection> bus = SessionBus::connection();
    if (!bus || !serviceReachable(*bus)) {
        delete job;
        qCWarning(lcSecrets) << (bus ? "no secret service on the session bus" : "no session bus");
        const QPointer<QObject> guarded(context);
        QTimer::singleShot(0, [guarded, done] {
            if (guarded && done)
                done(SecretStore::Outcome{SecretStore::Failure::noService, {}, {}});
        });
        return;
    }
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    const QPointer<QObject> guarded(context);
    QObject::connect(job, &QKeychain::Job::finished, job, [guarded, done, onSuccess](QKeychain::Job *finished) {
        SecretStore::Outcome outcome = outcomeOf(*finished);
        if (outcome.ok() && onSuccess)
            onSuccess(outcome);
        // Which secret and its value never reach the log; what failed does.
        if (!outcome.ok())
            qCWarning(lcSecrets) << "secret service call failed:" << int(finished->error());
        if (guarded && done)
            done(outcome);
    });
    job->start();
}

} // namespace

void SecretServiceStore::read(const QString &service, const QString &account, QObject *context, Done done)
{
    auto *job = new QKeychain::ReadPasswordJob(service);
    job->setKey(account);
    run(job, context, done, [job](Outcome &outcome) { outcome.value = job->textData(); });
}

void SecretServiceStore::write(const QString &service, const QString &account, const QString &value, QObject *context,
                               Done done)
{
    if (value.isEmpty()) {
        auto *job = new QKeychain::DeletePasswordJob(service);
        job->setKey(account);
        run(job, context, done);
        return;
    }
    // The service replaces the item in one step, so a failed write leaves the old one.
    auto *job = new QKeychain::WritePasswordJob(service);
    job->setKey(account);
    job->setTextData(value);
    run(job, context, done);
}
