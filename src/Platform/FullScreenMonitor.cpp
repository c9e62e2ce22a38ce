/*
 * Gives the abstract full-screen monitor its out-of-line, defaulted destructor.
 */
#include "FullScreenMonitor.h"

namespace pindory {

FullScreenMonitor::~FullScreenMonitor() = default;

} // namespace pindory
