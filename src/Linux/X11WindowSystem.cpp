/*
 * Sends X11 window-manager and Shape-extension requests for the application's widgets over Qt's
 * own X connection, and does nothing off X11. Window-manager state is set two ways: properties
 * that a window manager reads when it maps a window, and client messages to the root window for a
 * window it already manages, both built with sendToRoot and currentStates. Input-shape calls go
 * through the Shape extension only when the server has it, which shapeConnection checks on each
 * call. hideAndWaitForWithdrawal polls the window tree and WM_STATE until the window manager lets
 * go, and system returns one shared instance.
 */
#include "X11WindowSystem.h"

#include "X11Atoms.h"
#include "X11Reply.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

namespace pindory {

namespace {

// The _NET_WM_DESKTOP value that places a window on every desktop.
constexpr uint32_t allDesktops = 0xFFFFFFFF;

xcb_connection_t* x11Connection()
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t* connection)
{
    // Only the first screen's root is taken.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    return screen ? screen->root : xcb_window_t(XCB_WINDOW_NONE);
}

xcb_connection_t* shapeConnection()
{
    xcb_connection_t* connection = x11Connection();
    if (!connection) {
        return nullptr;
    }
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(connection, &xcb_shape_id);
    // Every shape call returns false or nullopt when the extension is missing, and hasInputShapes
    // reports this.
    return shape && shape->present ? connection : nullptr;
}

std::optional<uint32_t> cardinal(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    X11Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_CARDINAL, 0, 1), nullptr),
        &std::free);
    // A missing, differently typed or short property gives nullopt, so callers cannot mistake it
    // for desktop 0.
    if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32
        || xcb_get_property_value_length(reply.get()) < 4) {
        return std::nullopt;
    }
    uint32_t value = 0;
    memcpy(&value, xcb_get_property_value(reply.get()), sizeof value);
    return value;
}

std::vector<xcb_atom_t> currentStates(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t stateAtom)
{
    // The length argument counts 32-bit units, so at most 1024 atoms are read; a property of
    // another type yields an empty list.
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, stateAtom, XCB_ATOM_ATOM, 0, 1024);
    X11Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    std::vector<xcb_atom_t> atoms;
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        atoms.assign(values, values + xcb_get_property_value_length(reply.get()) / sizeof(xcb_atom_t));
    }
    return atoms;
}

void sendToRoot(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
    std::initializer_list<uint32_t> data)
{
    // Data words that are not given stay zero from the value initialisation.
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    int index = 0;
    for (const uint32_t value : data) {
        message.data.data32[index++] = value;
    }
    // propagate is 0, and the masks select the window manager's redirect on the root, where it
    // takes these client messages.
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&message));
}

// Whether the window manager has let go of the window: it is a child of the
// root window again and its WM_STATE is gone or "withdrawn".
bool isWithdrawn(xcb_connection_t* connection, xcb_window_t window)
{
    X11Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr), &std::free);
    if (!tree) {
        return true; // the window is gone
    }
    // A window still reparented into a frame is still managed.
    if (tree->parent != tree->root) {
        return false;
    }
    const xcb_atom_t wmState = X11Atoms::intern(connection, "WM_STATE");
    X11Reply<xcb_get_property_reply_t> state(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, wmState, wmState, 0, 1), nullptr),
        &std::free);
    // The first CARD32 of WM_STATE holds the state, 0 being withdrawn.
    return !state || xcb_get_property_value_length(state.get()) < 4
        || *static_cast<const uint32_t*>(xcb_get_property_value(state.get())) == 0;
}

} // namespace

