/*
 * Forwards workspace queries and window moves to the installed window system, returning nothing or
 * doing nothing when none is installed.
 */
#include "CurrentWorkspace.h"

#include "WindowSystem.h"

namespace pindory {

std::optional<uint32_t> CurrentWorkspace::number()
{
    WindowSystem* system = WindowSystem::installed();
    return system ? system->currentDesktop() : std::nullopt;
}

void CurrentWorkspace::bringWindow(QWidget* window)
{
    if (WindowSystem* system = WindowSystem::installed()) {
        system->bringToCurrentDesktop(window);
    }
}

} // namespace pindory
