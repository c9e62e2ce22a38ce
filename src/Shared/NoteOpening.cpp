#include "NoteOpening.h"

namespace pindory {

NoteOpening::~NoteOpening() = default;

} // namespace pindory
