/*
 * Tracks the frames of other programs' full-screen windows on X11 through a native event filter on
 * Qt's own xcb connection. The filter only marks what changed and calls schedule, which queues one
 * handlePending per turn of the event loop; handlePending rereads what was marked, rebuilds the
 * sorted frame list and emits changed. m_clients holds the listed windows that are not the
 * application's own, each with whether it is full screen, whether structure events are selected on
 * it, and its frame. The constructor reads everything once, so fullScreenFrames is filled before
 * any event arrives.
 */
#include "X11FullScreenMonitor.h"
#include "X11Atoms.h"
#include "X11Reply.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <tuple>
#include <vector>

namespace pindory {

namespace {

// The 32-bit items of a property reply; the value length is in bytes, so 16 bytes give 4 items. A
// missing reply or another format gives an empty list.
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
    QSet<uint32_t> own;
    for (QWindow* window : QGuiApplication::allWindows()) {
        // Checked first because winId would create a native window for a window that has none yet.
        if (window->handle()) {
            own.insert(uint32_t(window->winId()));
        }
    }
    return own;
}

} // namespace

X11FullScreenMonitor* X11FullScreenMonitor::create(QObject* parent)
{
    // No application, no X11 native interface (as under Wayland) or no connection each give
    // nullptr.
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
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    m_clientList = X11Atoms::intern(m_connection, "_NET_CLIENT_LIST");
    m_clientListStacking = X11Atoms::intern(m_connection, "_NET_CLIENT_LIST_STACKING");
    m_activeWindow = X11Atoms::intern(m_connection, "_NET_ACTIVE_WINDOW");
    m_currentDesktop = X11Atoms::intern(m_connection, "_NET_CURRENT_DESKTOP");
    m_wmState = X11Atoms::intern(m_connection, "_NET_WM_STATE");
    m_fullScreen = X11Atoms::intern(m_connection, "_NET_WM_STATE_FULLSCREEN");
    m_hidden = X11Atoms::intern(m_connection, "_NET_WM_STATE_HIDDEN");
    // Atoms are interned before the filter goes in, since the filter compares against them; the
    // first read fills m_frames without emitting changed.
    QCoreApplication::instance()->installNativeEventFilter(this);
    addRootEventMask();
    readClientList();
    updateFrames();
}

X11FullScreenMonitor::~X11FullScreenMonitor()
{
    if (QCoreApplication::instance()) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

void X11FullScreenMonitor::addRootEventMask()
{
    // Event masks are per client and window: keep what this connection (Qt)
    // already selected on the root window.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    X11Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, m_root), nullptr),
        &std::free);
    // A missing reply leaves the mask alone, and no request is sent when the bit is already
    // selected.
    if (attributes && (attributes->your_event_mask & mask) != mask) {
        const uint32_t combined = attributes->your_event_mask | mask;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &combined);
        xcb_flush(m_connection);
    }
}

void X11FullScreenMonitor::selectEvents(uint32_t window, uint32_t mask)
{
    // Other programs' windows carry no selection of Qt's. The window may be
    // gone already: that error is of no interest.
    const xcb_void_cookie_t cookie
        = xcb_change_window_attributes_checked(m_connection, window, XCB_CW_EVENT_MASK, &mask);
    xcb_discard_reply(m_connection, cookie.sequence);
}

void X11FullScreenMonitor::schedule()
{
    // However many events arrive before the queued call runs, handlePending runs once: five
    // PropertyNotify events in one batch give one run.
    if (m_pending) {
        return;
    }
    m_pending = true;
    QMetaObject::invokeMethod(this, &X11FullScreenMonitor::handlePending, Qt::QueuedConnection);
}

