#include "FloatingWindow.h"

#include "WindowLevels.h"
#include "X11Atoms.h"

#include <QDeadlineTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace pindory {

namespace {

// Re-applies the workspace hints just before each show: the window manager
// drops the state of a window when it is hidden, and a window that is not yet
// mapped takes its state from its properties.
class ShowHintFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            FloatingWindow::showOnAllWorkspaces(static_cast<QWidget*>(watched));
        }
        return false;
    }
};

ShowHintFilter& showHintFilter()
{
    static ShowHintFilter filter;
    return filter;
}

std::vector<xcb_atom_t> currentStates(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t stateAtom)
{
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, window, stateAtom, XCB_ATOM_ATOM, 0, 1024);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    std::vector<xcb_atom_t> atoms;
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        atoms.assign(values, values + xcb_get_property_value_length(reply.get()) / sizeof(xcb_atom_t));
    }
    return atoms;
}

const char* const stackingProperty = "pindoryFullScreenStacking";

void sendToRoot(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
                std::initializer_list<uint32_t> data)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    int index = 0;
    for (const uint32_t value : data) {
        message.data.data32[index++] = value;
    }
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
}

// Asks the window manager to keep a shown window above the normal ones, or not.
void setKeptAbove(QWidget* window, bool above)
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) {
        return;
    }
    xcb_connection_t* connection = x11->connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    constexpr uint32_t removeState = 0;
    constexpr uint32_t addState = 1;
    constexpr uint32_t sourceApplication = 1;
    sendToRoot(connection, screen->root, static_cast<xcb_window_t>(FloatingWindow::nativeWindow(window)),
        X11Atoms::intern(connection, "_NET_WM_STATE"),
        { above ? addState : removeState, X11Atoms::intern(connection, "_NET_WM_STATE_ABOVE"), XCB_ATOM_NONE,
            sourceApplication });
    xcb_flush(connection);
}

// Whether the window manager has let go of the window: it is a child of the
// root window again and its WM_STATE is gone or "withdrawn".
bool isWithdrawn(xcb_connection_t* connection, xcb_window_t window)
{
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr), &std::free);
    if (!tree) {
        return true; // the window is gone
    }
    if (tree->parent != tree->root) {
        return false;
    }
    const xcb_atom_t wmState = X11Atoms::intern(connection, "WM_STATE");
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> state(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, wmState, wmState, 0, 1), nullptr),
        &std::free);
    return !state || xcb_get_property_value_length(state.get()) < 4
        || *static_cast<const uint32_t*>(xcb_get_property_value(state.get())) == 0;
}

// Hides a window and waits (a quarter of a second at most) until the window
// manager has let go of it, so that it can be mapped again as an unmanaged
// window: a map request before that is lost in the window manager's cleanup.
void hideAndWaitForWithdrawal(QWidget* window)
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    const auto id = static_cast<xcb_window_t>(FloatingWindow::nativeWindow(window));
    window->hide();
    if (!x11 || !x11->connection()) {
        return;
    }
    xcb_connection_t* connection = x11->connection();
    xcb_flush(connection);
    QDeadlineTimer deadline(250);
    while (!isWithdrawn(connection, id) && !deadline.hasExpired()) {
        QThread::usleep(2000);
    }
}

} // namespace

void FloatingWindow::configure(QWidget* window, int level, bool acceptsFocus)
{
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    if (!acceptsFocus) {
        flags |= Qt::WindowDoesNotAcceptFocus;
    }
    window->setWindowFlags(flags);
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->setAttribute(Qt::WA_QuitOnClose, false);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    WindowLevels::setLevel(window, level);
    window->removeEventFilter(&showHintFilter());
    window->installEventFilter(&showHintFilter());
}

void FloatingWindow::setFullScreenStacking(QWidget* window, FullScreenStacking stacking)
{
    window->setProperty(stackingProperty, int(stacking));
    const bool bypass = stacking == FullScreenStacking::above;
    if (window->windowFlags().testFlag(Qt::X11BypassWindowManagerHint) != bypass) {
        // The window manager looks at this when the window is mapped.
        const bool visible = window->isVisible();
        if (visible) {
            hideAndWaitForWithdrawal(window);
        }
        window->setWindowFlag(Qt::X11BypassWindowManagerHint, bypass);
        if (visible) {
            window->show();
        }
    }
    if (!window->isVisible()) {
        return;
    }
    switch (stacking) {
    case FullScreenStacking::above:
        window->raise();
        break;
    case FullScreenStacking::below:
        // The "kept above" state goes by request, not by Qt's window flag: Qt
        // makes a new native window when that flag changes.
        setKeptAbove(window, false);
        window->lower();
        break;
    case FullScreenStacking::ordinary:
        setKeptAbove(window, true);
        break;
    }
}

FloatingWindow::FullScreenStacking FloatingWindow::fullScreenStacking(const QWidget* window)
{
    return FullScreenStacking(window->property(stackingProperty).toInt());
}

quintptr FloatingWindow::nativeWindow(QWidget* window)
{
    if (const QWindow* handle = window->windowHandle(); handle && handle->handle()) {
        return handle->winId();
    }
    return window->winId();
}

void FloatingWindow::showOnAllWorkspaces(QWidget* window)
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection() || !window) {
        return;
    }
    xcb_connection_t* connection = x11->connection();
    const auto id = static_cast<xcb_window_t>(nativeWindow(window));
    const xcb_atom_t desktopAtom = X11Atoms::intern(connection, "_NET_WM_DESKTOP");
    const xcb_atom_t stateAtom = X11Atoms::intern(connection, "_NET_WM_STATE");
    const xcb_atom_t wanted[] = {X11Atoms::intern(connection, "_NET_WM_STATE_STICKY"),
                                 X11Atoms::intern(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                 X11Atoms::intern(connection, "_NET_WM_STATE_SKIP_PAGER")};

    // Properties, read by the window manager when the window is mapped.
    const uint32_t allDesktops = 0xFFFFFFFF;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, desktopAtom, XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    std::vector<xcb_atom_t> states = currentStates(connection, id, stateAtom);
    for (const xcb_atom_t atom : wanted) {
        if (atom != XCB_ATOM_NONE && std::find(states.begin(), states.end(), atom) == states.end()) {
            states.push_back(atom);
        }
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, stateAtom, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(states.size()), states.data());

    // Requests, for a window the window manager already manages.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (screen) {
        constexpr uint32_t sourceApplication = 1;
        constexpr uint32_t addState = 1;
        sendToRoot(connection, screen->root, id, desktopAtom, {allDesktops, sourceApplication});
        sendToRoot(connection, screen->root, id, stateAtom, {addState, wanted[0], XCB_ATOM_NONE, sourceApplication});
        sendToRoot(connection, screen->root, id, stateAtom, {addState, wanted[1], wanted[2], sourceApplication});
    }
    xcb_flush(connection);
}

} // namespace pindory
