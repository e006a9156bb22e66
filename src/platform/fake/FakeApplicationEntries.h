#pragma once

#include "platform/ApplicationEntries.h"

// Installed applications a test lists; none unless it does. A reading holds the list as
// it was when the reading was asked for.
class FakeApplicationEntries final : public ApplicationEntries {
public:
    void setEntries(QList<ApplicationEntry> entries) { m_entries = std::move(entries); }

    std::optional<ApplicationEntry> find(const QString &name) override
    {
        for (const ApplicationEntry &entry : std::as_const(m_entries)) {
            if (entry.name == name)
                return entry;
        }
        for (const ApplicationEntry &entry : std::as_const(m_entries)) {
            if (entry.id == name)
                return entry;
        }
        return std::nullopt;
    }
    std::function<QList<ApplicationEntry>()> reading() const override
    {
        return [entries = m_entries] { return entries; };
    }

private:
    QList<ApplicationEntry> m_entries;
};