void X11FullScreenMonitor::handlePending()
{
    m_pending = false;
    QSet<uint32_t> read;
    if (m_clientListChanged) {
        m_clientListChanged = false;
        // Windows that joined the list were read in full by readClientList and go into read, so a
        // state change of the same window is not read twice.
        const QSet<uint32_t> before(m_clients.keyBegin(), m_clients.keyEnd());
        readClientList();
        for (auto it = m_clients.keyBegin(); it != m_clients.keyEnd(); ++it) {
            if (!before.contains(*it)) {
                read.insert(*it);
            }
        }
    }
    for (const uint32_t window : std::as_const(m_statesChanged)) {
        // The contains check matters because readState's operator[] would add back a window that
        // left the list or was destroyed.
        if (m_clients.contains(window) && !read.contains(window)) {
            readState(window);
            read.insert(window);
        }
    }
    m_statesChanged.clear();
    const bool shownChanged = m_shownChanged;
    m_shownChanged = false;
    for (auto it = m_clients.cbegin(); it != m_clients.cend(); ++it) {
        // A change of active window or desktop rereads the frame of each full-screen window not
        // read yet; otherwise only windows marked by structure events are reread.
        if (it->fullScreen && !read.contains(it.key()) && (shownChanged || m_framesChanged.contains(it.key()))) {
            readFrame(it.key());
        }
    }
    m_framesChanged.clear();
    const bool stackingChanged = m_stackingChanged;
    m_stackingChanged = false;

    const QList<QRect> before = m_frames;
    updateFrames();
    // Also emitted when the list is unchanged but not empty after a change of what is shown or of
    // the stacking, as a full-screen window may have been raised without moving.
    if (m_frames != before || ((shownChanged || stackingChanged) && !m_frames.isEmpty())) {
        Q_EMIT changed();
    }
}

void X11FullScreenMonitor::readClientList()
{
    // At most 4096 window ids are asked for (the length is in 32-bit units); a failed reply gives
    // an empty list and so drops every client.
    X11Reply<xcb_get_property_reply_t> list(
        xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, m_root, m_clientList, XCB_ATOM_WINDOW, 0, 4096), nullptr),
        &std::free);
    const QSet<uint32_t> own = ownWindows();
    QSet<uint32_t> listed;
    for (const uint32_t window : values(list.get())) {
        // The application's own windows are never tracked, so its own full-screen windows do not
        // count.
        if (own.contains(window)) {
            continue;
        }
        listed.insert(window);
        if (!m_clients.contains(window)) {
            m_clients.insert(window, Client {});
            // Selected before reading, so that no change falls in between.
            selectEvents(window, XCB_EVENT_MASK_PROPERTY_CHANGE);
            readState(window);
        }
    }
    for (auto it = m_clients.begin(); it != m_clients.end();) {
        if (listed.contains(it.key())) {
            ++it;
            continue;
        }
        selectEvents(it.key(), 0);
        it = m_clients.erase(it);
    }
}

void X11FullScreenMonitor::readState(uint32_t window)
{
    ++m_windowReads;
    Client& client = m_clients[window];
    X11Reply<xcb_get_property_reply_t> state(
        xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, m_wmState, XCB_ATOM_ATOM, 0, 64), nullptr),
        &std::free);
    const std::vector<uint32_t> atoms = values(state.get());
    // Both atoms are checked: a state holding FULLSCREEN and HIDDEN counts as not full screen.
    const bool fullScreen = std::find(atoms.begin(), atoms.end(), m_fullScreen) != atoms.end()
        && std::find(atoms.begin(), atoms.end(), m_hidden) == atoms.end();
    // The selection is sent only when full screen flips, so a state change that keeps it costs one
    // property read and no request.
    if (fullScreen != client.watchingStructure) {
        // The mapping and geometry matter only while the window is full screen.
        selectEvents(window, XCB_EVENT_MASK_PROPERTY_CHANGE | (fullScreen ? XCB_EVENT_MASK_STRUCTURE_NOTIFY : 0));
        client.watchingStructure = fullScreen;
    }
    client.fullScreen = fullScreen;
    client.frame = fullScreen ? frameOf(window) : std::nullopt;
}

void X11FullScreenMonitor::readFrame(uint32_t window)
{
    ++m_windowReads;
    const std::optional<QRect> frame = frameOf(window);
    // find rather than operator[], so a window erased meanwhile is not added back.
    const auto found = m_clients.find(window);
    if (found != m_clients.end()) {
        found->frame = frame;
    }
}

