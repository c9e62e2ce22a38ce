/*
 * Brings the application's login item in line with a wanted state through LoginItemService,
 * registering or unregistering only when the current status differs.
 */
#include "LaunchAtLogin.h"

namespace pindory {

void LaunchAtLogin::apply(bool enabled, LoginItemService& service)
{
    using Status = LoginItemService::Status;
    const Status status = service.status();
    // A failed change is dropped on purpose: nothing is logged or returned.
    if (enabled) {
        if (status != Status::enabled) {
            (void)service.registerItem();
        }
    } else if (status == Status::enabled || status == Status::requiresApproval) {
        (void)service.unregisterItem();
    }
}

void LaunchAtLogin::reapplyAtStartUp(LoginItemService& service)
{
    using Status = LoginItemService::Status;
    const Status status = service.status();
    // An item awaiting approval that the user switched off is left as it is; every state other
    // than enabled is registered again.
    if (status == Status::enabled || (status == Status::requiresApproval && service.switchedOffByUser())) {
        return;
    }
    (void)service.registerItem();
}

} // namespace pindory
