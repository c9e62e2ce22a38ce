/*
 * Releases what is held with the service. A second call finds the flag false and the list empty,
 * so it does nothing.
 */
#include "HotKeyServiceState.h"

namespace pindory {

void HotKeyServiceState::tearDown()
{
    if (m_handlerInstalled) {
        m_service.removeHandler();
        m_handlerInstalled = false;
    }
    for (const GlobalShortcutService::Registration registration : std::as_const(m_registrations)) {
        m_service.unregisterHotKey(registration);
    }
    m_registrations.clear();
}

} // namespace pindory
