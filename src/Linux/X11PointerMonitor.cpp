#include "X11PointerMonitor.h"

#include "X11Reply.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSocketNotifier>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdlib>
#include <memory>
#include <utility>

namespace pindory {

namespace {

struct RawMotionMask {
    xcb_input_event_mask_t head;
    uint32_t bits;
};

xcb_window_t rootOf(xcb_connection_t* connection, int screenNumber)
{
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    return screens.rem > 0 ? screens.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

// A point of the X screen in Qt's global coordinates: a screen keeps its
// top-left corner and is scaled by its device pixel ratio from there.
QPoint logicalPoint(const QPoint& native)
{
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect logical = screen->geometry();
        const double ratio = screen->devicePixelRatio();
        const QRect nativeRect(logical.topLeft(), logical.size() * ratio);
        if (nativeRect.contains(native)) {
            const QPointF offset = QPointF(native - logical.topLeft()) / ratio;
            return logical.topLeft() + offset.toPoint();
        }
    }
    return native;
}

bool isRawMotion(const xcb_generic_event_t* event, uint8_t inputOpcode)
{
    const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
    return (event->response_type & 0x7f) == XCB_GE_GENERIC && generic->extension == inputOpcode
        && generic->event_type == XCB_INPUT_RAW_MOTION;
}

} // namespace

X11PointerMonitor* X11PointerMonitor::create(QObject* parent)
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) {
        return nullptr;
    }
    // The display Qt connected to: the one DISPLAY names.
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    const xcb_query_extension_reply_t* input = xcb_get_extension_data(connection, &xcb_input_id);
    const xcb_window_t root = rootOf(connection, screenNumber);
    // Raw events come to the root window without a grab from XInput 2.1 on;
    // the client says which version it speaks before it selects them.
    auto version = input && input->present
        ? x11Reply(xcb_input_xi_query_version_reply(connection, xcb_input_xi_query_version(connection, 2, 2), nullptr))
        : x11Reply<xcb_input_xi_query_version_reply_t>(nullptr);
    if (!version || version->major_version < 2 || (version->major_version == 2 && version->minor_version < 1)
        || root == XCB_WINDOW_NONE) {
        xcb_disconnect(connection);
        return nullptr;
    }
    RawMotionMask mask { { XCB_INPUT_DEVICE_ALL_MASTER, 1 }, XCB_INPUT_XI_EVENT_MASK_RAW_MOTION };
    xcb_input_xi_select_events(connection, root, 1, &mask.head);
    xcb_flush(connection);
    return new X11PointerMonitor(connection, root, input->major_opcode, parent);
}

X11PointerMonitor::X11PointerMonitor(
    xcb_connection_t* connection, xcb_window_t root, uint8_t inputOpcode, QObject* parent)
    : PointerMonitor(parent)
    , m_connection(connection)
    , m_root(root)
    , m_inputOpcode(inputOpcode)
    , m_readable(new QSocketNotifier(xcb_get_file_descriptor(connection), QSocketNotifier::Read, this))
    , m_poll(new QTimer(this))
    , m_quiet(new QTimer(this))
{
    m_poll->setInterval(pollInterval);
    connect(m_poll, &QTimer::timeout, this, &X11PointerMonitor::poll);
    m_quiet->setSingleShot(true);
    m_quiet->setInterval(reportInterval);
    connect(m_quiet, &QTimer::timeout, this, &X11PointerMonitor::quietSpellEnded);
    connect(m_readable, &QSocketNotifier::activated, this, &X11PointerMonitor::connectionReadable);
    m_lastPosition = position();
    // Events that came in with the replies above are already off the socket.
    readMotion();
}

X11PointerMonitor::~X11PointerMonitor()
{
    xcb_disconnect(m_connection);
}

QPoint X11PointerMonitor::position() const
{
    auto reply = x11Reply(xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_root), nullptr));
    // Events read off the socket while waiting for the reply wait in the
    // connection's queue, where the socket's notifier does not see them.
    bool queuedMotion = false;
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(m_connection)) {
        queuedMotion = queuedMotion || isRawMotion(event, m_inputOpcode);
        std::free(event);
    }
    if (queuedMotion && !m_motionQueued) {
        m_motionQueued = true;
        if (m_readable->isEnabled()) {
            QMetaObject::invokeMethod(
                const_cast<X11PointerMonitor*>(this), &X11PointerMonitor::connectionReadable, Qt::QueuedConnection);
        }
    }
    if (!reply) {
        return QCursor::pos();
    }
    return logicalPoint(QPoint(reply->root_x, reply->root_y));
}

bool X11PointerMonitor::isPolling() const
{
    return m_poll->isActive();
}

int X11PointerMonitor::eventReads() const
{
    return m_eventReads;
}

void X11PointerMonitor::pollingRequestsChanged()
{
    if (!isPollingRequested()) {
        m_poll->stop();
    } else if (!m_poll->isActive()) {
        m_lastPosition = position();
        m_poll->start();
    }
}

bool X11PointerMonitor::readMotion()
{
    ++m_eventReads;
    bool moved = std::exchange(m_motionQueued, false);
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        moved = moved || isRawMotion(event, m_inputOpcode);
        std::free(event);
    }
    if (xcb_connection_has_error(m_connection)) {
        // The server went away; the application's own connection ends it.
        m_readable->setEnabled(false);
    }
    return moved;
}

void X11PointerMonitor::connectionReadable()
{
    if (readMotion()) {
        // The socket is left alone until the quiet spell ends.
        m_readable->setEnabled(false);
        report();
    }
}

void X11PointerMonitor::quietSpellEnded()
{
    if (readMotion()) {
        report();
    } else if (!xcb_connection_has_error(m_connection)) {
        m_readable->setEnabled(true);
    }
}

void X11PointerMonitor::report()
{
    m_quiet->start();
    Q_EMIT moved();
}

void X11PointerMonitor::poll()
{
    // A requester that was destroyed without withdrawing its request is found
    // here. (The polling never follows the signal's connections: a
    // disconnection is told under the object system's own lock, and asking
    // who is connected from there can deadlock.)
    if (!isPollingRequested()) {
        m_poll->stop();
        return;
    }
    const QPoint position = this->position();
    if (position != m_lastPosition) {
        m_lastPosition = position;
        if (!m_quiet->isActive()) {
            report();
        }
    }
}

PointerMonitor* X11PointerMonitor::system()
{
    static QPointer<PointerMonitor> monitor;
    static bool tried = false;
    if (!tried && QCoreApplication::instance()) {
        tried = true;
        monitor = create(QCoreApplication::instance());
    }
    return monitor.data();
}

} // namespace pindory