std::optional<QRect> X11FullScreenMonitor::frameOf(uint32_t window) const
{
    // Ask for everything first, then collect the answers.
    const xcb_get_window_attributes_cookie_t attributesCookie = xcb_get_window_attributes(m_connection, window);
    const xcb_get_geometry_cookie_t geometryCookie = xcb_get_geometry(m_connection, window);
    const xcb_translate_coordinates_cookie_t originCookie
        = xcb_translate_coordinates(m_connection, window, m_root, 0, 0);
    // All three requests go out before any reply is awaited, so they cost one round trip instead
    // of three.
    X11Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(m_connection, attributesCookie, nullptr), &std::free);
    X11Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(m_connection, geometryCookie, nullptr), &std::free);
    X11Reply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(m_connection, originCookie, nullptr), &std::free);
    // A missing reply, as for a destroyed window, or a window that is not viewable gives no frame.
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE || !geometry || !origin) {
        return std::nullopt;
    }
    const QScreen* primary = QGuiApplication::primaryScreen();
    const double ratio = primary ? primary->devicePixelRatio() : 1.0;
    // Translating the window's (0,0) to the root gives its position on the whole desktop.
    const QRectF native(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    // Native pixels become device-independent ones by the primary screen's ratio: 0,0 3840x2160 at
    // ratio 2 gives 0,0 1920x1080, and toAlignedRect rounds outward, so a width of 1921 gives 961.
    return QRectF(native.topLeft() / ratio, native.size() / ratio).toAlignedRect();
}

void X11FullScreenMonitor::updateFrames()
{
    QList<QRect> frames;
    for (const Client& client : std::as_const(m_clients)) {
        if (client.fullScreen && client.frame) {
            frames.append(*client.frame);
        }
    }
    // Sorted so the order does not follow QHash iteration, and handlePending's comparison with the
    // previous list only sees real changes.
    std::sort(frames.begin(), frames.end(), [](const QRect& a, const QRect& b) {
        return std::tuple(a.y(), a.x(), a.width(), a.height()) < std::tuple(b.y(), b.x(), b.width(), b.height());
    });
    m_frames = frames;
}

bool X11FullScreenMonitor::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The window whose mapping or geometry changed, when it is one watched for that.
    auto structure = [this](uint32_t window) {
        const auto found = m_clients.constFind(window);
        if (found != m_clients.cend() && found->watchingStructure) {
            m_framesChanged.insert(window);
            schedule();
        }
    };
    // The high bit marks events sent by another client; masking it treats those like the server's
    // own.
    switch (event->response_type & 0x7f) {
    case XCB_PROPERTY_NOTIFY: {
        const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
        if (property->window == m_root) {
            if (property->atom == m_clientList) {
                m_clientListChanged = true;
                schedule();
            } else if (property->atom == m_activeWindow || property->atom == m_currentDesktop) {
                m_shownChanged = true;
                schedule();
            } else if (property->atom == m_clientListStacking && !m_frames.isEmpty()) {
                m_stackingChanged = true;
                schedule();
            }
        } else if (property->atom == m_wmState && m_clients.contains(property->window)) {
            m_statesChanged.insert(property->window);
            schedule();
        }
        break;
    }
    case XCB_CONFIGURE_NOTIFY:
        structure(static_cast<const xcb_configure_notify_event_t*>(message)->window);
        break;
    case XCB_MAP_NOTIFY:
        structure(static_cast<const xcb_map_notify_event_t*>(message)->window);
        break;
    case XCB_UNMAP_NOTIFY:
        structure(static_cast<const xcb_unmap_notify_event_t*>(message)->window);
        break;
    case XCB_DESTROY_NOTIFY: {
        const uint32_t window = static_cast<const xcb_destroy_notify_event_t*>(message)->window;
        const auto found = m_clients.find(window);
        // Only watched windows are erased here, with a rebuild scheduled; other windows are
        // removed when the client list is next read.
        if (found != m_clients.end() && found->watchingStructure) {
            m_clients.erase(found);
            schedule();
        }
        break;
    }
    default:
        break;
    }
    // Always false, so Qt still handles every event it receives.
    return false;
}

FullScreenMonitor* X11FullScreenMonitor::system()
{
    // tried allows one creation once an application exists; before that each call returns nullptr
    // and tries again. The QPointer turns null when the application object deletes the monitor.
    static QPointer<FullScreenMonitor> monitor;
    static bool tried = false;
    if (!tried && QCoreApplication::instance()) {
        tried = true;
        monitor = create(QCoreApplication::instance());
    }
    return monitor.data();
}

} // namespace pindory
