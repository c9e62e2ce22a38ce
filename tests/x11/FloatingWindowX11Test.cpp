/*
 * Checks on the X server that a widget set up by FloatingWindow::configure at the note-panel level
 * ends up with the hints for every desktop and for staying out of the taskbar and pager. It does
 * this both after a first show and after a hide and a second show, reading each window property
 * straight from the server.
 */
#include "FloatingWindow.h"
#include "WindowLevels.h"
#include "X11Atoms.h"

#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace pindory;

namespace {

// xcb allocates its replies with malloc, so they must be released with std::free.
template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

std::vector<uint32_t> property(xcb_connection_t* connection, xcb_window_t window, const char* name, xcb_atom_t type)
{
    // The length is counted in 32-bit units, so at most 64 values are read.
    ReplyPtr<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection,
            xcb_get_property(connection, 0, window, X11Atoms::intern(connection, name), type, 0, 64), nullptr),
        &std::free);
    std::vector<uint32_t> values;
    // A missing property or one in another format gives an empty vector, so the expectation fails
    // instead of misreading bytes.
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
        // The value length is in bytes; for example, 8 bytes give 2 values.
        values.assign(data, data + xcb_get_property_value_length(reply.get()) / 4);
    }
    return values;
}

} // namespace

// A note panel, a deck or a toast shows on every workspace and not in the taskbar.
TEST(FloatingWindowX11Test, AFloatingWindowIsOnAllWorkspacesAndOutOfTheTaskbar)
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) {
        GTEST_SKIP() << "needs the xcb platform";
    }
    xcb_connection_t* connection = x11->connection();
    for (int round = 0; round < 2; ++round) { // hiding and showing again keeps the hints
        QWidget window;
        FloatingWindow::configure(&window, WindowLevels::notePanel);
        window.resize(200, 100);
        window.show();
        if (round == 1) {
            window.hide();
            window.show();
        }
        const auto id = xcb_window_t(window.winId());
        EXPECT_EQ(
            property(connection, id, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL), std::vector<uint32_t> { 0xFFFFFFFFu });
        const std::vector<uint32_t> states = property(connection, id, "_NET_WM_STATE", XCB_ATOM_ATOM);
        // The states may come in any order, so each one is looked up on its own, and the streamed
        // name reports whichever is missing.
        for (const char* state : { "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER",
                 "_NET_WM_STATE_ABOVE" }) {
            EXPECT_NE(std::find(states.begin(), states.end(), X11Atoms::intern(connection, state)), states.end())
                << state;
        }
    }
}
