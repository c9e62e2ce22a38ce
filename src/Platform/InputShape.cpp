/*
 * Wraps the input-shape calls of the installed window system for one window. When no system is
 * installed, every call reports failure as false or no value.
 */
#include "InputShape.h"

#include "WindowSystem.h"

namespace pindory {

bool InputShape::isSupported()
{
    WindowSystem* system = WindowSystem::installed();
    return system && system->hasInputShapes();
}

bool InputShape::set(QWidget* window, const QList<QRect>& rects)
{
    WindowSystem* system = WindowSystem::installed();
    // Because && short-circuits, a missing system is never called and the result is false.
    return system && system->setInputShape(window, rects);
}

bool InputShape::clear(QWidget* window)
{
    WindowSystem* system = WindowSystem::installed();
    return system && system->clearInputShape(window);
}

std::optional<QList<QRect>> InputShape::current(QWidget* window)
{
    WindowSystem* system = WindowSystem::installed();
    return system ? system->inputShape(window) : std::nullopt;
}

} // namespace pindory
