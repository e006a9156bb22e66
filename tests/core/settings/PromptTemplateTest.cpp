/*
 * Tests prompt templates as stored records and as the built-in presets. A template goes to JSON
 * and back unchanged, with its shortcut written only when one is set. Decoding separates missing
 * fields, which make the record unreadable, from mistyped ones, which fall back so that the user's
 * prompt is kept. The shared sample has no shortcut; tests that need one add it to their own copy.
 */
#include "settings/PromptTemplate.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// Returns a new value on each call, so a test can alter its template without affecting another.
// The decoding cases rely on it having no shortcut.
PromptTemplate sample()
{
    return PromptTemplate{QStringLiteral("custom.A1"), QStringLiteral("globe"), QStringLiteral("翻成英文"),
                          QStringLiteral("Translate"), true, std::nullopt};
}

TEST(PromptTemplate, JsonHasFiveKeysAndTheShortcutOnlyWhenSet)
{
    PromptTemplate t = sample();
    QStringList keys = t.toJson().keys();
    keys.sort();
    // An unset shortcut leaves its key out altogether instead of writing null.
    EXPECT_EQ(keys, (QStringList{QStringLiteral("enabled"), QStringLiteral("icon"), QStringLiteral("id"),
                                 QStringLiteral("prompt"), QStringLiteral("title")}));
    EXPECT_EQ(PromptTemplate::fromJson(t.toJson()), t);

    t.shortcut = KeyboardShortcut{17, 0x1c0000, QStringLiteral("T")};
    // The shortcut is nested in its own JSON form, so a change to KeyboardShortcut::toJson() also
    // changes stored templates.
    EXPECT_EQ(t.toJson().value(QStringLiteral("shortcut")).toObject(), t.shortcut->toJson());
    EXPECT_EQ(PromptTemplate::fromJson(t.toJson()), t);
}

TEST(PromptTemplate, DecodingRequiresEveryFieldWithItsType)
{
    const QJsonObject good = sample().toJson();
    struct Case { const char *name; QJsonObject object; bool readable; };
    // Each helper edits a copy, so the good record stays intact for the next case.
    auto with = [&good](const char *key, const QJsonValue &value) {
        QJsonObject o = good;
        o.insert(QLatin1String(key), value);
        return o;
    };
    auto without = [&good](const char *key) {
        QJsonObject o = good;
        o.remove(QLatin1String(key));
        return o;
    };
    // Leaving out "enabled" or "id" makes the record unreadable, but a number as title does not. A
    // shortcut holding only a key code breaks the rules for shortcuts, so it is dropped while the
    // template around it survives. Null counts as no shortcut, and unknown keys are ignored.
    const Case cases[] = {
        {"no enabled", without("enabled"), false},
        // Kept with the field's default: the prompt the user wrote stays.
        {"enabled as text", with("enabled", QStringLiteral("true")), true},
        {"no id", without("id"), false},
        {"numeric title", with("title", 3), true},
        {"bad shortcut", with("shortcut", QJsonObject{{QStringLiteral("keyCode"), 1}}), true},
        {"null shortcut", with("shortcut", QJsonValue::Null), true},
        {"extra key", with("colour", QStringLiteral("red")), true},
    };
    for (const Case &c : cases) {
        QString error;
        const auto decoded = PromptTemplate::fromJson(c.object, &error);
        EXPECT_EQ(decoded.has_value(), c.readable) << c.name;
        if (decoded) {
            // None of the readable cases holds a usable shortcut, so a partly filled one must not
            // appear here either.
            EXPECT_FALSE(decoded->shortcut) << c.name;
        } else {
            // A refusal has to come with an explanation in the error text.
            EXPECT_FALSE(error.isEmpty()) << c.name;
        }
    }
}

TEST(PromptTemplate, EqualityComparesTheShortcut)
{
    PromptTemplate a = sample();
    PromptTemplate b = sample();
    b.shortcut = KeyboardShortcut{17, 0, QStringLiteral("T")};
    EXPECT_NE(a, b);
    // The shortcuts now differ only in the case of their label, which is enough to make the
    // templates unequal.
    a.shortcut = KeyboardShortcut{17, 0, QStringLiteral("t")};
    EXPECT_NE(a, b);
    a.shortcut = b.shortcut;
    EXPECT_EQ(a, b);
}

TEST(PromptTemplate, PresetsAreFiveFreshTemplatesTwoEnabled)
{
    const QList<PromptTemplate> presets = PromptTemplate::presets();
    // An assertion that stops the test, because presets.first() below needs a list that is not
    // empty.
    ASSERT_EQ(presets.size(), 5);
    QStringList ids;
    QStringList enabled;
    for (const PromptTemplate &t : presets) {
        ids << t.id;
        if (t.enabled)
            enabled << t.id;
        EXPECT_FALSE(t.shortcut);
        // A preset's icon has to be among the choices offered to the user.
        EXPECT_TRUE(PromptTemplate::iconChoices().contains(t.icon)) << t.icon.toStdString();
    }
    // Both the ids and their order are fixed. Renaming an id would break the link to templates
    // already stored under it.
    EXPECT_EQ(ids, (QStringList{QStringLiteral("preset.bullets"), QStringLiteral("preset.grammar"),
                                QStringLiteral("preset.todos"), QStringLiteral("preset.statistics"),
                                QStringLiteral("preset.rewrite")}));
    EXPECT_EQ(enabled, (QStringList{QStringLiteral("preset.bullets"), QStringLiteral("preset.grammar")}));
    EXPECT_EQ(presets.first().title, QStringLiteral("提取要点"));
    // A second call gives equal templates, so no id or other field may be generated at random.
    EXPECT_EQ(PromptTemplate::presets(), presets);
    EXPECT_EQ(PromptTemplate::iconChoices().size(), 12);
}

} // namespace
