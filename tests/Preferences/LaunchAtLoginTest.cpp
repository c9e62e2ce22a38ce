/*
 * Checks that LaunchAtLogin::apply reads the login-item service's status once and then makes at
 * most one change, using a fake service that records each call by name. The first test drives
 * apply through every pair of wanted setting and reported status. The second test makes the fake
 * refuse the change and checks that apply still returns and the status stays as it was.
 */
#include "LaunchAtLogin.h"
#include "FakeLoginItemService.h"

#include <gtest/gtest.h>

using namespace pindory;
using pindory::test::FakeLoginItemService;
using Status = LoginItemService::Status;

namespace {

// One table row: the wanted setting, the status the fake reports, and the exact list of calls
// apply must make, in order.
struct Row {
    bool enabled;
    Status status;
    QStringList expectedCalls;
};

// Gives a readable status name for failure messages. The "?" fallback covers values outside the
// four cases, so every path returns.
const char* name(Status status)
{
    switch (status) {
    case Status::notRegistered:
        return "notRegistered";
    case Status::enabled:
        return "enabled";
    case Status::requiresApproval:
        return "requiresApproval";
    case Status::notFound:
        return "notFound";
    }
    return "?";
}

TEST(LaunchAtLoginTest, EachStateMakesExactlyTheCallsOfTheTable)
{
    const QString status = QStringLiteral("status");
    const QString reg = QStringLiteral("register");
    const QString unreg = QStringLiteral("unregister");
    // Enabling registers from every status but enabled, including notFound and requiresApproval.
    // Disabling unregisters only from enabled and requiresApproval. Example: enabled=false with
    // requiresApproval gives {status, unregister}.
    const Row rows[] = {
        { true, Status::enabled, { status } },
        { true, Status::notRegistered, { status, reg } },
        { true, Status::requiresApproval, { status, reg } },
        { true, Status::notFound, { status, reg } },
        { false, Status::enabled, { status, unreg } },
        { false, Status::requiresApproval, { status, unreg } },
        { false, Status::notRegistered, { status } },
        { false, Status::notFound, { status } },
    };
    for (const Row& row : rows) {
        FakeLoginItemService service(row.status);
        LaunchAtLogin::apply(row.enabled, service);
        // The streamed text names the failing row, since one test covers all eight.
        EXPECT_EQ(service.calls, row.expectedCalls)
            << (row.enabled ? "enable" : "disable") << " when " << name(row.status);
    }
}

TEST(LaunchAtLoginTest, RefusedChangesAreDroppedQuietly)
{
    // A failed register must not throw out of apply or change the fake's status. Only the single
    // register attempt is expected.
    FakeLoginItemService refusing(Status::notRegistered);
    refusing.failRegister = true;
    LaunchAtLogin::apply(true, refusing);
    EXPECT_EQ(refusing.changeCalls(), QStringList { QStringLiteral("register") });
    EXPECT_EQ(refusing.currentStatus, Status::notRegistered);

    FakeLoginItemService stuck(Status::enabled);
    stuck.failUnregister = true;
    LaunchAtLogin::apply(false, stuck);
    EXPECT_EQ(stuck.changeCalls(), QStringList { QStringLiteral("unregister") });
    EXPECT_EQ(stuck.currentStatus, Status::enabled);
}

} // namespace
