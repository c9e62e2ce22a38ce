#pragma once

#include "Screen.h"

#include <QString>

namespace pindory {

// The display identifier stored with a note: the screen's number as eight
// upper-case hexadecimal digits ("%08X"), or "0" when the screen has none.
class NoteDisplayID {
public:
    static QString from(const Screen& screen);
    // "0" for no screen at all.
    static QString from(const std::optional<Screen>& screen);
};

} // namespace pindory
