#pragma once

#include <QUuid>

#include <optional>

// The history window, as the commands open it.
class HistoryTarget {
public:
    virtual ~HistoryTarget() = default;
    // Opens the history window with that clip selected, or with the first visible
    // clip when none is named.
    virtual void showHistory(const std::optional<QUuid> &clipID) = 0;
};
