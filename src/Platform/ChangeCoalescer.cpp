#include "ChangeCoalescer.h"

#include <QMetaObject>

namespace pindory {

ChangeCoalescer::ChangeCoalescer(QObject* parent)
    : QObject(parent)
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
    // Changes made by the receivers themselves are not a new burst.
    Q_EMIT coalesced();
    m_pending = false;
}

} // namespace pindory
