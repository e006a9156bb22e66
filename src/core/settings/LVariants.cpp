/*
 * Collects a key's texts through Localization, appending the key itself only when no lookup has
 * already returned it.
 */
#include "settings/LVariants.h"

#include "settings/Localization.h"

QStringList LVariants(const QString &key)
{
    QStringList variants{Localization::text(key)};
    for (const QString &language : Localization::shippedLanguages())
        variants.append(Localization::text(key, language));
    if (!variants.contains(key))
        variants.append(key);
    return variants;
}
