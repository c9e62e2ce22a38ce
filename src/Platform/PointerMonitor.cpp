#include "PointerMonitor.h"

#include "X11PointerMonitor.h"

#include <QCoreApplication>
#include <QPointer>

namespace pindory {

PointerMonitor::~PointerMonitor() = default;

PointerMonitor* PointerMonitor::system()
{
    static QPointer<PointerMonitor> monitor;
    static bool tried = false;
    if (!tried && QCoreApplication::instance()) {
        tried = true;
        monitor = X11PointerMonitor::create(QCoreApplication::instance());
    }
    return monitor.data();
}

} // namespace pindory
