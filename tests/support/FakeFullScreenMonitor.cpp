/*
 * Stores the frames a test sets and emits changed() after each.
 */
#include "FakeFullScreenMonitor.h"

namespace pindory::test {

void FakeFullScreenMonitor::setFrames(const QList<QRect>& frames)
{
    m_frames = frames;
    Q_EMIT changed();
}

} // namespace pindory::test
