#pragma once

#include "clips/ClipItem.h"

#include <QList>

// What the MCP history tools read of the clip history: the list of clips in the
// store's order, newest first. The clip store provides it in the program; tests and
// benchmarks use an in-memory list.
class ClipHistorySource {
public:
    virtual ~ClipHistorySource() = default;
    virtual QList<ClipItem> items() const = 0;
};
