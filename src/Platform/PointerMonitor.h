#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>

namespace pindory {

// Where the mouse pointer is on the desktop, and a signal when it moves,
// wherever it is: over the application's windows, other programs' windows or
// the desktop. Watching takes no event away from the windows under the
// pointer, so it works over the parts of a window that let clicks through.
//
// Some moves send no motion event (a pointer moved by a program). A monitor
// finds those by asking for the position now and then, but only while some
// object has asked it to (requestPolling()): at rest nothing is asked.
class PointerMonitor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~PointerMonitor() override;

    // The pointer's position in Qt's global coordinates (logical pixels).
    virtual QPoint position() const = 0;

    // Asks for polling (or with false withdraws the request) on behalf of
    // requester. A request stands until it is withdrawn or its requester is
    // destroyed; polling runs while any request stands.
    void requestPolling(QObject* requester, bool wanted = true);
    // Whether some request for polling stands.
    bool isPollingRequested() const;

Q_SIGNALS:
    // The pointer moved. A burst of motion may be reported once.
    void moved();

protected:
    // Called when the first request comes and when the last one is withdrawn
    // (not when a requester is destroyed: a poll finds that out itself).
    virtual void pollingRequestsChanged();

private:
    QList<QPointer<QObject>> m_pollingRequests;
};

} // namespace pindory
