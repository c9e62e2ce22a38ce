#pragma once

#include <stdexcept>
#include <string>

namespace pindory {

// A failure reported by the cipher library itself (a nonce it cannot take, a
// body that fails authentication, an internal error). The text names the
// failing step and the library's reason; it never holds key or body bytes.
class CipherError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace pindory
