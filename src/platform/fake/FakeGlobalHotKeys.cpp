/*
 * Keeps a table from id to combination, which press() searches to find the id to announce.
 * Grabbing works whether or not install() has succeeded, but activated() is emitted only while
 * installed.
 */
#include "platform/fake/FakeGlobalHotKeys.h"

GlobalHotKeys::Status FakeGlobalHotKeys::install()
{
    m_installed = m_installStatus == Status::ok;
    return m_installStatus;
}

void FakeGlobalHotKeys::uninstall()
{
    m_installed = false;
    m_grabs.clear();
}

GlobalHotKeys::Status FakeGlobalHotKeys::grab(quint32 id, const HotKeyCombination &combination)
{
    m_attempts.append(id);
    // The id's old combination goes first, so grabbing the same one again succeeds; when the new
    // one is taken, the id ends up holding nothing.
    release(id);
    if (m_takenElsewhere.contains(combination))
        return Status::taken;
    for (const HotKeyCombination &held : std::as_const(m_grabs)) {
        if (held == combination)
            return Status::taken;
    }
    m_grabs.insert(id, combination);
    return Status::ok;
}

void FakeGlobalHotKeys::release(quint32 id)
{
    m_grabs.remove(id);
}

void FakeGlobalHotKeys::setTakenElsewhere(const HotKeyCombination &combination, bool taken)
{
    m_takenElsewhere.removeAll(combination);
    if (taken)
        m_takenElsewhere.append(combination);
}

bool FakeGlobalHotKeys::press(const HotKeyCombination &combination)
{
    for (auto it = m_grabs.cbegin(); it != m_grabs.cend(); ++it) {
        if (it.value() == combination) {
            if (m_installed)
                Q_EMIT activated(it.key());
            return true;
        }
    }
    return false;
}
