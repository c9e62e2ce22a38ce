#pragma once

#include <QString>

#include <exception>

namespace pindory {

// The one line that tells why the program could not start: what happened and
// what to do about it, in words a user can act on, with the technical detail
// after it in parentheses.
class StartupFailure {
public:
    // For a failure to open the note store (the key, the folder, the file).
    static QString describe(const std::exception& error);
    // For a failure that carries no exception.
    static QString describeUnknown();
};

} // namespace pindory
