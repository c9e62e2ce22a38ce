#pragma once

namespace pindory {

// Keyboard state that Qt's input events do not carry.
class KeyboardState {
public:
    // True while caps lock is on. Read from the X server's modifier state; false
    // on platforms without one (offscreen, Wayland).
    static bool capsLockOn();
};

} // namespace pindory
