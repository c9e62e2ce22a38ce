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
};

} // namespace pindory
