#pragma once

#include <QList>
#include <QRect>
#include <QtGlobal>

#include <cstdint>
#include <optional>

class QWidget;

namespace pindory {

// What the native window system does for our top-level windows where Qt has
// no API: workspace and stacking hints, input regions, the desktop the user
// is on, and the caps lock state. The application installs the one of its
// desktop at start; while none is installed (offscreen, tests) the helpers
// that use it (FloatingWindow, InputShape, CurrentWorkspace, KeyboardState)
// do only what Qt does.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // Puts the window on every workspace and out of the taskbar and pager.
    virtual void showOnAllWorkspaces(QWidget* window) = 0;
    // Asks the window manager to keep a shown window above the normal ones, or not.
    virtual void setKeptAbove(QWidget* window, bool above) = 0;
    // Hides the window and waits (briefly) until the window manager has let go
    // of it, so that it can be mapped again with other hints.
    virtual void hideAndWaitForWithdrawal(QWidget* window) = 0;

    // Input regions; see InputShape.
    virtual bool hasInputShapes() = 0;
    virtual bool setInputShape(QWidget* window, const QList<QRect>& rects) = 0;
    virtual bool clearInputShape(QWidget* window) = 0;
    virtual std::optional<QList<QRect>> inputShape(QWidget* window) = 0;

    // Workspaces; see CurrentWorkspace.
    virtual std::optional<uint32_t> currentDesktop() = 0;
    virtual void bringToCurrentDesktop(QWidget* window) = 0;

    // True while caps lock is on.
    virtual bool capsLockOn() = 0;

    // The installed window system, or nullptr.
    static WindowSystem* installed();
    // Installs the process's window system (not owned; it must outlive its
    // use), or with nullptr none.
    static void install(WindowSystem* system);

    // The native window of a top-level widget now. Qt may create a new one
    // when the flags change while the widget still answers the old one from
    // winId(); the widget's QWindow always knows the current one.
    static quintptr nativeWindow(QWidget* window);
};

} // namespace pindory
