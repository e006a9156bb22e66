#pragma once

#include <QMetaType>
#include <QString>

// The state of the last sync pass, as the settings show it: `done` with how many clips
// the pass added, `failed` with the message to show, `idle` before any pass has ended
// since launch, `syncing` while one runs. Equal when the case and the value are.
class SyncStatus {
public:
    enum class Case { done, failed, idle, syncing };

    static SyncStatus done(int added) { return SyncStatus(Case::done, added, {}); }
    static SyncStatus failed(const QString &message) { return SyncStatus(Case::failed, 0, message); }
    static SyncStatus idle() { return SyncStatus(Case::idle, 0, {}); }
    static SyncStatus syncing() { return SyncStatus(Case::syncing, 0, {}); }

    SyncStatus() = default;

    Case kind() const { return m_case; }
    // The clips added, for `done`; 0 otherwise.
    int added() const { return m_added; }
    // The message, for `failed`; empty otherwise.
    QString message() const { return m_message; }

    bool operator==(const SyncStatus &other) const = default;

private:
    SyncStatus(Case kind, int added, const QString &message) : m_case(kind), m_added(added), m_message(message) {}

    Case m_case = Case::idle;
    int m_added = 0;
    QString m_message;
};

Q_DECLARE_METATYPE(SyncStatus)
