#include "ChangeCoalescer.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace pindory;

TEST(ChangeCoalescerTest, BurstBecomesOneQueuedCall)
{
    int calls = 0;
    ChangeCoalescer owner;
    QObject::connect(&owner, &ChangeCoalescer::coalesced, &owner, [&] {
        ++calls;
        // Changes made while handling are not a new burst.
        owner.changed();
    });
    owner.changed();
    owner.changed();
    owner.changed();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(owner.isPending());
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);

    // Armed again afterwards; stopped, it ignores everything.
    owner.changed();
    owner.stop();
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    owner.changed();
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
}
