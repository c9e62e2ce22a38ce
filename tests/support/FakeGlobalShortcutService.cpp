/*
 * Records the handler and hot keys for tests: registerHotKey hands out registration numbers
 * counting up from 1, and press() reaches the handler only for a registered id.
 */
#include "FakeGlobalShortcutService.h"

namespace pindory::test {

bool FakeGlobalShortcutService::installHandler(Handler handler)
{
    // A refused install keeps the previous handler and leaves installCount unchanged.
    if (failInstall) {
        return false;
    }
    ++installCount;
    m_handler = std::move(handler);
    return true;
}

void FakeGlobalShortcutService::removeHandler()
{
    ++removeCount;
    m_handler = nullptr;
}

std::optional<GlobalShortcutService::Registration> FakeGlobalShortcutService::registerHotKey(
    quint32 id, quint32 keyCode, Qt::KeyboardModifiers modifiers)
{
    if (refusedKeyCodes.contains(keyCode)) {
        return std::nullopt;
    }
    m_hotKeys.append(HotKey { m_next, id, keyCode, modifiers });
    // Returns the current number and then advances it, so numbers are not reused after
    // unregistering.
    return m_next++;
}

void FakeGlobalShortcutService::unregisterHotKey(Registration registration)
{
    m_hotKeys.removeIf([registration](const HotKey& hotKey) { return hotKey.registration == registration; });
}

bool FakeGlobalShortcutService::press(quint32 id)
{
    for (const HotKey& hotKey : std::as_const(m_hotKeys)) {
        if (hotKey.id == id) {
            // Stops at the first match, so an id registered twice still delivers one press.
            return pressRaw(id).value_or(false);
        }
    }
    return false;
}

std::optional<bool> FakeGlobalShortcutService::pressRaw(quint32 id)
{
    if (!m_handler) {
        return std::nullopt;
    }
    // The copy keeps the handler alive if it calls removeHandler while running.
    const Handler handler = m_handler;
    return handler(id);
}

QList<quint32> FakeGlobalShortcutService::registeredIDs() const
{
    QList<quint32> ids;
    for (const HotKey& hotKey : m_hotKeys) {
        ids.append(hotKey.id);
    }
    return ids;
}

} // namespace pindory::test
