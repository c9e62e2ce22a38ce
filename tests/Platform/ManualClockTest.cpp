/*
 * Checks ManualClock, which runs scheduled tasks only when a test advances it. Tasks fire in order
 * of due time. A cancelled task never fires, and neither does one whose handle was destroyed. A
 * task scheduled from inside a running task fires within the same advance once its own due time is
 * reached.
 */
#include "ManualClock.h"

#include <gtest/gtest.h>

#include <vector>

using namespace pindory;

TEST(ManualClockTest, RunsDueTasksInOrderAndHonoursCancellation)
{
    ManualClock clock;
    std::vector<int> ran;
    auto late = clock.schedule(0.5, [&] { ran.push_back(2); });
    auto early = clock.schedule(0.25, [&] { ran.push_back(1); });
    auto cancelled = clock.schedule(0.1, [&] { ran.push_back(99); });
    cancelled->cancel();

    clock.advance(0.249);
    EXPECT_TRUE(ran.empty());
    // 0.249 stops just short of the earliest live task at 0.25, and the extra 0.001 reaches it.
    clock.advance(0.001);
    EXPECT_EQ(ran, std::vector<int>({ 1 }));
    EXPECT_FALSE(early->isPending());
    EXPECT_TRUE(late->isPending());

    late.reset(); // destroying the handle cancels the work
    clock.advance(10);
    EXPECT_EQ(ran, std::vector<int>({ 1 }));
    // 0.249 + 0.001 + 10 = 10.25: time moves on even with no task left.
    EXPECT_DOUBLE_EQ(clock.monotonic(), 10.25);
}

TEST(ManualClockTest, TaskScheduledByATaskRunsWithinTheSameAdvance)
{
    ManualClock clock;
    std::vector<double> times;
    std::unique_ptr<DelayedTask> second;
    auto first = clock.schedule(1, [&] {
        times.push_back(clock.monotonic());
        // Scheduled at time 1 with delay 1, it is due at 2, inside the advance to 5, so times ends
        // as {1, 2}.
        second = clock.schedule(1, [&] { times.push_back(clock.monotonic()); });
    });
    clock.advance(5);
    EXPECT_EQ(times, std::vector<double>({ 1, 2 }));
}
