#include "FullScreenMonitor.h"

#include "X11FullScreenMonitor.h"

#include <QCoreApplication>
#include <QPointer>

namespace pindory {

FullScreenMonitor::~FullScreenMonitor() = default;

FullScreenMonitor* FullScreenMonitor::system()
{
    static QPointer<FullScreenMonitor> monitor;
    static bool tried = false;
    if (!tried && QCoreApplication::instance()) {
        tried = true;
        monitor = X11FullScreenMonitor::create(QCoreApplication::instance());
    }
    return monitor.data();
}

} // namespace pindory
