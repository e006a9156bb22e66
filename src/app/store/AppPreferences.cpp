/*
 * Keeps the program's settings in memory and mirrors them in UserDefaults. The constructor
 * registers fallbacks, loads the stored values while replacing unusable ones and migrating older
 * ones, and creates the template store last. From then on reads are answered from memory, and a
 * setter emits willChange(), changes the member, stores it and emits its own signal. Lists kept as
 * JSON retain their readable entries, and the stored original is set aside before it is
 * overwritten. The document-style setters also pass their value to the active export template.
 */
#include "store/AppPreferences.h"

#include "clips/HistoryRetention.h"
#include "support/AppPaths.h"
#include "support/JsonList.h"
#include "settings/LVariants.h"
#include "settings/Localization.h"

#include <QJsonArray>
#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcPreferences, "app.vastel.clipboard.preferences")

namespace {
// This text is itself the stored value, so translating or rewording it would orphan the setting of
// existing users.
const QString automaticLanguage = QStringLiteral("自动");
const QString retiredPresetID = QStringLiteral("preset.faq");
const QString replacementPresetID = QStringLiteral("preset.todos");
// Set once the retired built-in ignored applications have been taken out of the list,
// so that the user can ignore one of them again for good.
const QString ignoredAppsRetirementKey = QStringLiteral("retiredIgnoredAppsMigrated");
// Set once loadTranslationLanguage() has moved a user to automatic or found nothing stored; from
// then on a stored "简体中文" counts as the user's choice.
const QString translationMigrationKey = QStringLiteral("aiTranslationLanguageMigrated");
const QString preferredLanguagesKey = QStringLiteral("AppleLanguages");

// A QSet has no fixed order; sorting makes equal sets give equal text, so {b, a} and {a, b} both
// become "a", line break, "b".
QString joinSorted(const QSet<QString> &ids)
{
    QStringList list(ids.begin(), ids.end());
    std::sort(list.begin(), list.end());
    return list.join(u'\n');
}

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x85: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

// The space separators include the no-break space. Line breaks are not among them; splitLines()
// has already taken those out.
bool isHorizontalSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// Cuts at each single break character and drops empty pieces, so CR LF needs no special case: "a",
// CR, LF, LF, "b" gives "a" and "b". Lines of mere spaces survive and are left to the caller.
QStringList splitLines(const QString &text)
{
    QStringList lines;
    QString line;
    for (const QChar c : text) {
        if (isLineBreak(c)) {
            if (!line.isEmpty())
                lines.append(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

// Text made of spaces only ends with both bounds equal and gives an empty string.
QString trimHorizontalSpace(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isHorizontalSpace(text[begin]))
        ++begin;
    while (end > begin && isHorizontalSpace(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

// The elements of a stored client list (data holding a JSON array), or none.
std::optional<QJsonArray> storedArray(const QByteArray &bytes)
{
    QJsonParseError error;
    // Empty bytes are a parse error too, so they give none and not an empty array.
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    return document.array();
}

// A stored client list as it is kept aside when it cannot be read completely: every
// plain token taken out, since tokens are never written anywhere in the clear.
QJsonValue withoutPlainTokens(const QJsonValue &stored, const std::optional<QByteArray> &bytes)
{
    // The list may be stored as a JSON array or as data whose bytes hold one; both are searched
    // for tokens.
    std::optional<QJsonArray> array = stored.isArray() ? std::optional(stored.toArray())
                                      : bytes           ? storedArray(*bytes)
                                                        : std::nullopt;
    if (!array)
        return stored;
    bool removed = false;
    for (qsizetype i = 0; i < array->size(); ++i) {
        QJsonObject object = array->at(i).toObject();
        if (!MCPClient::holdsPlainToken(object))
            continue;
        object.remove(QStringLiteral("token"));
        array->replace(i, object);
        removed = true;
    }
    // With no token found, the value goes back exactly as it was stored and not re-encoded.
    if (!removed)
        return stored;
    // The result keeps the shape it came in: an array stays an array, data becomes the Base64 text
    // of its compact JSON.
    if (stored.isArray())
        return *array;
    return QString::fromLatin1(QJsonDocument(*array).toJson(QJsonDocument::Compact).toBase64());
}
} // namespace

AppPreferences::AppPreferences(UserDefaults &defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
{
    // Comes first, since the loading steps below read through these fallbacks.
    registerDefaults();
    loadSimpleValues();
    loadIgnoredApps();
    loadPromptTemplates();
    // The export-template store is created here, after the prompt templates: it starts
    // from the legacy document-style keys, and the active template's style is then
    // copied into the eight document-style properties.
    createTemplateStore();
}

AppPreferences &AppPreferences::shared()
{
    // Created at the first call. Held by pointer, it has no destructor run at exit, so code that
    // runs late in the shutdown can still reach it.
    static AppPreferences *instance = new AppPreferences(UserDefaults::standard());
    return *instance;
}

QString AppPreferences::defaultAiBaseURL()
{
    return QStringLiteral("https://api.openai.com/v1");
}

const QSet<QString> &AppPreferences::defaultIgnoredApps()
{
    // Serves both as the registered value of "ignoredApps" and as the list loadIgnoredApps()
    // starts from when no text is stored.
    static const QSet<QString> ids = {
        QStringLiteral("com.apple.Passwords"),
        QStringLiteral("com.apple.keychainaccess"),
        // KeePassXC: desktop-file id (also its Flatpak id) and the older id.
        QStringLiteral("org.keepassxc.KeePassXC"),
        QStringLiteral("keepassxc"),
        // Bitwarden: the id of the current packages and the Flatpak, and the older id.
        QStringLiteral("com.bitwarden.desktop"),
        QStringLiteral("bitwarden"),
        QStringLiteral("1password"),
        // GNOME Secrets, under its current and its former id.
        QStringLiteral("org.gnome.World.Secrets"),
        QStringLiteral("org.gnome.PasswordSafe"),
        // GNOME Passwords and Keys.
        QStringLiteral("org.gnome.seahorse.Application"),
        // KWalletManager of Plasma 5 and Plasma 6.
        QStringLiteral("org.kde.kwalletmanager5"),
        QStringLiteral("org.kde.kwalletmanager"),
    };
    return ids;
}

// These must stay disjoint from defaultIgnoredApps(): at a first start loadIgnoredApps() subtracts
// them from the defaults as well, and an id in both sets would be lost.
const QSet<QString> &AppPreferences::retiredBuiltInIgnoredApps()
{
    // Bitwarden's former macOS id is not retired here: on Linux it is Bitwarden's own
    // application id, ignored by default.
    static const QSet<QString> ids = {
        QStringLiteral("com.1password.1password"),
        QStringLiteral("com.agilebits.onepassword7"),
    };
    return ids;
}

void AppPreferences::registerDefaults()
{
    // These answer for keys with nothing stored. Where it matters whether the user has a value at
    // all, as in loadHistoryLimit() and loadIgnoredApps(), the stored value is examined itself,
    // because a registered one would hide its absence.
    m_defaults.registerDefaults(QJsonObject{
        {QStringLiteral("mcpPort"), defaultMcpPort},
        {QStringLiteral("theme"), QStringLiteral("system")},
        {QStringLiteral("recording"), true},
        {QStringLiteral("showStatusItem"), true},
        {QStringLiteral("historyLimit"), defaultHistoryLimit},
        {QStringLiteral("historyRetentionDays"), 0},
        {QStringLiteral("font"), QStringLiteral("Arial")},
        {QStringLiteral("fontSize"), 12},
        {QStringLiteral("tableBorders"), true},
        {QStringLiteral("tableBorderWeight"), QStringLiteral("thin")},
        {QStringLiteral("tableBorderColor"), QStringLiteral("404040")},
        {QStringLiteral("tableHeaderBold"), true},
        {QStringLiteral("tableHeaderShading"), true},
        {QStringLiteral("excelProseBorders"), false},
        {QStringLiteral("ignoredApps"), joinSorted(defaultIgnoredApps())},
    });
}

namespace {
template <typename E>
E loadEnum(const UserDefaults &defaults, const char *key, E fallback)
{
    // A missing key and a raw value that names no case both give the fallback; the stored text is
    // left as it is.
    const auto text = defaults.string(QLatin1String(key));
    return text ? fromRawValue<E>(*text).value_or(fallback) : fallback;
}
} // namespace

void AppPreferences::loadSimpleValues()
{
    const UserDefaults &d = m_defaults;
    auto text = [&d](const char *key, const QString &fallback) {
        return d.string(QLatin1String(key)).value_or(fallback);
    };
    auto flag = [&d](const char *key, bool fallback) { return d.boolean(QLatin1String(key)).value_or(fallback); };

    m_theme = loadEnum(d, "theme", AppTheme::system);
    // A missing list means every type, while a stored empty list means none. Names that are not
    // known are dropped one by one.
    if (const auto raws = d.stringList(QStringLiteral("captureTypes"))) {
        for (const QString &raw : *raws) {
            if (const auto type = CaptureType::fromRawValue(raw))
                m_captureTypes.insert(*type);
        }
    } else {
        for (const CaptureType type : CaptureType::allCases())
            m_captureTypes.insert(type);
    }
    m_cardClickAction = loadEnum(d, "cardClickAction", CardClickAction::copy);
    m_dragWordModifier = loadEnum(d, "dragWordModifier", DragModifier::option);
    m_dragExcelModifier = loadEnum(d, "dragExcelModifier", DragModifier::shift);
    m_aiEnabled = flag("aiEnabled", false);
    m_aiBaseURL = text("aiBaseURL", defaultAiBaseURL());
    m_aiModel = text("aiModel", QString());
    loadTranslationLanguage();
    m_mcpEnabled = flag("mcpEnabled", false);
    const qint64 port = d.integer(QStringLiteral("mcpPort")).value_or(defaultMcpPort);
    // The stored number is not corrected: a stored 80 is replaced by the default in memory and
    // warned about again at the next start.
    m_mcpPort = isValidMcpPort(port) ? port : defaultMcpPort;
    if (m_mcpPort != port)
        qCWarning(lcPreferences) << "stored MCP port" << port << "is outside 1024...65535; using" << m_mcpPort;
    loadMcpClients();
    m_language = loadEnum(d, "language", AppLanguage::system);
    m_recording = flag("recording", true);
    m_iCloudSync = flag("iCloudSync", false);
    loadSyncFolder();
    m_obsidianVaultPath = text("obsidianVaultPath", QString());
    m_obsidianFolder = text("obsidianFolder", QStringLiteral("Vastel"));
    m_shelfMode = loadEnum(d, "shelfMode", ShelfMode::clothesline);
    m_clotheslineTheme = loadEnum(d, "clotheslineTheme", ClotheslineTheme::minimal);
    m_shelfPinned = flag("shelfPinned", false);
    m_showStatusItem = flag("showStatusItem", true);
    loadHistoryLimit();
    // Every value that cannot be read gives 0, for ever: no clip expires by a guess.
    const qint64 retention = d.integer(QStringLiteral("historyRetentionDays")).value_or(0);
    // A number of days that historyRetentionFromDays() does not accept becomes 0; an accepted one
    // is kept unchanged.
    m_historyRetentionDays = historyRetentionFromDays(retention) ? retention : 0;
    m_font = text("font", QStringLiteral("Arial"));
    m_fontSize = d.integer(QStringLiteral("fontSize")).value_or(12);
    m_tableBorders = flag("tableBorders", true);
    m_tableBorderWeight = text("tableBorderWeight", QStringLiteral("thin"));
    m_tableBorderColor = text("tableBorderColor", QStringLiteral("404040"));
    m_tableHeaderBold = flag("tableHeaderBold", true);
    m_tableHeaderShading = flag("tableHeaderShading", true);
    m_excelProseBorders = flag("excelProseBorders", false);
}

void AppPreferences::loadSyncFolder()
{
    // A path longer than any the system takes names no folder: it is read as none, like
    // any other value that cannot be used, and stays stored until a folder is chosen.
    // (Shown as it was, megabytes of it made the settings window take a minute.)
    m_syncFolder = m_defaults.string(QStringLiteral("syncFolder")).value_or(QString());
    if (!AppPaths::fitsPathLength(m_syncFolder)) {
        qCWarning(lcPreferences) << "the stored sync folder is longer than any path (" << m_syncFolder.size()
                                 << "characters); no folder is chosen";
        m_syncFolder.clear();
    }
}

// Decides both the limit to show and whether it may remove clips. A stored 200 is shown and
// enforced; a stored 0, -5 or unreadable value shows the default without enforcing it; with
// nothing stored the default is enforced unless the limit is marked as unknown.
void AppPreferences::loadHistoryLimit()
{
    const QString key = QStringLiteral("historyLimit");
    if (m_defaults.isStored(key)) {
        // A limit below one would empty the history of every unprotected clip.
        const std::optional<qint64> stored = m_defaults.integer(key);
        m_historyLimitKnown = stored && *stored >= 1;
        m_historyLimit = m_historyLimitKnown ? *stored : defaultHistoryLimit;
        // A usable stored limit settles the question, so a mark left by an earlier start goes.
        if (m_historyLimitKnown && m_defaults.isStored(historyLimitUnknownKey))
            m_defaults.remove(historyLimitUnknownKey);
    } else {
        m_historyLimit = defaultHistoryLimit;
        // A file that could not be read may have held a limit: until the user sets one,
        // at this start and the next ones, the default removes nothing.
        if (m_defaults.startedFromUnreadableFile() && !m_defaults.isStored(historyLimitUnknownKey))
            m_defaults.setBool(historyLimitUnknownKey, true);
        // Read from the mark and not from startedFromUnreadableFile(), because at the next start
        // the file may be readable again while the lost limit is still unknown.
        m_historyLimitKnown = !m_defaults.boolean(historyLimitUnknownKey).value_or(false);
    }
    if (!m_historyLimitKnown)
        qCWarning(lcPreferences) << "no readable history limit is stored; no clip is removed by count until one is set";
}

std::optional<qint64> AppPreferences::enforcedHistoryLimit() const
{
    // None tells the caller to remove nothing by count, even though a default limit is on display.
    return m_historyLimitKnown ? std::optional<qint64>(m_historyLimit) : std::nullopt;
}

void AppPreferences::loadTranslationLanguage()
{
    const auto stored = m_defaults.string(QStringLiteral("aiTranslationLanguage"));
    if (!stored) {
        m_aiTranslationLanguage = automaticLanguage;
        // Without the mark, a user who starts on automatic and later picks "简体中文" would be moved
        // back at the next start.
        m_defaults.setBool(translationMigrationKey, true);
        return;
    }
    // Earlier versions defaulted to Simplified Chinese; move those users to automatic
    // once, and respect the choice if they pick it again later.
    if (*stored == QStringLiteral("简体中文") && !m_defaults.boolean(translationMigrationKey).value_or(false)) {
        m_aiTranslationLanguage = automaticLanguage;
        m_defaults.setString(QStringLiteral("aiTranslationLanguage"), automaticLanguage);
        m_defaults.setBool(translationMigrationKey, true);
        return;
    }
    m_aiTranslationLanguage = *stored;
}

void AppPreferences::loadMcpClients()
{
    const QString key = QStringLiteral("mcpClients");
    // With nothing stored the list stays empty, and there is nothing to warn about or set aside.
    if (!m_defaults.isStored(key))
        return;
    const auto bytes = m_defaults.data(key);
    const auto list = JsonList::decode<MCPClient>(bytes.value_or(QByteArray()));
    // The entries that could be read are used even when others had to be skipped.
    m_mcpClients = list.items;
    if (!bytes || list.lossy()) {
        qCWarning(lcPreferences).noquote() << "stored MCP clients partly unreadable, skipped" << list.skipped
                                           << "entries:" << list.error << "defaulted" << list.defaulted
                                           << list.defaultedNote;
        // Has to come before writeMcpClients() below, which replaces the stored list with the
        // readable entries alone. The value exists, as isStored() was checked above.
        m_defaults.preserveBeforeOverwrite(key, withoutPlainTokens(*m_defaults.value(key), bytes));
    }
    // Tokens stored in the clear by an earlier version are replaced by their digests now.
    const QJsonArray elements = bytes ? storedArray(*bytes).value_or(QJsonArray()) : QJsonArray();
    // One plain token is enough to write the whole list anew; without any, loading leaves the
    // stored list untouched.
    if (std::any_of(elements.begin(), elements.end(),
                    [](const QJsonValue &e) { return MCPClient::holdsPlainToken(e.toObject()); }))
        writeMcpClients();
}

void AppPreferences::loadIgnoredApps()
{
    const QString key = QStringLiteral("ignoredApps");
    const QString registered = joinSorted(defaultIgnoredApps());
    // Looks at the stored value alone: string() would also answer with the registered list and
    // could not tell a user's text from the fallback.
    const bool storedText = m_defaults.persistentDomain().value(key).isString();
    QStringList lines = splitLines(m_defaults.string(key).value_or(registered));
    QSet<QString> ids(lines.begin(), lines.end());
    // Covers a missing value and one of another type, such as a number.
    if (!storedText)
        ids = defaultIgnoredApps();

    // Runs a single time. A user who adds a retired id afterwards keeps it, because the mark is
    // set by then.
    if (!m_defaults.boolean(ignoredAppsRetirementKey).value_or(false)) {
        const QSet<QString> retired = ids & retiredBuiltInIgnoredApps();
        if (!retired.isEmpty()) {
            ids.subtract(retired);
            // Written back, or the next start would find them in the stored text again.
            m_defaults.setString(key, joinSorted(ids));
        }
        // Set even when no retired id was found, or one added later would be taken out at the
        // following start.
        m_defaults.setBool(ignoredAppsRetirementKey, true);
    }

    // The legacy list comes back at every start; it is never written.
    for (const QString &id : m_defaults.stringList(QStringLiteral("customIgnoredApps")).value_or(QStringList()))
        ids.insert(id);
    // Only the member receives the merged list here. The next change through addCustomIgnoredApp()
    // or removeCustomIgnoredApp() stores it whole, legacy ids included.
    m_ignoredApps = joinSorted(ids);
}

// Loads the templates, swaps a retired preset for its successor, brings unedited presets into the
// interface language and writes the result back at every start.
void AppPreferences::loadPromptTemplates()
{
    const QString key = QStringLiteral("promptTemplates");
    const auto bytes = m_defaults.data(key);
    const auto list = JsonList::decode<PromptTemplate>(bytes.value_or(QByteArray()));
    if (m_defaults.isStored(key) && (!bytes || list.lossy())) {
        qCWarning(lcPreferences).noquote() << "stored prompt templates partly unreadable, skipped" << list.skipped
                                           << "entries:" << list.error << "defaulted" << list.defaulted
                                           << list.defaultedNote;
        // Must precede the write at the end of this method, which overwrites the stored list in
        // any case.
        m_defaults.preserveBeforeOverwrite(key);
    }

    const QList<PromptTemplate> presets = PromptTemplate::presets();
    // An array whose every entry was unreadable counts as no list at all; an empty
    // array is the user's choice and stays empty.
    const bool usable = bytes && list.readable && !(list.items.isEmpty() && list.skipped > 0);
    // Of three stored entries with one unreadable, the other two are used; with all three
    // unreadable the presets return. A stored empty array gives an empty list.
    QList<PromptTemplate> templates = usable ? list.items : presets;

    if (usable) {
        auto retired = std::find_if(templates.begin(), templates.end(),
                                    [](const PromptTemplate &t) { return t.id == retiredPresetID; });
        if (retired != templates.end()) {
            const auto replacement = std::find_if(presets.begin(), presets.end(), [](const PromptTemplate &t) {
                return t.id == replacementPresetID;
            });
            const bool haveReplacement = std::any_of(templates.begin(), templates.end(), [](const PromptTemplate &t) {
                return t.id == replacementPresetID;
            });
            // Replacing in place keeps the position in the list. If the user already has the
            // successor, the retired entry is erased instead, so that no id occurs twice.
            if (replacement != presets.end() && !haveReplacement)
                *retired = *replacement;
            else
                templates.erase(retired);
        }

        // Presets the user never edited follow the interface language.
        for (PromptTemplate &t : templates) {
            const auto definition = std::find_if(PromptTemplate::presetDefinitions().begin(), PromptTemplate::presetDefinitions().end(),
                                           [&t](const PromptTemplate::PresetDefinition &s) {
                                               return t.id == QLatin1String(s.id);
                                           });
            // A template whose id matches no preset is the user's own and is never retitled.
            if (definition == PromptTemplate::presetDefinitions().end())
                continue;
            // Title and prompt must both still match a variant of the preset. Editing just one of
            // them keeps the whole template as the user left it.
            if (LVariants(definition->title).contains(t.title) && LVariants(definition->prompt).contains(t.prompt)) {
                t.title = Localization::text(definition->title);
                t.prompt = Localization::text(definition->prompt);
            }
        }
    }

    m_promptTemplates = templates;
    // Stores the outcome of the steps above, or the presets themselves at a first start.
    writePromptTemplates();
}

void AppPreferences::writePromptTemplates()
{
    m_defaults.setData(QStringLiteral("promptTemplates"),
                       JsonList::encode(m_promptTemplates));
}

void AppPreferences::writeMcpClients()
{
    m_defaults.setData(QStringLiteral("mcpClients"), JsonList::encode(m_mcpClients));
}

// The common path of the setters. `value` goes to the member and `stored` to the preferences, as
// enums and sets need a JSON form of their own. Equal values are not filtered out: setting the
// same one again stores it and emits both signals again.
template <typename T, typename Signal>
void AppPreferences::assign(T &member, const T &value, const char *key, const QJsonValue &stored, Signal signal)
{
    // Goes out while the member still holds the old value. The setting's own signal follows after
    // the store has been given the new one, so its receivers find both in agreement.
    Q_EMIT willChange();
    member = value;
    m_defaults.set(QLatin1String(key), stored);
    Q_EMIT(this->*signal)(member);
}

void AppPreferences::setCaptureTypes(const QSet<CaptureType> &value)
{
    QStringList raws;
    for (const CaptureType type : value)
        raws.append(type.rawValue());
    // The set's order can differ from run to run; sorted, the same choice is always stored as the
    // same list.
    std::sort(raws.begin(), raws.end());
    assign(m_captureTypes, value, "captureTypes", QJsonArray::fromStringList(raws),
           &AppPreferences::captureTypesChanged);
}

void AppPreferences::setTheme(AppTheme value)
{
    assign(m_theme, value, "theme", rawValue(value), &AppPreferences::themeChanged);
}

void AppPreferences::setCardClickAction(CardClickAction value)
{
    assign(m_cardClickAction, value, "cardClickAction", rawValue(value), &AppPreferences::cardClickActionChanged);
}

void AppPreferences::setDragWordModifier(DragModifier value)
{
    assign(m_dragWordModifier, value, "dragWordModifier", rawValue(value), &AppPreferences::dragWordModifierChanged);
}

void AppPreferences::setDragExcelModifier(DragModifier value)
{
    assign(m_dragExcelModifier, value, "dragExcelModifier", rawValue(value),
           &AppPreferences::dragExcelModifierChanged);
}

void AppPreferences::setAiEnabled(bool value)
{
    assign(m_aiEnabled, value, "aiEnabled", value, &AppPreferences::aiEnabledChanged);
}

void AppPreferences::setAiBaseURL(const QString &value)
{
    assign(m_aiBaseURL, value, "aiBaseURL", value, &AppPreferences::aiBaseURLChanged);
}

void AppPreferences::setAiModel(const QString &value)
{
    assign(m_aiModel, value, "aiModel", value, &AppPreferences::aiModelChanged);
}

void AppPreferences::setAiTranslationLanguage(const QString &value)
{
    assign(m_aiTranslationLanguage, value, "aiTranslationLanguage", value,
           &AppPreferences::aiTranslationLanguageChanged);
}

// Does the steps of assign() by hand, because the list is stored as encoded data through
// writePromptTemplates().
void AppPreferences::setPromptTemplates(const QList<PromptTemplate> &value)
{
    Q_EMIT willChange();
    m_promptTemplates = value;
    writePromptTemplates();
    Q_EMIT promptTemplatesChanged(m_promptTemplates);
}

void AppPreferences::setMcpEnabled(bool value)
{
    assign(m_mcpEnabled, value, "mcpEnabled", value, &AppPreferences::mcpEnabledChanged);
}

std::optional<QString> AppPreferences::setMcpPort(qint64 value)
{
    // A refused port changes nothing and emits nothing; the caller gets the message to show. No
    // value returned means the port was taken.
    if (!isValidMcpPort(value))
        return Localization::text("端口无效");
    assign(m_mcpPort, value, "mcpPort", value, &AppPreferences::mcpPortChanged);
    return std::nullopt;
}

// Stores through writeMcpClients(), the same encoding that loadMcpClients() reads back.
void AppPreferences::setMcpClients(const QList<MCPClient> &value)
{
    Q_EMIT willChange();
    m_mcpClients = value;
    writeMcpClients();
    Q_EMIT mcpClientsChanged(m_mcpClients);
}

void AppPreferences::setLanguage(AppLanguage value)
{
    Q_EMIT willChange();
    m_language = value;
    m_defaults.setString(QStringLiteral("language"), rawValue(value));
    // The choice is kept twice: under "language" for this class and as a list of preferred
    // languages. When a language gives no list, the key is removed so that an earlier choice does
    // not linger.
    if (const auto languages = preferredLanguages(value))
        m_defaults.setStringList(preferredLanguagesKey, *languages);
    else
        m_defaults.remove(preferredLanguagesKey);
    Q_EMIT languageChanged(m_language);
}

void AppPreferences::setRecording(bool value)
{
    assign(m_recording, value, "recording", value, &AppPreferences::recordingChanged);
}

void AppPreferences::setICloudSync(bool value)
{
    assign(m_iCloudSync, value, "iCloudSync", value, &AppPreferences::iCloudSyncChanged);
}

void AppPreferences::setSyncFolder(const QString &value)
{
    assign(m_syncFolder, value, "syncFolder", value, &AppPreferences::syncFolderChanged);
}

void AppPreferences::setObsidianVaultPath(const QString &value)
{
    assign(m_obsidianVaultPath, value, "obsidianVaultPath", value, &AppPreferences::obsidianVaultPathChanged);
}

void AppPreferences::setObsidianFolder(const QString &value)
{
    assign(m_obsidianFolder, value, "obsidianFolder", value, &AppPreferences::obsidianFolderChanged);
}

void AppPreferences::setShelfMode(ShelfMode value)
{
    assign(m_shelfMode, value, "shelfMode", rawValue(value), &AppPreferences::shelfModeChanged);
}

void AppPreferences::setClotheslineTheme(ClotheslineTheme value)
{
    assign(m_clotheslineTheme, value, "clotheslineTheme", rawValue(value), &AppPreferences::clotheslineThemeChanged);
}

void AppPreferences::setShelfPinned(bool value)
{
    assign(m_shelfPinned, value, "shelfPinned", value, &AppPreferences::shelfPinnedChanged);
}

void AppPreferences::setShowStatusItem(bool value)
{
    assign(m_showStatusItem, value, "showStatusItem", value, &AppPreferences::showStatusItemChanged);
}

void AppPreferences::setHistoryLimit(qint64 value)
{
    // The user's own choice applies, whatever was unknown before.
    UserDefaults::Batch batch(m_defaults);
    // Set before assign() emits historyLimitChanged(), so that a receiver calling
    // enforcedHistoryLimit() already gets the new limit.
    m_historyLimitKnown = true;
    // The mark has to go as well, or it would outlive the uncertainty it stands for.
    if (m_defaults.isStored(historyLimitUnknownKey))
        m_defaults.remove(historyLimitUnknownKey);
    assign(m_historyLimit, value, "historyLimit", value, &AppPreferences::historyLimitChanged);
}

void AppPreferences::setHistoryRetentionDays(qint64 value)
{
    assign(m_historyRetentionDays, value, "historyRetentionDays", value, &AppPreferences::historyRetentionDaysChanged);
}

// The eight document-style setters below also update the active export template once
// the template store exists (not while a template's style is being copied in).

void AppPreferences::setFont(const QString &value)
{
    assign(m_font, value, "font", value, &AppPreferences::fontChanged);
    // Runs after fontChanged() has been emitted, so receivers of that signal may still see the
    // template's former font. The setters below follow the same order.
    writeBackToTemplate([&](ExportTemplateStyle &style) { style.body.westernFont = value; });
}

void AppPreferences::setFontSize(qint64 value)
{
    assign(m_fontSize, value, "fontSize", value, &AppPreferences::fontSizeChanged);
    writeBackToTemplate([&](ExportTemplateStyle &style) { style.body.size = value; });
}

void AppPreferences::setTableBorders(bool value)
{
    assign(m_tableBorders, value, "tableBorders", value, &AppPreferences::tableBordersChanged);
    writeBackToTemplate([&](ExportTemplateStyle &style) { style.tableBorders = value; });
}

void AppPreferences::setTableBorderWeight(const QString &value)
{
    // Any text is stored and announced, but the template's field is an enum: a text that names no
    // weight leaves the template unchanged.
    assign(m_tableBorderWeight, value, "tableBorderWeight", value, &AppPreferences::tableBorderWeightChanged);
    if (const auto weight = fromRawValue<TableStyle::Weight>(value))
        writeBackToTemplate([&](ExportTemplateStyle &style) { style.tableBorderWeight = *weight; });
}

void AppPreferences::setTableBorderColor(const QString &value)
{
    assign(m_tableBorderColor, value, "tableBorderColor", value, &AppPreferences::tableBorderColorChanged);
    writeBackToTemplate([&](ExportTemplateStyle &style) { style.tableBorderColor = value; });
}

void AppPreferences::setTableHeaderBold(bool value)
{
    assign(m_tableHeaderBold, value, "tableHeaderBold", value, &AppPreferences::tableHeaderBoldChanged);
    writeBackToTemplate([&](ExportTemplateStyle &style) { style.tableHeaderBold = value; });
}

void AppPreferences::setTableHeaderShading(bool value)
{
    assign(m_tableHeaderShading, value, "tableHeaderShading", value, &AppPreferences::tableHeaderShadingChanged);
    writeBackToTemplate([&](ExportTemplateStyle &style) { style.tableHeaderShading = value; });
}

void AppPreferences::setExcelProseBorders(bool value)
{
    assign(m_excelProseBorders, value, "excelProseBorders", value, &AppPreferences::excelProseBordersChanged);
    writeBackToTemplate([&](ExportTemplateStyle &style) { style.excelProseBorders = value; });
}

void AppPreferences::setIgnoredApps(const QString &value)
{
    assign(m_ignoredApps, value, "ignoredApps", value, &AppPreferences::ignoredAppsChanged);
}

// Gives copies in list order. Changing one has no effect until it is handed to
// savePromptTemplate().
QList<PromptTemplate> AppPreferences::enabledPromptTemplates() const
{
    QList<PromptTemplate> enabled;
    std::copy_if(m_promptTemplates.begin(), m_promptTemplates.end(), std::back_inserter(enabled),
                 [](const PromptTemplate &t) { return t.enabled; });
    return enabled;
}

void AppPreferences::savePromptTemplate(const PromptTemplate &promptTemplate)
{
    // A copy is edited, so that willChange() still goes out with the old list in place.
    QList<PromptTemplate> list = m_promptTemplates;
    auto it = std::find_if(list.begin(), list.end(),
                           [&promptTemplate](const PromptTemplate &t) { return t.id == promptTemplate.id; });
    // An id already in the list is replaced where it stands; a new one goes to the end.
    if (it != list.end())
        *it = promptTemplate;
    else
        list.append(promptTemplate);
    setPromptTemplates(list);
}

void AppPreferences::setPromptTemplateEnabled(const QString &id, bool enabled)
{
    updatePromptTemplate(id, [enabled](PromptTemplate &t) { t.enabled = enabled; });
}

void AppPreferences::setPromptShortcut(const std::optional<KeyboardShortcut> &shortcut, const QString &id)
{
    updatePromptTemplate(id, [&shortcut](PromptTemplate &t) { t.shortcut = shortcut; });
}

// Applies `change` to a copy of the list and sets that copy as a whole, so one changed field means
// one write and one pair of signals.
void AppPreferences::updatePromptTemplate(const QString &id, const std::function<void(PromptTemplate &)> &change)
{
    QList<PromptTemplate> list = m_promptTemplates;
    auto it = std::find_if(list.begin(), list.end(), [&id](const PromptTemplate &t) { return t.id == id; });
    // An unknown id ends here, with nothing written and no signal.
    if (it == list.end())
        return;
    change(*it);
    setPromptTemplates(list);
}

void AppPreferences::deletePromptTemplate(const QString &id)
{
    QList<PromptTemplate> list = m_promptTemplates;
    // Takes out every entry with the id. Unlike updatePromptTemplate(), an unknown id still stores
    // the list and emits the signals. Deleting the last template leaves an empty list, which
    // loadPromptTemplates() respects.
    list.removeIf([&id](const PromptTemplate &t) { return t.id == id; });
    setPromptTemplates(list);
}

// Reads the free text anew at each call, one id per line. Spaces around an id, blank lines and
// repeats do not count: "  org.a ", a blank line and "org.a" give one id.
QSet<QString> AppPreferences::ignoredBundleIDs() const
{
    QSet<QString> ids;
    for (const QString &line : splitLines(m_ignoredApps)) {
        const QString id = trimHorizontalSpace(line);
        if (!id.isEmpty())
            ids.insert(id);
    }
    return ids;
}

void AppPreferences::addCustomIgnoredApp(const QString &bundleID)
{
    const QString id = bundleID.trimmed();
    // A name of white space only would add a blank line, so it is dropped without a signal.
    if (id.isEmpty())
        return;
    // Going through the set makes a second adding of the same id harmless and tidies the text:
    // adding "c" to "b" and " a" stores a, b and c, sorted and trimmed.
    QSet<QString> ids = ignoredBundleIDs();
    ids.insert(id);
    setIgnoredApps(joinSorted(ids));
}

void AppPreferences::removeCustomIgnoredApp(const QString &bundleID)
{
    QSet<QString> ids = ignoredBundleIDs();
    // Compared exactly, case included. A built-in id can be removed for good too: the list is
    // stored as text afterwards, and loadIgnoredApps() turns to the defaults only when no text is
    // stored.
    ids.remove(bundleID);
    setIgnoredApps(joinSorted(ids));
}
