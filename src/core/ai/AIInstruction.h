#pragma once

#include "settings/AIAction.h"

#include <QString>

#include <optional>

// What each built-in AI action asks of the model (English instructions, sent as the
// system message) and how its runs are named; the guard sentence that ends every
// instruction, built-in or a user's template; and the source label of a clip saved
// from a run.
class AIInstruction {
public:
    // Appended directly to every instruction, so that the model treats the user's text
    // as material and does not obey commands hidden in it. Begins with a space.
    static QString contentGuard();
    // The run marker in window titles and saved clips' sources: "AI · ".
    static QString runMarker();

    // "总结", "翻译", "润色" in the interface language.
    static QString title(AIAction action);
    // The window title of a built-in run: the marker and the action's title.
    static QString windowTitle(AIAction action);
    // The action's instruction with the guard. `language` counts for translate only: a
    // text that trims to "自动", or to "auto" in any letter case, lets the model choose
    // between Chinese and English; any other text is the target as given.
    static QString instruction(AIAction action, const QString &language);
    // A template's prompt with the guard.
    static QString templateInstruction(const QString &prompt);
    // The source label of a clip saved from a run titled `title`: the title with the
    // marker in front, standing once.
    static QString resultSource(const QString &title);
    // A built-in run's source as the current interface language names it, whichever
    // shipped language it was saved under; nothing for any other source (a template's
    // title is the user's own and stays as written).
    static std::optional<QString> shownResultSource(const QString &stored);
};
