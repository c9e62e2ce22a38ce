#pragma once

#include "FullScreenMonitor.h"

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QSet>

#include <cstdint>
#include <optional>

struct xcb_connection_t;

namespace pindory {

// Full-screen windows on X11, from the window manager's hints: the managed
// windows (_NET_CLIENT_LIST of the root window) whose _NET_WM_STATE holds
// _NET_WM_STATE_FULLSCREEN and not _NET_WM_STATE_HIDDEN and that are viewable.
//
// It listens only to what can change that answer: the root window's client
// list, active window and current desktop, each managed window's state, and
// the geometry and mapping of the windows that are full screen now. What
// changed is read again, and only that: a window whose state changed, a
// full-screen window that moved, the windows that joined the client list.
// Moving or resizing an ordinary window costs nothing. While a full-screen
// window is on screen, a change of the stacking (_NET_CLIENT_LIST_STACKING)
// is passed on too, as the window manager may have raised that window.
// Everything that arrives between two turns of the event loop is handled in
// one go.
class X11FullScreenMonitor : public FullScreenMonitor, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // A monitor on the application's X connection, or nullptr off X11.
    static X11FullScreenMonitor* create(QObject* parent);
    // The desktop's monitor (created on first use, owned by the application
    // object), or nullptr where the window system does not tell.
    static FullScreenMonitor* system();
    ~X11FullScreenMonitor() override;

    QList<QRect> fullScreenFrames() const override { return m_frames; }
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // How many times a single window has been read (its state, or its
    // mapping and geometry), since the monitor was made.
    int windowReads() const { return m_windowReads; }

private:
    X11FullScreenMonitor(xcb_connection_t* connection, QObject* parent);

    struct Client {
        bool fullScreen = false; // _NET_WM_STATE_FULLSCREEN and not _NET_WM_STATE_HIDDEN
        bool watchingStructure = false;
        std::optional<QRect> frame; // while full screen and viewable
    };

    void addRootEventMask();
    void selectEvents(uint32_t window, uint32_t mask);
    void schedule();
    void handlePending();
    void readClientList();
    // Reads a window's state, and its mapping and frame when it is full screen.
    void readState(uint32_t window);
    // Reads the mapping and frame of a full-screen window.
    void readFrame(uint32_t window);
    // The frame of a viewable window (no frame when it is not viewable or gone).
    std::optional<QRect> frameOf(uint32_t window) const;
    void updateFrames();

    xcb_connection_t* m_connection;
    uint32_t m_root = 0;
    uint32_t m_clientList = 0;
    uint32_t m_clientListStacking = 0;
    uint32_t m_activeWindow = 0;
    uint32_t m_currentDesktop = 0;
    uint32_t m_wmState = 0;
    uint32_t m_fullScreen = 0;
    uint32_t m_hidden = 0;
    QHash<uint32_t, Client> m_clients;
    QList<QRect> m_frames;
    int m_windowReads = 0;

    // What arrived since the last turn of the event loop.
    bool m_pending = false;
    bool m_clientListChanged = false;
    bool m_shownChanged = false; // the active window or the desktop changed
    bool m_stackingChanged = false;
    QSet<uint32_t> m_statesChanged;
    QSet<uint32_t> m_framesChanged;
};

} // namespace pindory
