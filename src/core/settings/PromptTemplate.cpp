/*
 * Converts AI templates to and from JSON and supplies the built-in ones. The built-in set is a
 * fixed table of Chinese texts; presets() translates it into ordinary templates at the time of the
 * call, so the interface language has to be installed before that.
 */
#include "settings/PromptTemplate.h"

#include "support/JsonFields.h"
#include "settings/Localization.h"

QJsonObject PromptTemplate::toJson() const
{
    QJsonObject object{
        {QStringLiteral("id"), id},
        {QStringLiteral("icon"), icon},
        {QStringLiteral("title"), title},
        {QStringLiteral("prompt"), prompt},
        {QStringLiteral("enabled"), enabled},
    };
    // An unset shortcut leaves no key behind, which fromJson() reads back as no shortcut.
    if (shortcut)
        object.insert(QStringLiteral("shortcut"), shortcut->toJson());
    return object;
}

std::optional<PromptTemplate> PromptTemplate::fromJson(const QJsonObject &object, QString *error)
{
    JsonFields fields(object);
    PromptTemplate result;
    result.id = fields.string(QLatin1String("id"));
    result.icon = fields.string(QLatin1String("icon"));
    result.title = fields.string(QLatin1String("title"));
    result.prompt = fields.string(QLatin1String("prompt"));
    result.enabled = fields.boolean(QLatin1String("enabled"));
    const QJsonValue shortcut = object.value(QLatin1String("shortcut"));
    // A shortcut that cannot be read does not go through fail() as a broken required field would:
    // it is reported through defaultField() and the template's shortcut stays empty.
    if (fields.ok() && !shortcut.isUndefined() && !shortcut.isNull()) {
        result.shortcut = KeyboardShortcut::fromJson(shortcut);
        if (!result.shortcut)
            fields.defaultField(QLatin1String("shortcut"), QStringLiteral("expected a shortcut"));
    }
    if (!fields.finish(error))
        return std::nullopt;
    return result;
}

const QList<PromptTemplate::PresetDefinition> &PromptTemplate::presetDefinitions()
{
    // The titles and prompts are lookup keys as well, so editing a Chinese text here without its
    // table entry makes text() return the Chinese in other languages. The rows follow
    // PresetDefinition, where the enabled flag stands before the prompt.
    static const QList<PresetDefinition> specs = {
        {"preset.bullets", "list.bullet", "提取要点", true,
         "提取下面内容的要点，用简洁的项目符号列出，保留关键事实与结论，使用原文语言。"},
        {"preset.grammar", "text.badge.checkmark", "校对文字", true,
         "校对下面内容中的错别字、标点和语法问题，列出修改建议并给出修改后的版本，使用原文语言。"},
        {"preset.todos", "checklist", "提取待办", false,
         "从下面内容中提取需要执行的行动项（待办事项），每条注明负责人和截止时间（如有），用简洁的列表输出，使用原文语言。"},
        {"preset.statistics", "chart.bar", "数据要点", false,
         "提取下面内容中的所有数字、时间与指标，整理成要点并说明其含义，使用原文语言。"},
        {"preset.rewrite", "arrow.2.squarepath", "改写重写", false,
         "在保持原意的前提下改写下面内容，使其更通顺易读，直接给出改写后的版本，使用原文语言。"},
    };
    return specs;
}

QList<PromptTemplate> PromptTemplate::presets()
{
    QList<PromptTemplate> list;
    for (const PresetDefinition &definition : presetDefinitions()) {
        // The order differs from the table's: PromptTemplate takes the prompt before the enabled
        // flag. Built-in templates start without a hot key.
        list.append(PromptTemplate{QString::fromUtf8(definition.id), QString::fromUtf8(definition.icon),
                                   Localization::text(definition.title), Localization::text(definition.prompt), definition.enabled,
                                   std::nullopt});
    }
    return list;
}

const QStringList &PromptTemplate::iconChoices()
{
    // The icons used by presetDefinitions() all appear here; keep that so when changing either
    // list.
    static const QStringList icons = {
        QStringLiteral("list.bullet"), QStringLiteral("text.badge.checkmark"), QStringLiteral("doc.plaintext"),
        QStringLiteral("highlighter"), QStringLiteral("checklist"), QStringLiteral("face.smiling"),
        QStringLiteral("envelope"), QStringLiteral("chart.bar"), QStringLiteral("arrow.2.squarepath"),
        QStringLiteral("arrow.triangle.branch"), QStringLiteral("globe"), QStringLiteral("sparkles"),
    };
    return icons;
}
