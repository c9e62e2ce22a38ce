/*
 * Gives the abstract deck input handler its defaulted destructor, defined out of line.
 */
#include "DeckInputHandling.h"

namespace pindory {

DeckInputHandling::~DeckInputHandling() = default;

} // namespace pindory
