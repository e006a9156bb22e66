#pragma once

#include "platform/ApplicationEntries.h"

// A desktop without installed applications: nothing is found and a reading lists none.
class FakeApplicationEntries final : public ApplicationEntries {
public:
    std::optional<ApplicationEntry> find(const QString &) override { return std::nullopt; }
    std::function<QList<ApplicationEntry>()> reading() const override
    {
        return [] { return QList<ApplicationEntry>(); };
    }
};
