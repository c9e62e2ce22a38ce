#pragma once

#include "FullScreenMonitor.h"

#include <QAbstractNativeEventFilter>
#include <QSet>

#include <cstdint>

struct xcb_connection_t;

namespace pindory {

// Full-screen windows on X11, from the window manager's hints: the managed
// windows (_NET_CLIENT_LIST of the root window) whose _NET_WM_STATE holds
// _NET_WM_STATE_FULLSCREEN and not _NET_WM_STATE_HIDDEN and that are mapped.
// It listens to property changes of the root window (the client list, its
// stacking order, the active window, the current desktop) and to the state,
// mapping and geometry of every other program's managed window, and reads
// the list afresh once per turn of the event loop after any of them.
class X11FullScreenMonitor : public FullScreenMonitor, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // A monitor on the application's X connection, or nullptr off X11.
    static X11FullScreenMonitor* create(QObject* parent);
    ~X11FullScreenMonitor() override;

    QList<QRect> fullScreenFrames() const override { return m_frames; }
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    X11FullScreenMonitor(xcb_connection_t* connection, QObject* parent);

    void addEventMask(uint32_t window, uint32_t mask);
    void scheduleUpdate();
    void update();

    xcb_connection_t* m_connection;
    uint32_t m_root = 0;
    uint32_t m_clientList = 0;
    uint32_t m_clientListStacking = 0;
    uint32_t m_activeWindow = 0;
    uint32_t m_currentDesktop = 0;
    uint32_t m_wmState = 0;
    uint32_t m_fullScreen = 0;
    uint32_t m_hidden = 0;
    QSet<uint32_t> m_watched;
    QList<QRect> m_frames;
    bool m_updatePending = false;
};

} // namespace pindory
