#pragma once

#include "platform/GlobalHotKeys.h"

#include <QHash>
#include <QList>

// In-memory hot keys for tests: combinations can be marked as held by another
// program, and press() plays a key press as the desktop would deliver it.
class FakeGlobalHotKeys final : public GlobalHotKeys {
    Q_OBJECT
public:
    using GlobalHotKeys::GlobalHotKeys;

    Status install() override;
    void uninstall() override;
    Status grab(quint32 id, const HotKeyCombination &combination) override;
    void release(quint32 id) override;

    // What install() answers (ok unless set).
    void setInstallStatus(Status status) { m_installStatus = status; }
    // Marks a combination as held by another program: grabbing it reports `taken`.
    void setTakenElsewhere(const HotKeyCombination &combination, bool taken = true);
    // Plays a press of the combination: emits activated() for the id holding it, when
    // installed. Returns whether an id held it.
    bool press(const HotKeyCombination &combination);

    bool isInstalled() const { return m_installed; }
    QHash<quint32, HotKeyCombination> grabs() const { return m_grabs; }
    // Every grab() call in order, successful or not.
    QList<quint32> grabAttempts() const { return m_attempts; }

private:
    Status m_installStatus = Status::ok;
    bool m_installed = false;
    QHash<quint32, HotKeyCombination> m_grabs;
    QList<HotKeyCombination> m_takenElsewhere;
    QList<quint32> m_attempts;
};
