#include "clips/ClipSourceName.h"

#include "ai/AIInstruction.h"
#include "settings/Localization.h"

#include <QHash>
#include <QMutex>

namespace {

// Sources the program names itself besides AI runs.
const char *const ownNames[] = {
    QT_TRANSLATE_NOOP("Vastel", "Vastel编辑"),
    QT_TRANSLATE_NOOP("Vastel", "应用"),
};

// Every spelling the program's own names have in the shipped languages, mapped to the
// current language's. Built once per interface language: it is asked for every clip a
// list paints or filters.
QHash<QString, QString> ownSpellings()
{
    QHash<QString, QString> spellings;
    for (const char *name : ownNames) {
        const QString key = QString::fromUtf8(name);
        for (const QString &language : Localization::shippedLanguages())
            spellings.insert(Localization::text(key, language), Localization::text(key));
    }
    return spellings;
}

} // namespace

QString ClipSourceName::shown(const QString &stored)
{
    static QMutex mutex;
    static QString builtFor;
    static QHash<QString, QString> spellings;
    {
        const QMutexLocker lock(&mutex);
        if (builtFor != Localization::currentLanguage() || spellings.isEmpty()) {
            builtFor = Localization::currentLanguage();
            spellings = ownSpellings();
        }
        const auto found = spellings.constFind(stored);
        if (found != spellings.constEnd())
            return *found;
    }
    if (stored.startsWith(AIInstruction::runMarker())) {
        if (const std::optional<QString> run = AIInstruction::shownResultSource(stored))
            return *run;
    }
    return stored;
}
