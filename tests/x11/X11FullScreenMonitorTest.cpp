#include "X11FullScreenMonitor.h"
#include "X11Atoms.h"

#include <QGuiApplication>
#include <QObject>
#include <QTest>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace pindory {
namespace {

using Connection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;

// Another program's windows on a connection of their own, and the hints a
// window manager keeps about them, which the test writes itself: the client
// list and the active window on the root window, each window's state.
class OtherProgram {
public:
    OtherProgram()
        : m_connection(xcb_connect(nullptr, nullptr), &xcb_disconnect)
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection.get())).data->root;
    }
    ~OtherProgram()
    {
        xcb_delete_property(connection(), m_root, atom("_NET_CLIENT_LIST"));
        xcb_delete_property(connection(), m_root, atom("_NET_ACTIVE_WINDOW"));
        for (const xcb_window_t window : m_windows) {
            xcb_destroy_window(connection(), window);
        }
        sync();
    }
    xcb_connection_t* connection() const { return m_connection.get(); }
    bool isConnected() const { return xcb_connection_has_error(connection()) == 0; }

    // A mapped window, listed in the client list.
    xcb_window_t addWindow(const QRect& frame, bool fullScreen)
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection())).data;
        const xcb_window_t window = xcb_generate_id(connection());
        xcb_create_window(connection(), XCB_COPY_FROM_PARENT, window, m_root, int16_t(frame.x()), int16_t(frame.y()),
            uint16_t(frame.width()), uint16_t(frame.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0,
            nullptr);
        m_windows.push_back(window);
        setFullScreen(window, fullScreen);
        xcb_map_window(connection(), window);
        setRoot("_NET_CLIENT_LIST", m_windows);
        return window;
    }
    void setFullScreen(xcb_window_t window, bool fullScreen)
    {
        std::vector<uint32_t> states { atom("_NET_WM_STATE_ABOVE") };
        if (fullScreen) {
            states.push_back(atom("_NET_WM_STATE_FULLSCREEN"));
        }
        xcb_change_property(connection(), XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
            uint32_t(states.size()), states.data());
        sync();
    }
    // A state without full screen in it, as a window kept above has.
    void setKeptAbove(xcb_window_t window) { setFullScreen(window, false); }
    void move(xcb_window_t window, const QRect& frame)
    {
        const uint32_t values[]
            = { uint32_t(frame.x()), uint32_t(frame.y()), uint32_t(frame.width()), uint32_t(frame.height()) };
        xcb_configure_window(connection(), window,
            XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
        sync();
    }
    void activate(xcb_window_t window) { setRoot("_NET_ACTIVE_WINDOW", { window }); }

private:
    xcb_atom_t atom(const char* name) const { return X11Atoms::intern(connection(), name); }
    void setRoot(const char* property, const std::vector<uint32_t>& windows)
    {
        xcb_change_property(connection(), XCB_PROP_MODE_REPLACE, m_root, atom(property), XCB_ATOM_WINDOW, 32,
            uint32_t(windows.size()), windows.data());
        sync();
    }
    // Waits until the server has done everything asked so far.
    void sync() { std::free(xcb_get_input_focus_reply(connection(), xcb_get_input_focus(connection()), nullptr)); }

    Connection m_connection;
    xcb_window_t m_root = 0;
    std::vector<xcb_window_t> m_windows;
};

// Moving and resizing other programs' windows costs nothing, and a change is
// answered by reading again the one window it concerns, not every window.
TEST(X11FullScreenMonitorTest, ReadsAgainOnlyTheWindowThatChanged)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        GTEST_SKIP() << "needs the xcb platform";
    }
    OtherProgram other;
    ASSERT_TRUE(other.isConnected());
    const QRect screen(0, 0, 1440, 900);
    std::vector<xcb_window_t> windows;
    windows.push_back(other.addWindow(screen, true));
    for (int index = 1; index < 5; ++index) {
        windows.push_back(other.addWindow(QRect(100 * index, 100, 200, 200), false));
    }

    QObject owner;
    X11FullScreenMonitor* monitor = X11FullScreenMonitor::create(&owner);
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(monitor->fullScreenFrames(), QList<QRect> { screen });
    EXPECT_EQ(monitor->windowReads(), 5);
    auto readsReach = [&](int reads) { return QTest::qWaitFor([&] { return monitor->windowReads() >= reads; }, 5000); };
    // A state change (one read) marks when everything before it has been seen.
    other.setKeptAbove(windows[2]);
    ASSERT_TRUE(readsReach(6));
    int changes = 0;
    QObject::connect(monitor, &FullScreenMonitor::changed, &owner, [&] { ++changes; });

    // An ordinary window dragged about: nothing is read.
    for (int step = 0; step < 20; ++step) {
        other.move(windows[1], QRect(100 + 10 * step, 100 + 5 * step, 200 + step, 200));
    }
    other.setKeptAbove(windows[2]);
    ASSERT_TRUE(readsReach(7));
    QCoreApplication::processEvents();
    EXPECT_EQ(monitor->windowReads(), 7);
    EXPECT_EQ(changes, 0);

    const struct {
        const char* what;
        std::function<void()> change;
        int reads;
        QList<QRect> frames;
    } cases[] = {
        { "a window goes full screen", [&] { other.setFullScreen(windows[3], true); }, 1,
            { screen, QRect(300, 100, 200, 200) } },
        { "a full-screen window moves", [&] { other.move(windows[3], QRect(1440, 0, 1920, 1080)); }, 1,
            { screen, QRect(1440, 0, 1920, 1080) } },
        { "a window joins the list", [&] { windows.push_back(other.addWindow(QRect(50, 50, 80, 80), true)); }, 1,
            { screen, QRect(1440, 0, 1920, 1080), QRect(50, 50, 80, 80) } },
        // Another window may now be raised over the rest: the full-screen
        // windows are looked at again, the others not.
        { "another window is active", [&] { other.activate(windows[4]); }, 3,
            { screen, QRect(1440, 0, 1920, 1080), QRect(50, 50, 80, 80) } },
        { "a window leaves full screen", [&] { other.setFullScreen(windows[0], false); }, 1,
            { QRect(1440, 0, 1920, 1080), QRect(50, 50, 80, 80) } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int reads = monitor->windowReads();
        const int changesBefore = changes;
        c.change();
        ASSERT_TRUE(QTest::qWaitFor([&] { return changes > changesBefore; }, 5000));
        EXPECT_EQ(monitor->windowReads() - reads, c.reads);
        EXPECT_EQ(monitor->fullScreenFrames(), c.frames);
    }
}

} // namespace
} // namespace pindory
