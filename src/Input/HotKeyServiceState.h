#pragma once

#include "GlobalShortcutService.h"

#include <QList>

namespace pindory {

// What a HotKeyCenter holds with the shortcut service: whether its handler is
// installed, and the combinations registered so far, in registration order.
class HotKeyServiceState {
public:
    explicit HotKeyServiceState(GlobalShortcutService& service)
        : m_service(service)
    {
    }
    ~HotKeyServiceState() { tearDown(); }

    HotKeyServiceState(const HotKeyServiceState&) = delete;
    HotKeyServiceState& operator=(const HotKeyServiceState&) = delete;

    GlobalShortcutService& service() const { return m_service; }
    bool handlerInstalled() const { return m_handlerInstalled; }
    const QList<GlobalShortcutService::Registration>& registrations() const { return m_registrations; }

    void setHandlerInstalled() { m_handlerInstalled = true; }
    void append(GlobalShortcutService::Registration registration) { m_registrations.append(registration); }

    // Removes the handler and unregisters every combination; idle afterwards.
    void tearDown();

private:
    GlobalShortcutService& m_service;
    bool m_handlerInstalled = false;
    QList<GlobalShortcutService::Registration> m_registrations;
};

} // namespace pindory
