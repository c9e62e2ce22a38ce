#pragma once

#include <QList>
#include <QObject>
#include <QRect>

namespace pindory {

// The full-screen windows of other programs that are on screen now, and a
// signal whenever they changed or, while there are any, the active window or
// the stacking of the desktop's windows may have changed (window managers
// raise an active full-screen window above windows that are kept above the
// others).
class FullScreenMonitor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~FullScreenMonitor() override;

    // The frames of the visible full-screen windows, in Qt's global
    // coordinates (logical pixels), top to bottom and left to right.
    virtual QList<QRect> fullScreenFrames() const = 0;

Q_SIGNALS:
    // Something that decides what covers what may have changed; the frames
    // are up to date when this is emitted.
    void changed();
};

} // namespace pindory
