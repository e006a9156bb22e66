#pragma once

#include "platform/SecretStore.h"

// Secrets in the freedesktop Secret Service through QtKeychain, with its insecure
// plain-text fallback turned off: where no service answers, the call fails with
// `noService` and nothing is written anywhere. QtKeychain keeps a secret under the
// attributes "server" (our service) and "user" (our account).
class SecretServiceStore final : public SecretStore {
public:
    void read(const QString &service, const QString &account, QObject *context, Done done) override;
    void write(const QString &service, const QString &account, const QString &value, QObject *context,
               Done done) override;
};
