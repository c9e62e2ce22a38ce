/*
 * Holds the process's installed window system in a file-local pointer that it does not own, and
 * finds a widget's current native window.
 */
#include "WindowSystem.h"

#include <QWidget>
#include <QWindow>

namespace pindory {

namespace {

WindowSystem* installedSystem = nullptr;

} // namespace

WindowSystem* WindowSystem::installed()
{
    return installedSystem;
}

void WindowSystem::install(WindowSystem* system)
{
    installedSystem = system;
}

quintptr WindowSystem::nativeWindow(QWidget* window)
{
    // The QWindow is asked only when it already has a platform window; otherwise winId() gives the
    // answer and may create the native window.
    if (const QWindow* handle = window->windowHandle(); handle && handle->handle()) {
        return handle->winId();
    }
    return window->winId();
}

} // namespace pindory
