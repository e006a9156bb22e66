/*
 * Turns the secret store's outcomes into answers the AI code can show: a key or a localized
 * message for a read, and one of three results with its message for a save. Both calls pass the
 * caller's context on to the store and move the callback into the handler, which captures nothing
 * of this object.
 */
#include "aiactions/AICredentials.h"

#include "settings/Localization.h"

void AICredentials::read(QObject *context, std::function<void(const ReadOutcome &)> done) const
{
    // An ok outcome means only that the read worked; the value is not examined, so an empty key
    // also arrives as ok.
    m_store->read(service, account, context, [done = std::move(done)](const SecretStore::Outcome &outcome) {
        if (outcome.ok())
            done(ReadOutcome{true, outcome.value, {}});
        else
            done(ReadOutcome{false, {}, Localization::format(QT_TRANSLATE_NOOP("Vastel", "无法读取 AI 密钥：%@"),
                                                             SecretStore::describe(outcome))});
    });
}

void AICredentials::save(const QString &key, QObject *context, std::function<void(const SaveOutcome &)> done) const
{
    // Blank input trims to an empty string, and writing that is how a removal is requested.
    const QString trimmed = key.trimmed();
    // The store replaces the secret in one step; nothing is deleted first, so a failed
    // save leaves the old key in place.
    m_store->write(service, account, trimmed, context,
                   [removing = trimmed.isEmpty(), done = std::move(done)](const SecretStore::Outcome &outcome) {
                       // Failure is tested first, so a removal that failed reports failed; there
                       // the flag only picks the wording.
                       if (!outcome.ok())
                           done(SaveOutcome{Saved::failed,
                                            removing ? Localization::format(QT_TRANSLATE_NOOP("Vastel", "API Key 未能删除：%@"),
                                                                            SecretStore::describe(outcome))
                                                     : Localization::format(QT_TRANSLATE_NOOP("Vastel", "API Key 未能保存，原来的 Key 保持不变：%@"),
                                                                            SecretStore::describe(outcome))});
                       else if (removing)
                           done(SaveOutcome{Saved::removed, Localization::text(QT_TRANSLATE_NOOP("Vastel", "已删除保存的 API Key。"))});
                       else
                           done(SaveOutcome{Saved::stored, Localization::text(QT_TRANSLATE_NOOP("Vastel", "API Key 已保存到系统钥匙环。"))});
                   });
}
