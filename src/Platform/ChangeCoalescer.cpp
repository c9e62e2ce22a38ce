#include "ChangeCoalescer.h"

#include <QMetaObject>

namespace pindory {

ChangeCoalescer::ChangeCoalescer(std::function<void()> callback, QObject* parent)
    : QObject(parent), m_callback(std::move(callback))
{
}

void ChangeCoalescer::changed()
{
    if (m_pending || m_stopped) {
        return;
    }
    m_pending = true;
    QMetaObject::invokeMethod(this, &ChangeCoalescer::deliver, Qt::QueuedConnection);
}

void ChangeCoalescer::stop()
{
    m_stopped = true;
    m_pending = false;
}

void ChangeCoalescer::deliver()
{
    if (!m_pending || m_stopped) {
        return;
    }
    // Changes made by the callback itself are not a new burst.
    if (m_callback) {
        m_callback();
    }
    m_pending = false;
}

} // namespace pindory
