#include "settings/CountedText.h"

#include "settings/Localization.h"

#include <QCoreApplication>

#include <limits>

QString CountedText::text(const char *chineseKey, qint64 count)
{
    if (count < 0 || count > std::numeric_limits<int>::max())
        return Localization::text(chineseKey);
    // Asked for a plural form, a text with a single form comes back untranslated (Qt finds
    // no second form), as the key itself: then it is looked up as usual.
    const QString counted = QCoreApplication::translate("Vastel", chineseKey, nullptr, int(count));
    return counted == QString::fromUtf8(chineseKey) ? Localization::text(chineseKey) : counted;
}
