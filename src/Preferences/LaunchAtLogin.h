#pragma once

#include "LoginItemService.h"

namespace pindory {

// Turns the application's own login item on or off.
class LaunchAtLogin {
public:
    LaunchAtLogin() = delete;

    // Brings the registration in line with enabled through the service.
    // Never fails visibly: a refused change is dropped, and callers read the
    // service's status afterwards to learn what happened.
    static void apply(bool enabled, LoginItemService& service);
    // The stored preference "on", applied again at start-up: registers unless
    // the item is enabled already or the user switched it off in the desktop's
    // own start-up settings (that choice stands until Launch at Login is turned
    // on again in Settings).
    static void reapplyAtStartUp(LoginItemService& service);
};

} // namespace pindory
