#pragma once

#include "platform/SecretStore.h"

// Secrets in the freedesktop Secret Service through QtKeychain, with its insecure
// plain-text fallback turned off: where the session has no bus, or no service answers on
// it, the call fails with `noService`, nothing is written anywhere and no bus is started.
// QtKeychain keeps a secret under the attributes "server" (our service) and "user" (our
// account). A call that fails on a connection the service no longer knows (it restarted)
// is made once more on a new one; an item the service keeps locked is `denied`.
class SecretServiceStore final : public SecretStore {
public:
    void read(const QString &service, const QString &account, QObject *context, Done done) override;
    void write(const QString &service, const QString &account, const QString &value, QObject *context,
               Done done) override;
};
