#pragma once

#include "settings/KeyboardShortcut.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A user-editable AI instruction with a name, an icon and an optional global hot key.
// The list lives in the preferences under "promptTemplates" as a JSON array of these
// objects.
struct PromptTemplate {
    // Unique within the list; built-in templates' ids begin with "preset.", the user's
    // with "custom.".
    QString id;
    // A symbol name from iconChoices().
    QString icon;
    QString title;
    QString prompt;
    // Listed in the AI menu and allowed a hot key.
    bool enabled = false;
    std::optional<KeyboardShortcut> shortcut;

    bool operator==(const PromptTemplate &other) const = default;

    // "id", "icon", "title", "prompt", "enabled" always; "shortcut" only when set.
    QJsonObject toJson() const;
    // The first five keys are required with their types; "shortcut" may be absent or
    // null; other keys are ignored.
    static std::optional<PromptTemplate> fromJson(const QJsonObject &object, QString *error = nullptr);

    struct PresetDefinition {
        const char *id;
        const char *icon;
        const char *title; // Chinese, also the localisation key
        bool enabled;
        const char *prompt; // Chinese, also the localisation key
    };
    // The five built-in templates, titles and prompts in Chinese.
    static const QList<PresetDefinition> &presetDefinitions();
    // The built-in templates, built afresh, titles and prompts in the interface language.
    static QList<PromptTemplate> presets();
    // The twelve icons the template editor offers.
    static const QStringList &iconChoices();
};
