#pragma once

#include "GlobalShortcutService.h"

#include <QAbstractNativeEventFilter>
#include <QList>

#include <vector>

struct xcb_connection_t;

namespace pindory {

// Global shortcuts as passive key grabs on the X11 root window. A combination
// is grabbed four times, with and without Caps Lock and Num Lock, so that the
// lock keys do not matter; when any of the four grabs is refused (another
// client holds it: BadAccess), the others are released and the registration
// fails. Presses arrive as key events of the root window, which a native event
// filter hands to the handler.
//
// A held key is one press: while the key of a combination is down, the X
// server's auto-repeat sends it again and again (as presses alone under XKB's
// detectable auto-repeat, else as release and press pairs that share one time
// stamp); those repeats are taken and dropped, so the handler runs once per
// physical press.
class X11GlobalShortcutService : public GlobalShortcutService, public QAbstractNativeEventFilter {
public:
    // The connection of the running application when it is on X11, else none
    // (then every installation fails).
    X11GlobalShortcutService();
    // For tests: an explicit connection (not owned; none behaves as off X11).
    explicit X11GlobalShortcutService(xcb_connection_t* connection);
    ~X11GlobalShortcutService() override;

    bool installHandler(Handler handler) override;
    void removeHandler() override;
    std::optional<Registration> registerHotKey(quint32 id, quint32 keyCode, Qt::KeyboardModifiers modifiers) override;
    void unregisterHotKey(Registration registration) override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // The X key code of a Linux input key code (the evdev offset of 8).
    static quint32 xKeyCode(quint32 keyCode) { return keyCode + 8; }

private:
    struct Grab {
        Registration registration;
        quint32 id;
        quint8 keyCode;
        quint16 modifiers;
    };
    struct ModifierMasks {
        quint16 alt = 0;
        quint16 meta = 0;
        quint16 numLock = 0;
    };

    ModifierMasks modifierMasks();
    // The lock-key variants of a modifier mask.
    QList<quint16> variants(quint16 modifiers, const ModifierMasks& masks) const;
    void ungrab(const Grab& grab);

    xcb_connection_t* m_connection = nullptr;
    quint32 m_root = 0;
    Handler m_handler;
    bool m_filterInstalled = false;
    std::vector<Grab> m_grabs;
    Registration m_nextRegistration = 1;
    quint16 m_lockMasks = 0;
    // The keys whose press ran the handler and that have not been released since.
    QList<quint8> m_heldKeys;
    // The last release of a held key: a press at the same time is its auto-repeat.
    quint8 m_releasedKey = 0;
    quint32 m_releaseTime = 0;
};

} // namespace pindory
