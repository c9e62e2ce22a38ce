#pragma once

#include "GlobalShortcutService.h"

#include <QList>
#include <QSet>

namespace pindory::test {

// A shortcut service for tests: records the handler and the registered
// combinations, refuses what the test says, and delivers presses on demand.
class FakeGlobalShortcutService : public GlobalShortcutService {
public:
    struct HotKey {
        Registration registration;
        quint32 id;
        quint32 keyCode;
        Qt::KeyboardModifiers modifiers;
    };

    bool installHandler(Handler handler) override;
    void removeHandler() override;
    std::optional<Registration> registerHotKey(quint32 id, quint32 keyCode, Qt::KeyboardModifiers modifiers) override;
    void unregisterHotKey(Registration registration) override;

    // Delivers a press of the registered combination with this id, as the
    // desktop would; false when nothing is registered under it or there is no
    // handler. pressRaw delivers any id straight to the handler.
    bool press(quint32 id);
    std::optional<bool> pressRaw(quint32 id);

    bool hasHandler() const { return static_cast<bool>(m_handler); }
    // The registered combinations, in registration order.
    const QList<HotKey>& hotKeys() const { return m_hotKeys; }
    QList<quint32> registeredIDs() const;

    // Installing the handler fails.
    bool failInstall = false;
    // Key codes whose registration is refused.
    QSet<quint32> refusedKeyCodes;
    int installCount = 0;
    int removeCount = 0;

private:
    Handler m_handler;
    QList<HotKey> m_hotKeys;
    Registration m_next = 1;
};

} // namespace pindory::test
