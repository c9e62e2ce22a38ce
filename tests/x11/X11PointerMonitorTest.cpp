#include "X11PointerMonitor.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QObject>
#include <QProcess>
#include <QTest>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <gtest/gtest.h>

#include <cstdlib>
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

// Raw motion events seen on the application's own X connection.
class RawMotionCounter : public QAbstractNativeEventFilter {
public:
    explicit RawMotionCounter(xcb_connection_t* connection)
        : m_opcode(xcb_get_extension_data(connection, &xcb_input_id)->major_opcode)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~RawMotionCounter() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        const auto* event = static_cast<const xcb_ge_generic_event_t*>(message);
        if (eventType == "xcb_generic_event_t" && (event->response_type & 0x7f) == XCB_GE_GENERIC
            && event->extension == m_opcode && event->event_type == XCB_INPUT_RAW_MOTION) {
            ++count;
        }
        return false;
    }

    int count = 0;

private:
    uint8_t m_opcode;
};

// A mouse sends hundreds of motion events a second while the program needs a
// few: a burst of device motion reaches neither Qt's connection nor the
// program's event processing one event at a time. The monitor takes the
// whole burst in one read, reports it once, and reads its connection once
// more when the quiet spell after the report ends.
TEST(X11PointerMonitorTest, ABurstOfDeviceMotionIsReadAndReportedOnceAwayFromQtsConnection)
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) {
        GTEST_SKIP() << "needs the xcb platform";
    }
    QObject owner;
    X11PointerMonitor* monitor = X11PointerMonitor::create(&owner);
    ASSERT_NE(monitor, nullptr) << "the X server has no XInput 2";
    QCoreApplication::processEvents();
    RawMotionCounter qtConnection(x11->connection());
    int moves = 0;
    QObject::connect(monitor, &PointerMonitor::moved, &owner, [&] { ++moves; });
    const int readsBefore = monitor->eventReads();

    // The device moves 200 times (XTest), there and back, before the event
    // loop runs again; the round trip makes sure the server has sent every
    // event on.
    QStringList burst;
    for (int i = 0; i < 100; ++i) {
        burst << QStringLiteral("mousemove_relative") << QStringLiteral("3") << QStringLiteral("0");
        burst << QStringLiteral("mousemove_relative") << QStringLiteral("--") << QStringLiteral("-3")
              << QStringLiteral("0");
    }
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), burst), 0);
    std::free(xcb_get_input_focus_reply(x11->connection(), xcb_get_input_focus(x11->connection()), nullptr));

    ASSERT_TRUE(QTest::qWaitFor([&] { return moves > 0; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor->eventReads() >= readsBefore + 2; }, 10000));
    QTest::qWait(3 * X11PointerMonitor::reportInterval);
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(monitor->eventReads(), readsBefore + 2);
    EXPECT_EQ(qtConnection.count, 0);
}

} // namespace
} // namespace pindory
