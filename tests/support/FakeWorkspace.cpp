/*
 * Holds the fake reduce-motion setting; setting the same value again emits nothing.
 */
#include "FakeWorkspace.h"

namespace pindory {

void FakeWorkspace::setReduceMotion(bool reduceMotion)
{
    if (m_reduceMotion == reduceMotion) {
        return;
    }
    m_reduceMotion = reduceMotion;
    Q_EMIT reduceMotionChanged(reduceMotion);
}

} // namespace pindory
