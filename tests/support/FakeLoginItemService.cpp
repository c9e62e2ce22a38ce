/*
 * Stands in for the login item service: every call is logged by name in calls, and registering or
 * unregistering changes currentStatus unless told to fail.
 */
#include "FakeLoginItemService.h"

namespace pindory::test {

FakeLoginItemService::FakeLoginItemService(Status initial)
    : currentStatus(initial)
{
}

LoginItemService::Status FakeLoginItemService::status()
{
    calls << QStringLiteral("status");
    return currentStatus;
}

bool FakeLoginItemService::switchedOffByUser()
{
    calls << QStringLiteral("switchedOffByUser");
    // Reports a switch-off by the user only while approval is still required.
    return currentStatus == Status::requiresApproval && userSwitchedOff;
}

bool FakeLoginItemService::registerItem()
{
    calls << QStringLiteral("register");
    if (failRegister) {
        return false;
    }
    currentStatus = statusAfterRegister;
    return true;
}

bool FakeLoginItemService::unregisterItem()
{
    calls << QStringLiteral("unregister");
    if (failUnregister) {
        return false;
    }
    currentStatus = Status::notRegistered;
    return true;
}

QStringList FakeLoginItemService::changeCalls() const
{
    // Drops the read-only queries, leaving the register and unregister calls in their order.
    QStringList changes = calls;
    changes.removeAll(QStringLiteral("status"));
    changes.removeAll(QStringLiteral("switchedOffByUser"));
    return changes;
}

} // namespace pindory::test
