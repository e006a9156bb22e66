#pragma once

#include "clips/CaptureType.h"
#include "settings/AppLanguage.h"
#include "settings/AppTheme.h"
#include "settings/CardClickAction.h"
#include "settings/ClotheslineTheme.h"
#include "settings/DragModifier.h"
#include "settings/KeyboardShortcut.h"
#include "settings/MCPClient.h"
#include "settings/PromptTemplate.h"
#include "settings/ShelfMode.h"
#include "settings/UserDefaults.h"
#include "store/ExportTemplateStore.h"
#include "styles/DocumentStyle.h"
#include "styles/TableStyle.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The one settings store of the program. Every preference is a property persisted in
// the user defaults under a key equal to its name, loaded once at start (missing,
// mistyped or unrecognised values load as the documented fallback and stay on disk
// untouched) and written back on every assignment, also of an unchanged value. Each
// setter emits willChange() first and the property's own signal after the value is
// stored and written.
//
// Main thread only.
class AppPreferences final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QSet<CaptureType> captureTypes READ captureTypes WRITE setCaptureTypes NOTIFY captureTypesChanged)
    Q_PROPERTY(AppTheme theme READ theme WRITE setTheme NOTIFY themeChanged)
    Q_PROPERTY(CardClickAction cardClickAction READ cardClickAction WRITE setCardClickAction NOTIFY cardClickActionChanged)
    Q_PROPERTY(DragModifier dragWordModifier READ dragWordModifier WRITE setDragWordModifier NOTIFY dragWordModifierChanged)
    Q_PROPERTY(DragModifier dragExcelModifier READ dragExcelModifier WRITE setDragExcelModifier NOTIFY dragExcelModifierChanged)
    Q_PROPERTY(bool aiEnabled READ aiEnabled WRITE setAiEnabled NOTIFY aiEnabledChanged)
    Q_PROPERTY(QString aiBaseURL READ aiBaseURL WRITE setAiBaseURL NOTIFY aiBaseURLChanged)
    Q_PROPERTY(QString aiModel READ aiModel WRITE setAiModel NOTIFY aiModelChanged)
    Q_PROPERTY(QString aiTranslationLanguage READ aiTranslationLanguage WRITE setAiTranslationLanguage NOTIFY aiTranslationLanguageChanged)
    Q_PROPERTY(QList<PromptTemplate> promptTemplates READ promptTemplates WRITE setPromptTemplates NOTIFY promptTemplatesChanged)
    Q_PROPERTY(bool mcpEnabled READ mcpEnabled WRITE setMcpEnabled NOTIFY mcpEnabledChanged)
    Q_PROPERTY(qint64 mcpPort READ mcpPort WRITE setMcpPort NOTIFY mcpPortChanged)
    Q_PROPERTY(QList<MCPClient> mcpClients READ mcpClients WRITE setMcpClients NOTIFY mcpClientsChanged)
    Q_PROPERTY(AppLanguage language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(bool recording READ recording WRITE setRecording NOTIFY recordingChanged)
    Q_PROPERTY(bool iCloudSync READ iCloudSync WRITE setICloudSync NOTIFY iCloudSyncChanged)
    Q_PROPERTY(QString syncFolder READ syncFolder WRITE setSyncFolder NOTIFY syncFolderChanged)
    Q_PROPERTY(QString obsidianVaultPath READ obsidianVaultPath WRITE setObsidianVaultPath NOTIFY obsidianVaultPathChanged)
    Q_PROPERTY(QString obsidianFolder READ obsidianFolder WRITE setObsidianFolder NOTIFY obsidianFolderChanged)
    Q_PROPERTY(ShelfMode shelfMode READ shelfMode WRITE setShelfMode NOTIFY shelfModeChanged)
    Q_PROPERTY(ClotheslineTheme clotheslineTheme READ clotheslineTheme WRITE setClotheslineTheme NOTIFY clotheslineThemeChanged)
    Q_PROPERTY(bool shelfPinned READ shelfPinned WRITE setShelfPinned NOTIFY shelfPinnedChanged)
    Q_PROPERTY(bool showStatusItem READ showStatusItem WRITE setShowStatusItem NOTIFY showStatusItemChanged)
    Q_PROPERTY(qint64 historyLimit READ historyLimit WRITE setHistoryLimit NOTIFY historyLimitChanged)
    Q_PROPERTY(qint64 historyRetentionDays READ historyRetentionDays WRITE setHistoryRetentionDays NOTIFY historyRetentionDaysChanged)
    Q_PROPERTY(QString font READ font WRITE setFont NOTIFY fontChanged)
    Q_PROPERTY(qint64 fontSize READ fontSize WRITE setFontSize NOTIFY fontSizeChanged)
    Q_PROPERTY(bool tableBorders READ tableBorders WRITE setTableBorders NOTIFY tableBordersChanged)
    Q_PROPERTY(QString tableBorderWeight READ tableBorderWeight WRITE setTableBorderWeight NOTIFY tableBorderWeightChanged)
    Q_PROPERTY(QString tableBorderColor READ tableBorderColor WRITE setTableBorderColor NOTIFY tableBorderColorChanged)
    Q_PROPERTY(bool tableHeaderBold READ tableHeaderBold WRITE setTableHeaderBold NOTIFY tableHeaderBoldChanged)
    Q_PROPERTY(bool tableHeaderShading READ tableHeaderShading WRITE setTableHeaderShading NOTIFY tableHeaderShadingChanged)
    Q_PROPERTY(bool excelProseBorders READ excelProseBorders WRITE setExcelProseBorders NOTIFY excelProseBordersChanged)
    Q_PROPERTY(QString ignoredApps READ ignoredApps WRITE setIgnoredApps NOTIFY ignoredAppsChanged)

public:
    // Loads (and migrates) every preference from `defaults`, which must outlive the store.
    explicit AppPreferences(UserDefaults &defaults, QObject *parent = nullptr);

    // The program's one instance on UserDefaults::standard(), created on first use and
    // kept until the process ends.
    static AppPreferences &shared();

    // The store the preferences live in; other components keep their own keys there
    // ("hasOpened", "shortcut.*", "clipGroups", ...).
    UserDefaults &defaults() const { return m_defaults; }

    // Fallbacks that more than one component needs.
    static constexpr qint64 defaultMcpPort = 39817;
    // The ports the MCP endpoint may use: the setter, the loader and the server all
    // accept exactly these (below 1024 needs privileges an agent's user lacks).
    static constexpr bool isValidMcpPort(qint64 port) { return port >= 1024 && port <= 65535; }
    static constexpr qint64 defaultHistoryLimit = 100;
    static QString defaultAiBaseURL();

    QSet<CaptureType> captureTypes() const { return m_captureTypes; }
    AppTheme theme() const { return m_theme; }
    CardClickAction cardClickAction() const { return m_cardClickAction; }
    DragModifier dragWordModifier() const { return m_dragWordModifier; }
    DragModifier dragExcelModifier() const { return m_dragExcelModifier; }
    bool aiEnabled() const { return m_aiEnabled; }
    QString aiBaseURL() const { return m_aiBaseURL; }
    QString aiModel() const { return m_aiModel; }
    // "自动" means automatic.
    QString aiTranslationLanguage() const { return m_aiTranslationLanguage; }
    QList<PromptTemplate> promptTemplates() const { return m_promptTemplates; }
    bool mcpEnabled() const { return m_mcpEnabled; }
    qint64 mcpPort() const { return m_mcpPort; }
    QList<MCPClient> mcpClients() const { return m_mcpClients; }
    AppLanguage language() const { return m_language; }
    bool recording() const { return m_recording; }
    bool iCloudSync() const { return m_iCloudSync; }
    // The folder a sync tool shares between the user's computers (see LocalSyncFolder);
    // empty until the user chooses one.
    QString syncFolder() const { return m_syncFolder; }
    QString obsidianVaultPath() const { return m_obsidianVaultPath; }
    QString obsidianFolder() const { return m_obsidianFolder; }
    ShelfMode shelfMode() const { return m_shelfMode; }
    ClotheslineTheme clotheslineTheme() const { return m_clotheslineTheme; }
    bool shelfPinned() const { return m_shelfPinned; }
    bool showStatusItem() const { return m_showStatusItem; }
    // Unprotected clips kept; pinned, favourite and grouped clips do not count.
    qint64 historyLimit() const { return m_historyLimit; }
    // The limit the history is trimmed to: none while historyLimit() is only a fallback
    // for a value that was there but could not be read (a damaged preferences file, a
    // value of another type or below one), so that a limit nobody chose never deletes
    // clips. The damage of a whole file is remembered (historyLimitUnknownKey) until the
    // user sets a limit; a plain absent value is the registered default and applies.
    std::optional<qint64> enforcedHistoryLimit() const;
    static inline const QString historyLimitUnknownKey = QStringLiteral("historyLimitUnknown");
    // 0 means for ever (see HistoryRetention).
    qint64 historyRetentionDays() const { return m_historyRetentionDays; }
    // The eight document-style preferences. They mirror the active export template's
    // style; the template synchronisation is added with the template store.
    QString font() const { return m_font; }
    qint64 fontSize() const { return m_fontSize; }
    bool tableBorders() const { return m_tableBorders; }
    // "thin", "medium" or "thick"; any other text is kept as it is.
    QString tableBorderWeight() const { return m_tableBorderWeight; }
    // Six hexadecimal digits without "#".
    QString tableBorderColor() const { return m_tableBorderColor; }
    bool tableHeaderBold() const { return m_tableHeaderBold; }
    bool tableHeaderShading() const { return m_tableHeaderShading; }
    bool excelProseBorders() const { return m_excelProseBorders; }
    // Application ids whose copies are not captured, one per line.
    QString ignoredApps() const { return m_ignoredApps; }

    void setCaptureTypes(const QSet<CaptureType> &value);
    void setTheme(AppTheme value);
    void setCardClickAction(CardClickAction value);
    void setDragWordModifier(DragModifier value);
    void setDragExcelModifier(DragModifier value);
    void setAiEnabled(bool value);
    void setAiBaseURL(const QString &value);
    void setAiModel(const QString &value);
    void setAiTranslationLanguage(const QString &value);
    void setPromptTemplates(const QList<PromptTemplate> &value);
    void setMcpEnabled(bool value);
    // A port outside 1024...65535 changes nothing and is answered with "端口无效".
    std::optional<QString> setMcpPort(qint64 value);
    void setMcpClients(const QList<MCPClient> &value);
    // Also stores the preferred-languages list read at the next start.
    void setLanguage(AppLanguage value);
    void setRecording(bool value);
    void setICloudSync(bool value);
    void setSyncFolder(const QString &value);
    void setObsidianVaultPath(const QString &value);
    void setObsidianFolder(const QString &value);
    void setShelfMode(ShelfMode value);
    void setClotheslineTheme(ClotheslineTheme value);
    void setShelfPinned(bool value);
    void setShowStatusItem(bool value);
    void setHistoryLimit(qint64 value);
    void setHistoryRetentionDays(qint64 value);
    void setFont(const QString &value);
    void setFontSize(qint64 value);
    void setTableBorders(bool value);
    void setTableBorderWeight(const QString &value);
    void setTableBorderColor(const QString &value);
    void setTableHeaderBold(bool value);
    void setTableHeaderShading(bool value);
    void setExcelProseBorders(bool value);
    void setIgnoredApps(const QString &value);

    // Prompt templates.
    // The enabled templates in list order.
    QList<PromptTemplate> enabledPromptTemplates() const;
    // Replaces the first template with the same id in place, or appends.
    void savePromptTemplate(const PromptTemplate &promptTemplate);
    // Changes the first template with that id; nothing happens for an unknown id.
    void setPromptTemplateEnabled(const QString &id, bool enabled);
    void setPromptShortcut(const std::optional<KeyboardShortcut> &shortcut, const QString &id);
    // Removes every template with that id; the list is written also when none matched.
    void deletePromptTemplate(const QString &id);

    // Ignored applications.
    // The built-in password managers, ignored unless the user removes them.
    static const QSet<QString> &defaultIgnoredApps();
    // Ids that earlier versions ignored by default; taken out of the list once.
    static const QSet<QString> &retiredBuiltInIgnoredApps();
    // `ignoredApps` cut at every line break, each line trimmed, empty lines dropped.
    QSet<QString> ignoredBundleIDs() const;
    // Adds the trimmed id (nothing for blank input) and stores the list sorted.
    void addCustomIgnoredApp(const QString &bundleID);
    // Removes the id exactly as given and stores the list sorted (also when absent).
    void removeCustomIgnoredApp(const QString &bundleID);

    // Export templates.
    // The Word export templates; the eight document-style preferences mirror the
    // active template's style in both directions.
    ExportTemplateStore &templateStore() const { return *m_templateStore; }
    // True only while a template's style is being copied into the preferences.
    bool applyingTemplate() const { return m_applyingTemplate; }
    // The table preferences as a style; a weight text that names no weight reads as thin.
    TableStyle tableStyle() const;
    // The document font and size, the table style and the active template's style,
    // built on every call for a conversion, preview or export.
    DocumentStyle documentStyle() const;
    // Makes the template active and copies its style into the eight document-style
    // preferences (without writing them back into the template). Unknown ids do nothing.
    void selectExportTemplate(const QUuid &id);

Q_SIGNALS:
    // Before any property is assigned.
    void willChange();

    void captureTypesChanged(const QSet<CaptureType> &value);
    void themeChanged(AppTheme value);
    void cardClickActionChanged(CardClickAction value);
    void dragWordModifierChanged(DragModifier value);
    void dragExcelModifierChanged(DragModifier value);
    void aiEnabledChanged(bool value);
    void aiBaseURLChanged(const QString &value);
    void aiModelChanged(const QString &value);
    void aiTranslationLanguageChanged(const QString &value);
    void promptTemplatesChanged(const QList<PromptTemplate> &value);
    void mcpEnabledChanged(bool value);
    void mcpPortChanged(qint64 value);
    void mcpClientsChanged(const QList<MCPClient> &value);
    void languageChanged(AppLanguage value);
    void recordingChanged(bool value);
    void iCloudSyncChanged(bool value);
    void syncFolderChanged(const QString &value);
    void obsidianVaultPathChanged(const QString &value);
    void obsidianFolderChanged(const QString &value);
    void shelfModeChanged(ShelfMode value);
    void clotheslineThemeChanged(ClotheslineTheme value);
    void shelfPinnedChanged(bool value);
    void showStatusItemChanged(bool value);
    void historyLimitChanged(qint64 value);
    void historyRetentionDaysChanged(qint64 value);
    void fontChanged(const QString &value);
    void fontSizeChanged(qint64 value);
    void tableBordersChanged(bool value);
    void tableBorderWeightChanged(const QString &value);
    void tableBorderColorChanged(const QString &value);
    void tableHeaderBoldChanged(bool value);
    void tableHeaderShadingChanged(bool value);
    void excelProseBordersChanged(bool value);
    void ignoredAppsChanged(const QString &value);

private:
    void registerDefaults();
    void loadSimpleValues();
    void loadSyncFolder();
    void loadHistoryLimit();
    void loadTranslationLanguage();
    void loadMcpClients();
    void loadIgnoredApps();
    void loadPromptTemplates();
    void writePromptTemplates();
    void writeMcpClients();
    // Changes the first template with that id and stores the list; nothing for an
    // unknown id.
    void updatePromptTemplate(const QString &id, const std::function<void(PromptTemplate &)> &change);
    // The style of the first template, built from the document-style keys of earlier
    // versions.
    ExportTemplateStyle legacyTemplateStyle() const;
    void createTemplateStore();
    void applyTemplateStyle(const ExportTemplateStyle &style);
    // After one of the eight document-style preferences was assigned by the user.
    void writeBackToTemplate(const std::function<void(ExportTemplateStyle &)> &edit);

    // Stores `value` in `member`, writes `stored` under `key`, then notifies.
    template <typename T, typename Signal>
    void assign(T &member, const T &value, const char *key, const QJsonValue &stored, Signal signal);

    UserDefaults &m_defaults;

    QSet<CaptureType> m_captureTypes;
    AppTheme m_theme = AppTheme::system;
    CardClickAction m_cardClickAction = CardClickAction::copy;
    DragModifier m_dragWordModifier = DragModifier::option;
    DragModifier m_dragExcelModifier = DragModifier::shift;
    bool m_aiEnabled = false;
    QString m_aiBaseURL;
    QString m_aiModel;
    QString m_aiTranslationLanguage;
    QList<PromptTemplate> m_promptTemplates;
    bool m_mcpEnabled = false;
    qint64 m_mcpPort = defaultMcpPort;
    QList<MCPClient> m_mcpClients;
    AppLanguage m_language = AppLanguage::system;
    bool m_recording = true;
    bool m_iCloudSync = false;
    QString m_syncFolder;
    QString m_obsidianVaultPath;
    QString m_obsidianFolder;
    ShelfMode m_shelfMode = ShelfMode::clothesline;
    ClotheslineTheme m_clotheslineTheme = ClotheslineTheme::minimal;
    bool m_shelfPinned = false;
    bool m_showStatusItem = true;
    qint64 m_historyLimit = defaultHistoryLimit;
    bool m_historyLimitKnown = true;
    qint64 m_historyRetentionDays = 0;
    QString m_font;
    qint64 m_fontSize = 12;
    bool m_tableBorders = true;
    QString m_tableBorderWeight;
    QString m_tableBorderColor;
    bool m_tableHeaderBold = true;
    bool m_tableHeaderShading = true;
    bool m_excelProseBorders = false;
    QString m_ignoredApps;
    ExportTemplateStore *m_templateStore = nullptr; // a child of this object
    bool m_applyingTemplate = false;
};
