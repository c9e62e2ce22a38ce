#pragma once

#include <exception>
#include <string>

namespace pindory {

// Failures of the body key and of opening a stored body.
class CryptoBoxError : public std::exception {
public:
    enum class Case {
        // The secret store answered with a status it has no handling for.
        keychainStatus,
        // The secret store held something that is not a 32-byte key.
        invalidKey,
        // A stored ciphertext is shorter than the authentication tag.
        invalidSealedBox,
    };

    static CryptoBoxError keychainStatus(int status) { return CryptoBoxError(Case::keychainStatus, status); }
    static CryptoBoxError invalidKey() { return CryptoBoxError(Case::invalidKey, 0); }
    static CryptoBoxError invalidSealedBox() { return CryptoBoxError(Case::invalidSealedBox, 0); }

    Case errorCase() const { return m_case; }
    // The secret store's status; meaningful for keychainStatus only.
    int status() const { return m_status; }
    const char* what() const noexcept override { return m_description.c_str(); }

    bool operator==(const CryptoBoxError& other) const { return m_case == other.m_case && m_status == other.m_status; }

private:
    CryptoBoxError(Case c, int status);

    Case m_case;
    int m_status;
    std::string m_description;
};

} // namespace pindory
