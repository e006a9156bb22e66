#pragma once

#include "clips/ClipItem.h"
#include "settings/AIAction.h"

#include <QString>

// The AI result window and its request.
class AITarget {
public:
    virtual ~AITarget() = default;
    // Runs a built-in action on a text clip; checks itself that AI is switched on (and,
    // for translate, that a target language is set).
    virtual void show(const ClipItem &item, AIAction action) = 0;
    // Runs an instruction on a text clip in a window with that title.
    virtual void present(const ClipItem &item, const QString &title, const QString &instruction) = 0;
};
