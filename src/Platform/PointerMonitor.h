#pragma once

#include <QObject>
#include <QPoint>

namespace pindory {

// Where the mouse pointer is on the desktop, and a signal when it moves,
// wherever it is: over the application's windows, other programs' windows or
// the desktop. Watching takes no event away from the windows under the
// pointer, so it works over the parts of a window that let clicks through.
class PointerMonitor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~PointerMonitor() override;

    // The pointer's position in Qt's global coordinates (logical pixels).
    virtual QPoint position() const = 0;

    // The desktop's monitor (created on first use, owned by the application
    // object), or nullptr where the window system tells only the window under
    // the pointer about its motion; windows then go by their own enter and
    // leave events.
    static PointerMonitor* system();

Q_SIGNALS:
    // The pointer moved. A burst of motion may be reported once.
    void moved();
};

} // namespace pindory
