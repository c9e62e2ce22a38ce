/*
 * Asks the installed window system for the caps lock state, and answers false when none is
 * installed.
 */
#include "KeyboardState.h"

#include "WindowSystem.h"

namespace pindory {

bool KeyboardState::capsLockOn()
{
    WindowSystem* system = WindowSystem::installed();
    return system && system->capsLockOn();
}

} // namespace pindory
