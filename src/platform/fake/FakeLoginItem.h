#pragma once

#include "platform/LoginItem.h"

// A login start held in memory; a test makes the next change fail with `failure`.
class FakeLoginItem final : public LoginItem {
public:
    bool isEnabled() const override { return m_enabled; }
    std::optional<QString> setEnabled(bool enabled) override
    {
        ++calls;
        if (failure)
            return failure;
        m_enabled = enabled;
        return std::nullopt;
    }

    std::optional<QString> failure;
    int calls = 0;

private:
    bool m_enabled = false;
};
