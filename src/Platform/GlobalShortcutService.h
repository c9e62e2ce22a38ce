#pragma once

#include <QtGlobal>
#include <qnamespace.h>

#include <functional>
#include <optional>

namespace pindory {

// System-wide key combinations that reach the application while any other
// application is active. One handler receives every press of a registered
// combination, with the id it was registered under; it runs on the main thread
// inside the platform's event dispatch and returns whether it handled the press.
//
// Keys are physical keys, named by their Linux input key code (KEY_A = 30,
// KEY_N = 49, KEY_L = 38...), so a combination follows the key's position
// whatever character the keyboard layout puts on it.
class GlobalShortcutService {
public:
    using Handler = std::function<bool(quint32 id)>;
    // A registered combination, as returned by registerHotKey().
    using Registration = int;

    virtual ~GlobalShortcutService() = default;

    // Installs the one handler; false when the service cannot deliver presses
    // (then no combination can be registered).
    virtual bool installHandler(Handler handler) = 0;
    virtual void removeHandler() = 0;
    // Registers the combination; none when it cannot be had (for example when
    // another application holds it).
    virtual std::optional<Registration> registerHotKey(quint32 id, quint32 keyCode, Qt::KeyboardModifiers modifiers)
        = 0;
    virtual void unregisterHotKey(Registration registration) = 0;
};

} // namespace pindory
