#include "QtClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace pindory;

// The real clock is driven by the event loop; this waits on the loop, not on a sleep.
TEST(QtClockTest, RunsOnceOnTheEventLoopAndMayReplaceItselfFromItsCallback)
{
    QtClock clock;
    int runs = 0;
    std::unique_ptr<DelayedTask> task;
    task = clock.schedule(0, [&] {
        ++runs;
        task.reset(); // the owner drops the task from inside its own callback
    });
    auto cancelled = clock.schedule(0, [&] { runs += 100; });
    cancelled->cancel();
    QElapsedTimer guard;
    guard.start();
    while (runs == 0 && guard.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
    EXPECT_GT(clock.now(), 1.6e9);
}
