/*
 * Tracks which other programs' windows are full screen on an X11 desktop and reports their frames
 * in Qt's logical coordinates. create() finds the application's xcb connection; the constructor
 * interns the window-manager atoms, installs itself as a native event filter, subscribes to root
 * property changes and runs a first update(). nativeEventFilter() turns the relevant property,
 * map, unmap, configure and destroy events into scheduleUpdate(), which queues at most one
 * update() per turn of the event loop. update() rereads the client list, subscribes to newly
 * listed windows, keeps the full-screen, unhidden, viewable ones and stores their frames before
 * emitting changed().
 */
#include "X11FullScreenMonitor.h"
#include "X11Atoms.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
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

// Owns an xcb reply; xcb allocates replies with malloc, so they are released with free.
template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// The items of a 32-bit-format property reply, empty for a null reply or any other format; the
// value length is in bytes, so a 12-byte reply gives 3 items.
std::vector<uint32_t> values(xcb_get_property_reply_t* reply)
{
    std::vector<uint32_t> result;
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        result.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    return result;
}

// The X windows of this application's own top-level windows.
QSet<uint32_t> ownWindows()
{
    // Windows without a platform handle are skipped, so calling winId() never creates a native
    // window here.
    QSet<uint32_t> own;
    for (QWindow* window : QGuiApplication::allWindows()) {
        if (window->handle()) {
            own.insert(uint32_t(window->winId()));
        }
    }
    return own;
}

} // namespace

X11FullScreenMonitor* X11FullScreenMonitor::create(QObject* parent)
{
    // qApp is null before the application object exists, and without an X11 native interface (for
    // example on Wayland) no monitor is created.
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) {
        return nullptr;
    }
    return new X11FullScreenMonitor(x11->connection(), parent);
}

X11FullScreenMonitor::X11FullScreenMonitor(xcb_connection_t* connection, QObject* parent)
    : FullScreenMonitor(parent)
    , m_connection(connection)
{
    // The root window of the connection's first screen, which holds the client list and desktop
    // properties.
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    m_clientList = X11Atoms::intern(m_connection, "_NET_CLIENT_LIST");
    m_clientListStacking = X11Atoms::intern(m_connection, "_NET_CLIENT_LIST_STACKING");
    m_activeWindow = X11Atoms::intern(m_connection, "_NET_ACTIVE_WINDOW");
    m_currentDesktop = X11Atoms::intern(m_connection, "_NET_CURRENT_DESKTOP");
    m_wmState = X11Atoms::intern(m_connection, "_NET_WM_STATE");
    m_fullScreen = X11Atoms::intern(m_connection, "_NET_WM_STATE_FULLSCREEN");
    m_hidden = X11Atoms::intern(m_connection, "_NET_WM_STATE_HIDDEN");
    // The filter is installed before any event mask is selected, so the notifications that follow
    // reach it; the first update() then fills m_frames.
    QCoreApplication::instance()->installNativeEventFilter(this);
    addEventMask(m_root, XCB_EVENT_MASK_PROPERTY_CHANGE);
    update();
}

X11FullScreenMonitor::~X11FullScreenMonitor()
{
    // The application object may already be gone when this monitor is destroyed late.
    if (QCoreApplication::instance()) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

void X11FullScreenMonitor::addEventMask(uint32_t window, uint32_t mask)
{
    // Event masks are per client and window: keep what this connection (Qt)
    // already selected on the window.
    ReplyPtr<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr),
        &std::free);
    if (!attributes) {
        return; // the window is gone
    }
    // The mask is rewritten only when a wanted bit is missing; with PROPERTY_CHANGE already
    // selected, asking for it again sends nothing.
    if ((attributes->your_event_mask & mask) != mask) {
        const uint32_t combined = attributes->your_event_mask | mask;
        xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &combined);
        xcb_flush(m_connection);
    }
}

void X11FullScreenMonitor::scheduleUpdate()
{
    // Coalesces bursts: ten relevant events in one turn of the event loop lead to a single queued
    // update().
    if (m_updatePending) {
        return;
    }
    m_updatePending = true;
    QMetaObject::invokeMethod(this, &X11FullScreenMonitor::update, Qt::QueuedConnection);
}

