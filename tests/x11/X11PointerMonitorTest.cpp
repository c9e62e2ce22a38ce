#include "X11PointerMonitor.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QObject>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace pindory {
namespace {

// Views come and go while the monitor lives on (a deck is rebuilt for every
// change of screens, and torn down when the program ends): their connections
// end in their destructors, which must never lock up the program, whichever
// internal lock their address shares with the monitor's. Many receivers make
// sure some of them share it; each also asks for polling and goes without
// withdrawing it. Motion is still reported to a new listener afterwards, also
// a pointer moved by a program (which only polling finds).
TEST(X11PointerMonitorTest, ListenersComingAndGoingNeverLockTheMonitorUp)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        GTEST_SKIP() << "needs the xcb platform";
    }
    QObject owner;
    X11PointerMonitor* monitor = X11PointerMonitor::create(&owner);
    ASSERT_NE(monitor, nullptr) << "the X server has no XInput 2";

    for (int round = 0; round < 2; ++round) {
        std::vector<std::unique_ptr<QObject>> listeners;
        for (int i = 0; i < 1000; ++i) {
            listeners.push_back(std::make_unique<QObject>());
            QObject::connect(monitor, &PointerMonitor::moved, listeners.back().get(), [] {});
            monitor->requestPolling(listeners.back().get());
        }
        listeners.clear();
    }

    int moves = 0;
    QObject listener;
    QObject::connect(monitor, &PointerMonitor::moved, &listener, [&] { ++moves; });
    monitor->requestPolling(&listener);
    const QPoint start = monitor->position();
    const QPoint target(start.x() == 200 ? 300 : 200, 200);
    QProcess::execute(QStringLiteral("xdotool"),
        { QStringLiteral("mousemove"), QString::number(target.x()), QString::number(target.y()) });
    EXPECT_TRUE(QTest::qWaitFor([&] { return moves > 0; }, 10000));
    EXPECT_EQ(monitor->position(), target);
}

// The position is polled (for moves that send no motion event) only while
// some object asks for it: listening alone wakes nothing. A request ends when
// it is withdrawn or when its requester is destroyed.
TEST(X11PointerMonitorTest, PollsOnlyWhileAsked)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        GTEST_SKIP() << "needs the xcb platform";
    }
    QObject owner;
    X11PointerMonitor* monitor = X11PointerMonitor::create(&owner);
    ASSERT_NE(monitor, nullptr) << "the X server has no XInput 2";

    QObject listener;
    QObject::connect(monitor, &PointerMonitor::moved, &listener, [] {});
    QTest::qWait(2 * X11PointerMonitor::pollInterval);
    EXPECT_FALSE(monitor->isPolling());

    auto first = std::make_unique<QObject>();
    QObject second;
    monitor->requestPolling(first.get());
    monitor->requestPolling(&second);
    EXPECT_TRUE(monitor->isPolling());
    monitor->requestPolling(&second, false);
    EXPECT_TRUE(monitor->isPolling());
    first.reset();
    EXPECT_FALSE(monitor->isPollingRequested());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !monitor->isPolling(); }, 10 * X11PointerMonitor::pollInterval));

    monitor->requestPolling(&second);
    EXPECT_TRUE(monitor->isPolling());
    monitor->requestPolling(&second, false);
    EXPECT_FALSE(monitor->isPolling());
}

} // namespace
} // namespace pindory
