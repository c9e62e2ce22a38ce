#pragma once

#include "WindowSystem.h"

namespace pindory {

// The window system on X11: the window manager's hints (_NET_WM_DESKTOP,
// _NET_WM_STATE, _NET_CURRENT_DESKTOP) and the Shape extension's input
// region, on the application's own X connection. Off X11 (another Qt
// platform) every call does nothing and every question has no answer.
class X11WindowSystem : public WindowSystem {
public:
    void showOnAllWorkspaces(QWidget* window) override;
    void setKeptAbove(QWidget* window, bool above) override;
    void hideAndWaitForWithdrawal(QWidget* window) override;

    bool hasInputShapes() override;
    bool setInputShape(QWidget* window, const QList<QRect>& rects) override;
    bool clearInputShape(QWidget* window) override;
    std::optional<QList<QRect>> inputShape(QWidget* window) override;

    std::optional<uint32_t> currentDesktop() override;
    void bringToCurrentDesktop(QWidget* window) override;

    bool capsLockOn() override;

    // The process's one instance.
    static X11WindowSystem& system();
};

} // namespace pindory
