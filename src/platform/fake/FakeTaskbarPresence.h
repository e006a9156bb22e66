#pragma once

#include "platform/TaskbarPresence.h"

#include <QHash>

// Taskbar entries held in memory: a window is shown until it is set otherwise.
class FakeTaskbarPresence final : public TaskbarPresence {
public:
    void setShown(QWidget *window, bool shown) override { m_shown.insert(window, shown); }
    bool isShown(QWidget *window) override { return m_shown.value(window, true); }

private:
    QHash<QWidget *, bool> m_shown;
};
