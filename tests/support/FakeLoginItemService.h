#pragma once

#include "LoginItemService.h"

#include <QStringList>

namespace pindory::test {

// A login-item service whose state and failures the test sets; it records
// every call ("status", "switchedOffByUser", "register", "unregister") in order.
class FakeLoginItemService : public LoginItemService {
public:
    explicit FakeLoginItemService(Status initial = Status::notRegistered);

    Status status() override;
    // True while the status is requiresApproval and userSwitchedOff is set.
    bool switchedOffByUser() override;
    bool registerItem() override;
    bool unregisterItem() override;

    // The calls that change the registration, without the status reads.
    QStringList changeCalls() const;

    Status currentStatus;
    // A failing call changes nothing and returns false.
    bool failRegister = false;
    bool failUnregister = false;
    // What a successful register leaves (enabled, or requiresApproval when the
    // desktop wants the user's consent first).
    Status statusAfterRegister = Status::enabled;
    // Whether a requiresApproval status is the user's own switch-off (rather
    // than, say, an entry for another program).
    bool userSwitchedOff = true;
    QStringList calls;
};

} // namespace pindory::test
