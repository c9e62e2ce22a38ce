/*
 * Defines the catalog's virtual destructor out of line, here in this one source file.
 */
#include "ScreenCatalog.h"

namespace pindory {

ScreenCatalog::~ScreenCatalog() = default;

} // namespace pindory