void X11WindowSystem::showOnAllWorkspaces(QWidget* window)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection || !window) {
        return;
    }
    // The properties below are written for a window that is not mapped yet, and the client
    // messages further down cover a window the window manager already manages.
    const auto id = static_cast<xcb_window_t>(nativeWindow(window));
    const xcb_atom_t desktopAtom = X11Atoms::intern(connection, "_NET_WM_DESKTOP");
    const xcb_atom_t stateAtom = X11Atoms::intern(connection, "_NET_WM_STATE");
    const xcb_atom_t wanted[] = { X11Atoms::intern(connection, "_NET_WM_STATE_STICKY"),
        X11Atoms::intern(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
        X11Atoms::intern(connection, "_NET_WM_STATE_SKIP_PAGER") };

    // Properties, read by the window manager when the window is mapped.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, desktopAtom, XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    // Existing states are kept and the wanted ones appended only when missing, so repeated calls
    // add no duplicates, and an atom that failed to intern is never written.
    std::vector<xcb_atom_t> states = currentStates(connection, id, stateAtom);
    for (const xcb_atom_t atom : wanted) {
        if (atom != XCB_ATOM_NONE && std::find(states.begin(), states.end(), atom) == states.end()) {
            states.push_back(atom);
        }
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, stateAtom, XCB_ATOM_ATOM, 32,
        static_cast<uint32_t>(states.size()), states.data());

    // Requests, for a window the window manager already manages.
    const xcb_window_t root = rootWindow(connection);
    if (root != XCB_WINDOW_NONE) {
        constexpr uint32_t sourceApplication = 1;
        constexpr uint32_t addState = 1;
        sendToRoot(connection, root, id, desktopAtom, { allDesktops, sourceApplication });
        // A _NET_WM_STATE message carries at most two properties, so the three states take two
        // messages, and the first leaves its second slot NONE.
        sendToRoot(connection, root, id, stateAtom, { addState, wanted[0], XCB_ATOM_NONE, sourceApplication });
        sendToRoot(connection, root, id, stateAtom, { addState, wanted[1], wanted[2], sourceApplication });
    }
    xcb_flush(connection);
}

void X11WindowSystem::setKeptAbove(QWidget* window, bool above)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection) {
        return;
    }
    constexpr uint32_t removeState = 0;
    constexpr uint32_t addState = 1;
    constexpr uint32_t sourceApplication = 1;
    // Only the request is sent and no property is written, so this acts on a window the window
    // manager already manages.
    sendToRoot(connection, rootWindow(connection), static_cast<xcb_window_t>(nativeWindow(window)),
        X11Atoms::intern(connection, "_NET_WM_STATE"),
        { above ? addState : removeState, X11Atoms::intern(connection, "_NET_WM_STATE_ABOVE"), XCB_ATOM_NONE,
            sourceApplication });
    xcb_flush(connection);
}

// Waits a quarter of a second at most: a map request before the window manager
// has let go of the window is lost in its cleanup.
void X11WindowSystem::hideAndWaitForWithdrawal(QWidget* window)
{
    const auto id = static_cast<xcb_window_t>(nativeWindow(window));
    window->hide();
    xcb_connection_t* connection = x11Connection();
    if (!connection) {
        return;
    }
    // Flushed so the unmap reaches the server before polling. Each poll is a round trip followed
    // by a 2 ms sleep, so there are at most about 125 tries within the deadline.
    xcb_flush(connection);
    QDeadlineTimer deadline(250);
    while (!isWithdrawn(connection, id) && !deadline.hasExpired()) {
        QThread::usleep(2000);
    }
}

bool X11WindowSystem::hasInputShapes()
{
    return shapeConnection() != nullptr;
}

bool X11WindowSystem::setInputShape(QWidget* window, const QList<QRect>& rects)
{
    xcb_connection_t* connection = shapeConnection();
    if (!connection || !window) {
        return false;
    }
    // Logical rectangles are scaled outward to device pixels: at ratio 1.5, QRect(1, 1, 3, 3)
    // gives left 1, top 1, right 6 and bottom 6, which is a 5x5 rectangle at (1, 1).
    const double ratio = window->devicePixelRatioF();
    std::vector<xcb_rectangle_t> native;
    native.reserve(size_t(rects.size()));
    for (const QRect& rect : rects) {
        // Empty rectangles are dropped; a list with nothing left sets an empty input shape, and
        // the window then takes no input.
        if (rect.isEmpty()) {
            continue;
        }
        const auto left = int(std::floor(rect.x() * ratio));
        const auto top = int(std::floor(rect.y() * ratio));
        const auto right = int(std::ceil((rect.x() + rect.width()) * ratio));
        const auto bottom = int(std::ceil((rect.y() + rect.height()) * ratio));
        native.push_back(
            xcb_rectangle_t { int16_t(left), int16_t(top), uint16_t(right - left), uint16_t(bottom - top) });
    }
    const auto id = xcb_window_t(nativeWindow(window));
    // SET replaces the whole input shape, placed at offset 0, 0.
    xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, id, 0, 0,
        uint32_t(native.size()), native.data());
    xcb_flush(connection);
    return true;
}

