#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

class UserDefaults;

// Interface texts are Chinese literals that double as their own lookup keys; the
// English table is a Qt translation under the context "Vastel", built by lrelease from
// translations/*_en.ts and embedded as :/i18n/<topic>_en.qm.
//
// The interface language is chosen once at start: the preferred-languages list stored
// in the settings ("AppleLanguages", written when the user picks a language), else the
// desktop's locale. A change in the settings therefore takes effect at the next start.
// Dates and numbers follow the interface language too (the default QLocale), not the
// desktop's locale.
class Localization {
public:
    // The Chinese source texts' language; it has no table of its own.
    static inline const QString sourceLanguage = QStringLiteral("zh-Hans");

    // The text for the current interface language (the key itself when no table has it).
    static QString text(const char *chineseKey);
    static QString text(const QString &chineseKey);
    // The text in one shipped language (the key when that language's tables lack it).
    static QString text(const QString &chineseKey, const QString &language);

    // Looks the key up, then replaces the first "%@" of the result by `argument`.
    // A plain text replacement, not a printf-style format.
    static QString format(const char *chineseKey, const QString &argument);
    static QString format(const char *chineseKey, qint64 number);

    // Replaces the "%@" placeholders of `pattern` left to right by the arguments.
    static QString substitute(const QString &pattern, const QStringList &arguments);
    // Sentences looked up one by one, put together as their language writes them: one
    // ending in Chinese punctuation ("。") is followed directly, any other by a space.
    static QString sentences(const QStringList &looked);

    // Every language the program ships, the source language first, then the languages
    // of the embedded tables ("en").
    static QStringList shippedLanguages();
    // The shipped language for a user: the first of `preferred`, then of the desktop's
    // `systemLanguages` (BCP 47 tags such as "zh-CN", "en-GB"), that names a shipped
    // language; English when none does, as the likelier second language of a desktop
    // set to another one.
    static QString chooseLanguage(const std::optional<QStringList> &preferred, const QStringList &systemLanguages);
    // Makes `language` the interface language: installs its tables on the application
    // (none of ours for the source language) and Qt's own for Qt's texts (none for
    // English). Call after the application object exists.
    static void install(const QString &language);
    // Chooses from the stored preferred languages and the system locale, and installs.
    static QString installPreferredLanguage(const UserDefaults &defaults);
    // The language last installed (the source language before any install).
    static QString currentLanguage();
    // The locale that writes dates and numbers in a shipped language. Installing a
    // language makes it the default locale, so that QLocale() follows the interface.
    static QLocale locale(const QString &language);
};
