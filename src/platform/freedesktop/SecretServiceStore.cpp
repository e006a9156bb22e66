#include "platform/freedesktop/SecretServiceStore.h"

#include "platform/freedesktop/SessionBus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QLibrary>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <memory>

Q_LOGGING_CATEGORY(lcSecrets, "app.vastel.clipboard.secrets")

namespace {

const QString secretsName = QStringLiteral("org.freedesktop.secrets");
const QString secretsPath = QStringLiteral("/org/freedesktop/secrets");
const QString secretsInterface = QStringLiteral("org.freedesktop.Secret.Service");

using Attributes = QMap<QString, QString>;

SecretStore::Failure failureOf(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
    case QKeychain::EntryNotFound: // never stored: an empty secret
        return SecretStore::Failure::none;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return SecretStore::Failure::noService;
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
        return SecretStore::Failure::denied;
    case QKeychain::CouldNotDeleteEntry:
    case QKeychain::OtherError:
        break;
    }
    return SecretStore::Failure::other;
}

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

// libsecret keeps one connection to the service for the life of the process, with the
// session it opened there. When the service ends and starts again (the keyring daemon
// restarted), that session is gone and every call fails ("The session does not exist")
// until the connection is dropped; the next call then makes a new one.
void dropServiceConnection()
{
    using Disconnect = void (*)();
    static const auto disconnect
        = reinterpret_cast<Disconnect>(QLibrary::resolve(QStringLiteral("secret-1"), 0, "secret_service_disconnect"));
    if (disconnect)
        disconnect();
}

// One call of ours: a QtKeychain job, made again once if the first fails on a stale
// connection.
struct Call {
    enum class Kind { read, write, remove };
    Kind kind;
    QString service;
    QString account;
    QString value;
    QDBusConnection bus;
    QPointer<QObject> context;
    SecretStore::Done done;
    bool retried = false;
};

void answer(const Call &call, const SecretStore::Outcome &outcome)
{
    // Which secret and its value never reach the log; what failed does.
    if (!outcome.ok())
        qCWarning(lcSecrets) << "secret service call failed:" << int(outcome.failure);
    if (call.context && call.done)
        call.done(outcome);
}

// The service answers a read of an item in a locked keyring whose unlock the user
// dismissed as it answers a read of nothing (and a deletion of it as done): libsecret
// finds no unlocked item. Such an item is still listed among the locked ones, and then
// it was not reached: denied, not "nothing stored".
void answerUnlessLocked(const std::shared_ptr<Call> &call, const SecretStore::Outcome &outcome)
{
    static const QMetaType registered = qDBusRegisterMetaType<Attributes>();
    Q_UNUSED(registered);
    QDBusMessage search = QDBusMessage::createMethodCall(secretsName, secretsPath, secretsInterface,
                                                         QStringLiteral("SearchItems"));
    search << QVariant::fromValue(Attributes{{QStringLiteral("server"), call->service}, {QStringLiteral("user"), call->account}});
    auto *watcher = new QDBusPendingCallWatcher(call->bus.asyncCall(search));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [call, outcome, watcher] {
        watcher->deleteLater();
        const QDBusPendingReply<QList<QDBusObjectPath>, QList<QDBusObjectPath>> reply = *watcher;
        if (reply.isValid() && !reply.argumentAt<1>().isEmpty())
            return answer(*call, SecretStore::Outcome{SecretStore::Failure::denied, {}});
        answer(*call, outcome);
    });
}

void start(const std::shared_ptr<Call> &call);

void finish(const std::shared_ptr<Call> &call, QKeychain::Job &job)
{
    const QKeychain::Error error = job.error();
    if (error == QKeychain::OtherError && !call->retried) {
        // Its words are libsecret's or the service's, never the secret.
        qCInfo(lcSecrets) << "secret service call failed, trying once more on a new connection:" << job.errorString();
        call->retried = true;
        dropServiceConnection();
        start(call);
        return;
    }
    SecretStore::Outcome outcome{failureOf(error), {}};
    if (error != QKeychain::NoError && error != QKeychain::EntryNotFound)
        qCInfo(lcSecrets) << "secret service said:" << job.errorString();
    if (call->kind == Call::Kind::read && error == QKeychain::NoError)
        outcome.value = static_cast<QKeychain::ReadPasswordJob &>(job).textData();
    const bool nothingFound = call->kind == Call::Kind::read && error == QKeychain::EntryNotFound;
    const bool removed = call->kind == Call::Kind::remove && error == QKeychain::NoError;
    if (nothingFound || removed)
        return answerUnlessLocked(call, outcome);
    answer(*call, outcome);
}

// Runs the call's job and answers on the main thread; the job deletes itself when it ends.
void start(const std::shared_ptr<Call> &call)
{
    QKeychain::Job *job = nullptr;
    switch (call->kind) {
    case Call::Kind::read:
        job = new QKeychain::ReadPasswordJob(call->service);
        break;
    case Call::Kind::write: {
        // The service replaces the item in one step, so a failed write leaves the old one.
        auto *write = new QKeychain::WritePasswordJob(call->service);
        write->setTextData(call->value);
        job = write;
        break;
    }
    case Call::Kind::remove:
        job = new QKeychain::DeletePasswordJob(call->service);
        break;
    }
    job->setKey(call->account);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QObject::connect(job, &QKeychain::Job::finished, job, [call](QKeychain::Job *finished) { finish(call, *finished); });
    job->start();
}

void run(Call::Kind kind, const QString &service, const QString &account, const QString &value, QObject *context,
         const SecretStore::Done &done)
{
    // No bus, or none with a secret service on it: QtKeychain is not asked at all, so that
    // neither it nor libsecret starts a bus.
    std::optional<QDBusConnection> bus = SessionBus::connection();
    if (!bus || !serviceReachable(*bus)) {
        qCWarning(lcSecrets) << (bus ? "no secret service on the session bus" : "no session bus");
        const QPointer<QObject> guarded(context);
        QTimer::singleShot(0, [guarded, done] {
            if (guarded && done)
                done(SecretStore::Outcome{SecretStore::Failure::noService, {}});
        });
        return;
    }
    start(std::make_shared<Call>(Call{kind, service, account, value, *bus, context, done}));
}

} // namespace

void SecretServiceStore::read(const QString &service, const QString &account, QObject *context, Done done)
{
    run(Call::Kind::read, service, account, {}, context, done);
}

void SecretServiceStore::write(const QString &service, const QString &account, const QString &value, QObject *context,
                               Done done)
{
    run(value.isEmpty() ? Call::Kind::remove : Call::Kind::write, service, account, value, context, done);
}
