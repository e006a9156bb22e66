#include "settings/Localization.h"
#include "settings/CountedText.h"

#include "settings/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QMutex>
#include <QStringList>
#include <QTranslator>

#include <map>
#include <memory>
#include <vector>

namespace {
const char *const context = "Vastel";
const QString tableFolder = QStringLiteral(":/i18n");

// The tables of each language, loaded on first use and kept for the process. Pool
// threads look texts up too (a clip's source name while a list is prepared), so the
// maps and the current language are read and filled under this lock. A table once
// loaded is never changed or freed, so what a lookup returns stays valid without it.
using Tables = std::vector<std::unique_ptr<QTranslator>>;

QMutex &tablesLock()
{
    static QMutex mutex;
    return mutex;
}

const Tables &tablesFor(const QString &language)
{
    static std::map<QString, Tables> all;
    const QMutexLocker lock(&tablesLock());
    auto it = all.find(language);
    if (it != all.end())
        return it->second;
    Tables tables;
    if (language != Localization::sourceLanguage) {
        const QStringList files = QDir(tableFolder).entryList({QStringLiteral("*_%1.qm").arg(language)}, QDir::Files,
                                                              QDir::Name);
        for (const QString &file : files) {
            auto translator = std::make_unique<QTranslator>();
            if (translator->load(QDir(tableFolder).filePath(file)))
                tables.push_back(std::move(translator));
        }
    }
    return all.emplace(language, std::move(tables)).first->second;
}

// Qt's own texts (the text fields' menus, the file dialogs) come from the catalogues Qt
// ships for each language, beside ours. The source language's catalogues are the
// Simplified Chinese ones; English needs none.
const char *const qtCatalogues[] = {"qtbase", "qtwebengine"};

const Tables &qtTablesFor(const QString &language)
{
    static std::map<QString, Tables> all;
    const QMutexLocker lock(&tablesLock());
    auto it = all.find(language);
    if (it != all.end())
        return it->second;
    Tables tables;
    const QLocale locale = Localization::locale(language);
    if (locale.language() != QLocale::English) {
        const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        for (const char *catalogue : qtCatalogues) {
            auto translator = std::make_unique<QTranslator>();
            if (translator->load(locale, QLatin1String(catalogue), QStringLiteral("_"), folder))
                tables.push_back(std::move(translator));
            else
                qWarning("Qt's %s texts for %s not found in %s", catalogue, qPrintable(language), qPrintable(folder));
        }
    }
    return all.emplace(language, std::move(tables)).first->second;
}

QString &current()
{
    static QString language = Localization::sourceLanguage;
    return language;
}

QString currentUnderLock()
{
    const QMutexLocker lock(&tablesLock());
    return current();
}
} // namespace

QString Localization::text(const char *chineseKey)
{
    return QCoreApplication::translate(context, chineseKey);
}

QString Localization::text(const QString &chineseKey)
{
    return QCoreApplication::translate(context, chineseKey.toUtf8().constData());
}

QString Localization::text(const QString &chineseKey, const QString &language)
{
    const QByteArray key = chineseKey.toUtf8();
    for (const auto &table : tablesFor(language)) {
        const QString translated = table->translate(context, key.constData());
        if (!translated.isEmpty())
            return translated;
    }
    return chineseKey;
}

QString Localization::format(const char *chineseKey, const QString &argument)
{
    return substitute(text(chineseKey), {argument});
}

QString Localization::format(const char *chineseKey, qint64 number)
{
    return substitute(CountedText::text(chineseKey, number), {QString::number(number)});
}

QString Localization::sentences(const QStringList &looked)
{
    QString result;
    for (const QString &sentence : looked) {
        if (sentence.isEmpty())
            continue;
        // CJK punctuation and ideographs start at U+2E80 (and the full-width forms after).
        if (!result.isEmpty() && result.back().unicode() < 0x2E80 && !result.back().isSpace())
            result += u' ';
        result += sentence;
    }
    return result;
}

QString Localization::substitute(const QString &pattern, const QStringList &arguments)
{
    QString result;
    result.reserve(pattern.size());
    qsizetype from = 0;
    for (const QString &argument : arguments) {
        const qsizetype at = pattern.indexOf(QLatin1String("%@"), from);
        if (at < 0)
            break;
        result += QStringView(pattern).mid(from, at - from);
        result += argument;
        from = at + 2;
    }
    result += QStringView(pattern).mid(from);
    return result;
}

QStringList Localization::shippedLanguages()
{
    QStringList languages{sourceLanguage};
    for (const QString &file : QDir(tableFolder).entryList({QStringLiteral("*_*.qm")}, QDir::Files, QDir::Name)) {
        const QString language = file.section(u'_', -1).chopped(3);
        if (!language.isEmpty() && !languages.contains(language))
            languages.append(language);
    }
    return languages;
}

QString Localization::chooseLanguage(const std::optional<QStringList> &preferred, const QStringList &systemLanguages)
{
    const QStringList shipped = shippedLanguages();
    const QStringList candidates = preferred.value_or(QStringList()) + systemLanguages;
    for (const QString &tag : candidates) {
        const QString primary = tag.section(u'-', 0, 0).section(u'_', 0, 0).toLower();
        if (primary == QStringLiteral("zh"))
            return sourceLanguage;
        for (const QString &language : shipped) {
            if (language != sourceLanguage && primary == language.toLower())
                return language;
        }
    }
    return QStringLiteral("en");
}

void Localization::install(const QString &language)
{
    const QString previous = currentUnderLock();
    // The tables of every shipped language are loaded here, on the main thread, rather
    // than by whichever pool thread first asks for a text in another language.
    for (const QString &shipped : shippedLanguages())
        tablesFor(shipped);
    for (const Tables *tables : {&tablesFor(previous), &qtTablesFor(previous)}) {
        for (const auto &table : *tables)
            QCoreApplication::removeTranslator(table.get());
    }
    for (const Tables *tables : {&tablesFor(language), &qtTablesFor(language)}) {
        for (const auto &table : *tables)
            QCoreApplication::installTranslator(table.get());
    }
    {
        const QMutexLocker lock(&tablesLock());
        current() = language;
    }
    // Dates and numbers are written as the interface's language writes them, not as the
    // desktop's: a Chinese interface on an English or German desktop showed English dates
    // and German decimal commas beside Chinese words.
    QLocale::setDefault(locale(language));
}

QLocale Localization::locale(const QString &language)
{
    if (language == sourceLanguage)
        return QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    return QLocale(language);
}

QString Localization::installPreferredLanguage(const UserDefaults &defaults)
{
    const QString language =
        chooseLanguage(defaults.stringList(QStringLiteral("AppleLanguages")), QLocale::system().uiLanguages());
    install(language);
    return language;
}

QString Localization::currentLanguage()
{
    return currentUnderLock();
}
