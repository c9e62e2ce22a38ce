#pragma once

#include <QtGlobal>

class QWidget;

namespace pindory {

// Floating panels: frameless tool windows that stay above the desktop's normal
// windows, have no taskbar entry, show on every workspace, stay shown when the
// application loses focus, and are ordered among our own windows by their
// level (WindowLevels).
class FloatingWindow {
public:
    // How a floating window stands to the full-screen windows of other
    // programs. Window managers stack an active full-screen window above the
    // windows kept above the others, so "above" takes the window out of the
    // window manager's stacking (an override-redirect window on X11, which
    // the application stacks itself, on every workspace) and raises it.
    enum class FullScreenStacking {
        ordinary, // kept above the normal windows; the window manager decides
        above, // above every managed window, full-screen ones included
        below, // a normal window, sent to the bottom: a full-screen window covers it
    };

    // Applies all of that to a top-level widget before it is first shown.
    // A panel that must not take keyboard focus passes acceptsFocus false.
    static void configure(QWidget* window, int level, bool acceptsFocus = true);

    // Puts the window on every workspace and out of the taskbar and pager
    // (_NET_WM_DESKTOP 0xFFFFFFFF and the sticky, skip-taskbar and skip-pager
    // states). Only on X11; elsewhere nothing happens. configure() arranges
    // for this to run every time the window is shown.
    static void showOnAllWorkspaces(QWidget* window);

    // Sets the window's flags for the stacking (a shown window is shown again
    // when they change), asks the window manager to keep a shown window above
    // the normal ones or not, and raises ("above") or lowers ("below") it.
    static void setFullScreenStacking(QWidget* window, FullScreenStacking stacking);
    // The stacking last set (ordinary at first).
    static FullScreenStacking fullScreenStacking(const QWidget* window);

    // The native window of a top-level widget now. Qt may create a new one
    // when the flags change while the widget still answers the old one from
    // winId(); the widget's QWindow always knows the current one.
    static quintptr nativeWindow(QWidget* window);
};

} // namespace pindory
