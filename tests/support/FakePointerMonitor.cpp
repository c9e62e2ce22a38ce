/*
 * Moves the fake pointer and announces each move through moved().
 */
#include "FakePointerMonitor.h"

namespace pindory::test {

void FakePointerMonitor::moveTo(const QPoint& position)
{
    m_position = position;
    Q_EMIT moved();
}

} // namespace pindory::test