void X11FullScreenMonitor::update()
{
    // Cleared first, so any event handled after this point schedules a new update.
    m_updatePending = false;
    // Up to 4096 window ids (the length counts 32-bit units) from _NET_CLIENT_LIST; a failed
    // request yields an empty list, which clears every frame.
    ReplyPtr<xcb_get_property_reply_t> list(
        xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, m_root, m_clientList, XCB_ATOM_WINDOW, 0, 4096), nullptr),
        &std::free);
    const QSet<uint32_t> own = ownWindows();
    std::vector<uint32_t> clients;
    for (const uint32_t window : values(list.get())) {
        // This application's own windows never count, so its own full-screen window does not
        // report itself.
        if (!own.contains(window)) {
            clients.push_back(window);
        }
    }

    QSet<uint32_t> watched;
    for (const uint32_t window : clients) {
        // Only newly listed windows are subscribed; rebuilding m_watched from the current list
        // drops windows no longer listed, whose later events are then ignored.
        if (!m_watched.contains(window)) {
            addEventMask(window, XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY);
        }
        watched.insert(window);
    }
    m_watched = watched;

    // Ask for everything first, then collect the answers.
    std::vector<xcb_get_property_cookie_t> states;
    std::vector<xcb_get_window_attributes_cookie_t> attributes;
    for (const uint32_t window : clients) {
        // Up to 64 state atoms per window; sending every request before reading any reply costs
        // one round trip in all rather than two per window.
        states.push_back(xcb_get_property(m_connection, 0, window, m_wmState, XCB_ATOM_ATOM, 0, 64));
        attributes.push_back(xcb_get_window_attributes(m_connection, window));
    }
    std::vector<uint32_t> fullScreen;
    for (size_t index = 0; index < clients.size(); ++index) {
        ReplyPtr<xcb_get_property_reply_t> state(
            xcb_get_property_reply(m_connection, states[index], nullptr), &std::free);
        ReplyPtr<xcb_get_window_attributes_reply_t> attribute(
            xcb_get_window_attributes_reply(m_connection, attributes[index], nullptr), &std::free);
        const std::vector<uint32_t> atoms = values(state.get());
        const bool isFullScreen = std::find(atoms.begin(), atoms.end(), m_fullScreen) != atoms.end();
        const bool isHidden = std::find(atoms.begin(), atoms.end(), m_hidden) != atoms.end();
        // A window counts only when its state holds FULLSCREEN, lacks HIDDEN and it is viewable; a
        // failed attributes reply excludes it.
        if (isFullScreen && !isHidden && attribute && attribute->map_state == XCB_MAP_STATE_VIEWABLE) {
            fullScreen.push_back(clients[index]);
        }
    }

    QList<QRect> frames;
    const QScreen* primary = QGuiApplication::primaryScreen();
    // X reports device pixels; dividing by the primary screen's ratio gives Qt's logical units,
    // using 1 when there is no primary screen.
    const double ratio = primary ? primary->devicePixelRatio() : 1.0;
    for (const uint32_t window : fullScreen) {
        ReplyPtr<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr), &std::free);
        // Translating the window's (0,0) to the root gives its position on the whole desktop,
        // which the parent-relative geometry reply does not.
        ReplyPtr<xcb_translate_coordinates_reply_t> origin(
            xcb_translate_coordinates_reply(
                m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr),
            &std::free);
        if (geometry && origin) {
            const QRectF native(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
            // With ratio 2, a window at 3840,0 sized 3840x2160 becomes 1920,0 sized 1920x1080;
            // toAlignedRect rounds outward, so at ratio 1.5 an x of 1 and width 3 give x 0 and
            // width 3.
            frames.append(QRectF(native.topLeft() / ratio, native.size() / ratio).toAlignedRect());
        }
    }
    m_frames = frames;
    // Emitted after every update, whether or not the frames differ.
    Q_EMIT changed();
}

bool X11FullScreenMonitor::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    // Qt's xcb platform names every X event this way; other native events pass untouched.
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client; masking it treats those like the server's
    // own.
    switch (event->response_type & 0x7f) {
    case XCB_PROPERTY_NOTIFY: {
        const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
        // Changes of the root's client list, stacking order, active window or current desktop can
        // each show or hide a full-screen window.
        if (property->window == m_root) {
            if (property->atom == m_clientList || property->atom == m_clientListStacking
                || property->atom == m_activeWindow || property->atom == m_currentDesktop) {
                scheduleUpdate();
            }
        } else if (property->atom == m_wmState && m_watched.contains(property->window)) {
            scheduleUpdate();
        }
        break;
    }
    case XCB_CONFIGURE_NOTIFY:
        if (m_watched.contains(static_cast<const xcb_configure_notify_event_t*>(message)->window)) {
            scheduleUpdate();
        }
        break;
    case XCB_MAP_NOTIFY:
        if (m_watched.contains(static_cast<const xcb_map_notify_event_t*>(message)->window)) {
            scheduleUpdate();
        }
        break;
    case XCB_UNMAP_NOTIFY:
        if (m_watched.contains(static_cast<const xcb_unmap_notify_event_t*>(message)->window)) {
            scheduleUpdate();
        }
        break;
    case XCB_DESTROY_NOTIFY:
        // remove() is true only for a watched window, and it also stops tracking that window
        // before the update runs.
        if (m_watched.remove(static_cast<const xcb_destroy_notify_event_t*>(message)->window)) {
            scheduleUpdate();
        }
        break;
    default:
        break;
    }
    // Returning false lets Qt handle every event as usual.
    return false;
}

} // namespace pindory
