#pragma once

#include <xcb/xproto.h>

namespace pindory {

// X atoms by name, asked of the server (which makes the atom when it does not
// exist yet). XCB_ATOM_NONE when the server gives no answer.
class X11Atoms {
public:
    X11Atoms() = delete;

    static xcb_atom_t intern(xcb_connection_t* connection, const char* name);
};

} // namespace pindory
