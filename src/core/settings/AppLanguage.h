#pragma once

#include "settings/EnumTitles.h"

#include <QStringList>

// The interface language. The choice takes effect at the next start: it is stored as
// the preferred-languages list that start-up reads (see Localization).
enum class AppLanguage { system, chinese, english };

template <>
struct EnumCases<AppLanguage> {
    static constexpr EnumCase<AppLanguage> cases[] = {
        {AppLanguage::system, "system"},
        {AppLanguage::chinese, "chinese"},
        {AppLanguage::english, "english"},
    };
};

// The preferred-languages list stored for a choice; none for system (the key is removed
// and the desktop's locale decides).
inline std::optional<QStringList> preferredLanguages(AppLanguage language)
{
    switch (language) {
    case AppLanguage::chinese:
        return QStringList{QStringLiteral("zh-Hans")};
    case AppLanguage::english:
        return QStringList{QStringLiteral("en")};
    case AppLanguage::system:
        break;
    }
    return std::nullopt;
}
