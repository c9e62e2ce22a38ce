#pragma once

#include "PointerMonitor.h"

#include <QAbstractNativeEventFilter>
#include <QTimer>

#include <cstdint>

struct xcb_connection_t;

namespace pindory {

// Pointer motion on X11 from XInput 2 raw motion events, selected on the root
// window: the server sends them to every client that asks, whichever window
// the pointer is over and whoever grabs it, and they take nothing from the
// windows below. The first motion after a quiet spell is reported at the next
// turn of the event loop, further motion at most once every reportInterval
// (a mouse sends hundreds of events a second); listeners ask for the position
// (QCursor::pos, a round trip to the server).
// Raw events come from input devices only: a pointer moved by a program
// (XWarpPointer) sends none, so while polling is requested the position is
// also asked for every pollInterval and a change reported.
class X11PointerMonitor : public PointerMonitor, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // A monitor on the application's X connection, or nullptr when the
    // application is not on X11 or the server has no XInput 2.
    static X11PointerMonitor* create(QObject* parent);
    // The desktop's monitor (created on first use, owned by the application
    // object), or nullptr where the window system tells only the window under
    // the pointer about its motion; windows then go by their own enter and
    // leave events.
    static PointerMonitor* system();
    ~X11PointerMonitor() override;

    static constexpr int pollInterval = 100; // milliseconds
    static constexpr int reportInterval = 40; // milliseconds

    QPoint position() const override;
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // Whether the position is being asked for every pollInterval.
    bool isPolling() const;

protected:
    void pollingRequestsChanged() override;

private:
    X11PointerMonitor(xcb_connection_t* connection, uint8_t inputOpcode, QObject* parent);
    void report();
    void poll();

    xcb_connection_t* m_connection;
    uint8_t m_inputOpcode;
    bool m_reportPending = false;
    QTimer* m_poll;
    QTimer* m_quiet; // runs for reportInterval after each report
    bool m_movedSinceReport = false;
    QPoint m_lastPosition; // as the poll last found it
};

} // namespace pindory
