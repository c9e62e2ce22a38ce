#pragma once

#include "SecretStore.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstddef>
#include <memory>

struct evp_cipher_ctx_st;

namespace pindory {

// Holds the body key and seals note bodies with AES-256-GCM: a fresh random
// 12-byte nonce per encryption, the 16-byte tag appended to the ciphertext, no
// additional data. The key lives in the desktop's secret store as the item
// (service, keyAccount()); it is created there on first use and never leaves
// this object except towards the secret store.
class CryptoBox {
public:
    static constexpr std::size_t keySize = 32;
    static constexpr std::size_t nonceSize = 12;
    static constexpr std::size_t tagSize = 16;

    // The account of the key's item; the service is the bundle identifier.
    static QString keyAccount();

    // Loads the key from the secret store, or creates and stores one when there
    // is none. Throws CryptoBoxError.
    explicit CryptoBox(SecretStore& secrets);
    // The same with another service name (tests keep their items apart this way).
    CryptoBox(SecretStore& secrets, const QString& service);
    // As above, but when the secret store has no key, beforeCreatingKey() runs
    // first; it throws to stop a new key from being made and stored (a lost key
    // must not be replaced by one that opens nothing).
    template <typename BeforeCreatingKey>
    CryptoBox(SecretStore& secrets, const QString& service, BeforeCreatingKey&& beforeCreatingKey)
    {
        if (!readKey(secrets, service, m_key)) {
            beforeCreatingKey();
            createKey(secrets, service, m_key);
        }
    }

    CryptoBox(const CryptoBox& other);
    CryptoBox& operator=(const CryptoBox& other);
    ~CryptoBox();

    struct Sealed {
        QByteArray ciphertext; // ciphertext followed by the tag
        QByteArray nonce;
    };

    // Throws CipherError.
    Sealed encrypt(const QByteArray& plaintext) const;
    // Throws CryptoBoxError::invalidSealedBox for a ciphertext shorter than the
    // tag and CipherError for a bad nonce or a failed authentication.
    QByteArray decrypt(const QByteArray& ciphertext, const QByteArray& nonce) const;

private:
    using Key = std::array<unsigned char, keySize>;
    // Fills key from the secret store; false when the store has no key.
    // Throws CryptoBoxError for every other answer that is not a key.
    static bool readKey(SecretStore& secrets, const QString& service, Key& key);
    // Fills key with a new one and stores it, or takes the one another
    // process stored meanwhile. Throws CryptoBoxError or CipherError.
    static void createKey(SecretStore& secrets, const QString& service, Key& key);

    struct ContextFree {
        void operator()(evp_cipher_ctx_st* context) const;
    };
    using Context = std::unique_ptr<evp_cipher_ctx_st, ContextFree>;
    // The decryption context with the key already set, so that opening each of
    // many short bodies costs only a new nonce; made on first use, dropped
    // after a failure and never copied.
    evp_cipher_ctx_st* keyedDecryptionContext() const;

    Key m_key {};
    mutable Context m_decryption;
};

} // namespace pindory
