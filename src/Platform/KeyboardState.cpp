#include "KeyboardState.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

namespace pindory {

bool KeyboardState::capsLockOn()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) {
        return false;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen) {
        return false;
    }
    // The pointer query reports the modifier state of the core keyboard; the
    // Lock bit is set while caps lock is on.
    xcb_query_pointer_reply_t* reply =
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, screen->root), nullptr);
    if (!reply) {
        return false;
    }
    const bool on = (reply->mask & XCB_MOD_MASK_LOCK) != 0;
    std::free(reply);
    return on;
}

} // namespace pindory
