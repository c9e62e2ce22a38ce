#include "X11PointerMonitor.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

namespace pindory {

namespace {

struct RawMotionMask {
    xcb_input_event_mask_t head;
    uint32_t bits;
};

} // namespace

X11PointerMonitor* X11PointerMonitor::create(QObject* parent)
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) {
        return nullptr;
    }
    xcb_connection_t* connection = x11->connection();
    const xcb_query_extension_reply_t* input = xcb_get_extension_data(connection, &xcb_input_id);
    if (!input || !input->present) {
        return nullptr;
    }
    return new X11PointerMonitor(connection, input->major_opcode, parent);
}

X11PointerMonitor::X11PointerMonitor(xcb_connection_t* connection, uint8_t inputOpcode, QObject* parent)
    : PointerMonitor(parent)
    , m_connection(connection)
    , m_inputOpcode(inputOpcode)
    , m_poll(new QTimer(this))
    , m_quiet(new QTimer(this))
{
    m_poll->setInterval(pollInterval);
    connect(m_poll, &QTimer::timeout, this, &X11PointerMonitor::poll);
    m_quiet->setSingleShot(true);
    m_quiet->setInterval(reportInterval);
    connect(m_quiet, &QTimer::timeout, this, [this] {
        if (m_movedSinceReport) {
            report();
        }
    });
    m_lastPosition = QCursor::pos();
    QCoreApplication::instance()->installNativeEventFilter(this);
    // Qt has announced XInput 2.2 or later on this connection, so raw events
    // come to the root window without a grab. The selection for the master
    // devices is this client's own entry; Qt's selections for all devices
    // stay as they are.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    RawMotionMask mask { { XCB_INPUT_DEVICE_ALL_MASTER, 1 }, XCB_INPUT_XI_EVENT_MASK_RAW_MOTION };
    xcb_input_xi_select_events(m_connection, screen->root, 1, &mask.head);
    xcb_flush(m_connection);
}

X11PointerMonitor::~X11PointerMonitor()
{
    if (QCoreApplication::instance()) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

QPoint X11PointerMonitor::position() const
{
    return QCursor::pos();
}

bool X11PointerMonitor::isPolling() const
{
    return m_poll->isActive();
}

void X11PointerMonitor::pollingRequestsChanged()
{
    if (!isPollingRequested()) {
        m_poll->stop();
    } else if (!m_poll->isActive()) {
        m_lastPosition = QCursor::pos();
        m_poll->start();
    }
}

void X11PointerMonitor::report()
{
    m_reportPending = false;
    m_movedSinceReport = false;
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
    const QPoint position = QCursor::pos();
    if (position != m_lastPosition) {
        m_lastPosition = position;
        if (!m_reportPending) {
            report();
        }
    }
}

bool X11PointerMonitor::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_ge_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_GE_GENERIC || event->extension != m_inputOpcode
        || event->event_type != XCB_INPUT_RAW_MOTION) {
        return false;
    }
    // The first motion after a quiet spell is reported at the next turn of
    // the event loop; further motion at most once every reportInterval.
    if (m_quiet->isActive()) {
        m_movedSinceReport = true;
    } else if (!m_reportPending) {
        m_reportPending = true;
        QMetaObject::invokeMethod(this, &X11PointerMonitor::report, Qt::QueuedConnection);
    }
    return true; // Qt has no use for raw events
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