bool X11WindowSystem::clearInputShape(QWidget* window)
{
    xcb_connection_t* connection = shapeConnection();
    if (!connection || !window) {
        return false;
    }
    // A SET with no pixmap removes the input shape, so input goes back to the window's full area.
    xcb_shape_mask(
        connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, xcb_window_t(nativeWindow(window)), 0, 0, XCB_PIXMAP_NONE);
    xcb_flush(connection);
    return true;
}

std::optional<QList<QRect>> X11WindowSystem::inputShape(QWidget* window)
{
    xcb_connection_t* connection = shapeConnection();
    if (!connection || !window) {
        return std::nullopt;
    }
    const xcb_shape_get_rectangles_cookie_t cookie
        = xcb_shape_get_rectangles(connection, xcb_window_t(nativeWindow(window)), XCB_SHAPE_SK_INPUT);
    X11Reply<xcb_shape_get_rectangles_reply_t> reply(
        xcb_shape_get_rectangles_reply(connection, cookie, nullptr), &std::free);
    // nullopt only when the request fails.
    if (!reply) {
        return std::nullopt;
    }
    QList<QRect> result;
    const xcb_rectangle_t* rects = xcb_shape_get_rectangles_rectangles(reply.get());
    const int count = xcb_shape_get_rectangles_rectangles_length(reply.get());
    for (int i = 0; i < count; ++i) {
        // Coordinates stay in device pixels, since no ratio is applied back.
        result.append(QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height));
    }
    return result;
}

std::optional<uint32_t> X11WindowSystem::currentDesktop()
{
    xcb_connection_t* connection = x11Connection();
    if (!connection) {
        return std::nullopt;
    }
    // nullopt when the window manager does not publish a readable current desktop.
    return cardinal(connection, rootWindow(connection), X11Atoms::intern(connection, "_NET_CURRENT_DESKTOP"));
}

void X11WindowSystem::bringToCurrentDesktop(QWidget* window)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection || !window || !window->isWindow()) {
        return;
    }
    const std::optional<uint32_t> current = currentDesktop();
    if (!current) {
        return;
    }
    // winId creates the native window if needed, so the property can be set before the window is
    // shown.
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t desktopAtom = X11Atoms::intern(connection, "_NET_WM_DESKTOP");
    const std::optional<uint32_t> placed = cardinal(connection, id, desktopAtom);
    // An unreadable _NET_WM_DESKTOP is unequal to both, so such a window is moved.
    if (placed == allDesktops || placed == current) {
        return;
    }
    if (!window->isVisible()) {
        // Read by the window manager when it maps the window.
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, desktopAtom, XCB_ATOM_CARDINAL, 32, 1, &*current);
    } else {
        // A managed window is moved by the window manager, on request.
        constexpr uint32_t sourceApplication = 1;
        sendToRoot(connection, rootWindow(connection), id, desktopAtom, { *current, sourceApplication });
    }
    xcb_flush(connection);
}

bool X11WindowSystem::capsLockOn()
{
    xcb_connection_t* connection = x11Connection();
    if (!connection) {
        return false;
    }
    const xcb_window_t root = rootWindow(connection);
    if (root == XCB_WINDOW_NONE) {
        return false;
    }
    // The pointer query reports the modifier state of the core keyboard; the
    // Lock bit is set while caps lock is on.
    X11Reply<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr), &std::free);
    return reply && (reply->mask & XCB_MOD_MASK_LOCK) != 0;
}

X11WindowSystem& X11WindowSystem::system()
{
    // One instance for the whole program, built on the first call.
    static X11WindowSystem windowSystem;
    return windowSystem;
}

} // namespace pindory
