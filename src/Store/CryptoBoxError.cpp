/*
 * Builds each error's what() text once, at construction, from its case, adding the secret store's
 * status only for keychainStatus.
 */
#include "CryptoBoxError.h"

namespace pindory {

CryptoBoxError::CryptoBoxError(Case c, int status)
    : m_case(c)
    , m_status(status)
{
    switch (c) {
    case Case::keychainStatus:
        // A status of 7 reads "CryptoBoxError.keychainStatus(7)".
        m_description = "CryptoBoxError.keychainStatus(" + std::to_string(status) + ")";
        break;
    case Case::invalidKey:
        m_description = "CryptoBoxError.invalidKey";
        break;
    case Case::invalidSealedBox:
        m_description = "CryptoBoxError.invalidSealedBox";
        break;
    }
}

} // namespace pindory
