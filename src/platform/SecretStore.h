#pragma once

#include <QObject>
#include <QString>

#include <functional>

// The desktop's store of secrets (on Linux the freedesktop Secret Service: GNOME Keyring,
// KWallet, KeePassXC), where the keys of the services the program calls are kept, never
// in a file of ours. A secret is named by a service and an account. The desktop's store
// answers over D-Bus and may ask the user to unlock it, so every call answers later, on
// the main thread, through `done`; an answer whose `context` is gone is dropped, so a
// late answer never reaches a closed page.
class SecretStore {
public:
    enum class Failure {
        none,
        noService, // no secret service answers on this desktop
        denied,    // the store is locked and the user did not unlock it, or refused
        other,     // the service failed otherwise (its own words go to the log only)
    };
    struct Outcome {
        Failure failure = Failure::none;
        QString value; // what was read; empty when nothing is stored
        bool ok() const { return failure == Failure::none; }
    };
    using Done = std::function<void(const Outcome &outcome)>;

    virtual ~SecretStore() = default;

    // Reads a secret. One that was never stored is no failure: its value is empty; one
    // that is stored but could not be reached (a locked keyring left locked) is `denied`.
    virtual void read(const QString &service, const QString &account, QObject *context, Done done) = 0;
    // Stores `value` in place of the secret held before; when storing fails, the old
    // secret stays as it was. An empty value deletes the secret (deleting one that is
    // not there is no failure).
    virtual void write(const QString &service, const QString &account, const QString &value, QObject *context,
                       Done done) = 0;

    // Why a call failed, in the program's words and the interface language.
    static QString describe(const Outcome &outcome);
};
