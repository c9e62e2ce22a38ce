#pragma once

#include <QString>

namespace pindory {

// How long ago a moment was, as a card's footer shows it: a named day or
// period where one applies ("now", "yesterday", "last wk.", "tomorrow"), else
// an abbreviated count ("5 min. ago", "3 hr. ago", "4 days ago", "in 2 hr.").
// Times are seconds since 1970.
class LibraryRelativeDate {
public:
    LibraryRelativeDate() = delete;

    static QString text(double date, double now);
};

} // namespace pindory
