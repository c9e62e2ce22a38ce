#pragma once

#include "PointerMonitor.h"

#include <QTimer>

#include <cstdint>

class QSocketNotifier;
struct xcb_connection_t;

namespace pindory {

// Pointer motion on X11 from XInput 2 raw motion events, selected on the root
// window: the server sends them to every client that asks, whichever window
// the pointer is over and whoever grabs it, and they take nothing from the
// windows below.
//
// A mouse sends up to hundreds of events a second, and the program needs at
// most a few of them: the monitor reads them on an X connection of its own,
// away from the application's, so they wake neither Qt's event reader nor
// its event processing. The first motion after a quiet spell is reported at
// once; then the connection is not read again for reportInterval, while the
// events gather in its socket, and further motion is reported once per
// interval from one read of everything that has come. The position is asked
// of the monitor's connection as well.
// Raw events come from input devices only: a pointer moved by a program
// (XWarpPointer) sends none, so while polling is requested the position is
// also asked for every pollInterval and a change reported.
class X11PointerMonitor : public PointerMonitor {
    Q_OBJECT
public:
    // A monitor on a connection of its own to the application's X display,
    // or nullptr when the application is not on X11 or the server has no
    // XInput 2.2.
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

    // Whether the position is being asked for every pollInterval.
    bool isPolling() const;
    // How often the monitor's connection has been read for events: once when
    // motion starts, then at most once per reportInterval while it goes on.
    int eventReads() const;

protected:
    void pollingRequestsChanged() override;

private:
    X11PointerMonitor(xcb_connection_t* connection, uint32_t root, uint8_t inputOpcode, QObject* parent);
    // Reads every event that has come; whether one was motion.
    bool readMotion();
    void connectionReadable();
    void quietSpellEnded();
    void report();
    void poll();

    xcb_connection_t* m_connection;
    uint32_t m_root;
    uint8_t m_inputOpcode;
    QSocketNotifier* m_readable;
    QTimer* m_poll;
    QTimer* m_quiet; // runs for reportInterval after each report
    QPoint m_lastPosition; // as the poll last found it
    int m_eventReads = 0;
    // Motion taken off the socket while waiting for a reply, not yet reported.
    mutable bool m_motionQueued = false;
};

} // namespace pindory
