#pragma once

#include <cstdint>
#include <optional>

class QWidget;

namespace pindory {

// The workspace (virtual desktop) the user is on, and bringing a window to it.
// On X11 this follows the window manager's desktop hints: the root window's
// _NET_CURRENT_DESKTOP and each window's _NET_WM_DESKTOP. Elsewhere, or when
// the window manager publishes no desktops, nothing happens.
class CurrentWorkspace {
public:
    CurrentWorkspace() = delete;

    // The number of the desktop the user is on, when the window manager tells.
    static std::optional<uint32_t> number();

    // Puts a top-level window on the desktop the user is on, so that showing or
    // activating it brings the window to the user instead of taking the user
    // to the desktop where the window was last. Call before showing or raising.
    // A window that is not shown gets the desktop as a hint for its mapping; a
    // shown one is moved by a request to the window manager. A window shown on
    // every desktop stays so.
    static void bringWindow(QWidget* window);
};

} // namespace pindory
