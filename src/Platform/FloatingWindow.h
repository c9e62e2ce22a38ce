#pragma once

class QWidget;

namespace pindory {

// Floating panels: frameless tool windows that stay above the desktop's normal
// windows, have no taskbar entry, show on every workspace, stay shown when the
// application loses focus, and are ordered among our own windows by their
// level (WindowLevels).
class FloatingWindow {
public:
    // Applies all of that to a top-level widget before it is first shown.
    // A panel that must not take keyboard focus passes acceptsFocus false.
    static void configure(QWidget* window, int level, bool acceptsFocus = true);

    // Puts the window on every workspace and out of the taskbar and pager
    // (_NET_WM_DESKTOP 0xFFFFFFFF and the sticky, skip-taskbar and skip-pager
    // states). Only on X11; elsewhere nothing happens. configure() arranges
    // for this to run every time the window is shown.
    static void showOnAllWorkspaces(QWidget* window);
};

} // namespace pindory
