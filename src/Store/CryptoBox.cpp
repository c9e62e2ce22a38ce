/*
 * Seals and opens note bodies with OpenSSL's AES-256-GCM under a 32-byte key that the constructors
 * read from the secret store or generate and store there. encrypt builds a fresh context and
 * random nonce on each call and writes the tag after the ciphertext. decrypt reuses one cached
 * keyed context, setting only the nonce, and drops it after any failure. Temporary copies of key
 * bytes are wiped after use, and library failures become CipherError with OpenSSL's reason.
 */
#include "CryptoBox.h"

#include "BundleInfo.h"
#include "CipherError.h"
#include "CryptoBoxError.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>
#include <memory>
#include <string>

namespace pindory {

namespace {

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

[[noreturn]] void throwCipherError(const char* step)
{
    std::string text = std::string("AES-GCM ") + step + " failed";
    // Only the oldest queued error is reported; the queue is then emptied so a later failure does
    // not pick up errors left from this one.
    if (const unsigned long code = ERR_get_error(); code != 0) {
        char reason[256];
        ERR_error_string_n(code, reason, sizeof reason);
        text += ": ";
        text += reason;
    }
    ERR_clear_error();
    throw CipherError(text);
}

// The cipher, looked up once rather than on every call.
const EVP_CIPHER* aes256Gcm()
{
    static const EVP_CIPHER* const cipher = [] {
        // If the fetch fails the built-in cipher object is used; either result is shared by every
        // context.
        const EVP_CIPHER* fetched = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
        return fetched ? fetched : EVP_aes_256_gcm();
    }();
    return cipher;
}

CipherContext newContext()
{
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context) {
        throwCipherError("context creation");
    }
    return context;
}

const unsigned char* bytes(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

unsigned char* bytes(QByteArray& data)
{
    return reinterpret_cast<unsigned char*>(data.data());
}

// Wipes a byte block that held key material (detaching it first if it is shared,
// so only our own copy is touched).
void cleanse(QByteArray& data)
{
    if (!data.isEmpty()) {
        OPENSSL_cleanse(data.data(), static_cast<size_t>(data.size()));
    }
    data.clear();
}

// Step 1 and 2 of loading the key: false when the store has no item; throws for
// every other answer that is not a 32-byte key.
template <typename Key> bool readStoredKey(SecretStore& secrets, const QString& service, Key& key)
{
    SecretStore::Result found = secrets.copyMatching(service, CryptoBox::keyAccount());
    // A missing item is the only answer that leads to creating a key; every other non-success
    // status throws.
    if (found.status == SecretStore::statusItemNotFound) {
        cleanse(found.data);
        return false;
    }
    if (found.status != SecretStore::statusSuccess) {
        cleanse(found.data);
        throw CryptoBoxError::keychainStatus(found.status);
    }
    // Only an item of exactly 32 bytes is accepted: a 31-byte item, or one without data, throws
    // invalidKey after the copy is wiped.
    const bool valid = found.hasData && found.data.size() == static_cast<qsizetype>(key.size());
    if (valid) {
        std::memcpy(key.data(), found.data.constData(), key.size());
    }
    cleanse(found.data);
    if (!valid) {
        throw CryptoBoxError::invalidKey();
    }
    return true;
}

} // namespace

QString CryptoBox::keyAccount()
{
    // Renaming this account makes stores that hold a key under the old name read as having no key.
    return QStringLiteral("jqewmsr.oywh-cns");
}

CryptoBox::CryptoBox(SecretStore& secrets)
    : CryptoBox(secrets, BundleInfo::current().identifier)
{
}

// The hook does nothing, so a missing key is always created.
CryptoBox::CryptoBox(SecretStore& secrets, const QString& service)
    : CryptoBox(secrets, service, [] {})
{
}

// Only the key is copied; the copy builds its own decryption context on first use.
CryptoBox::CryptoBox(const CryptoBox& other)
    : m_key(other.m_key)
{
}

CryptoBox& CryptoBox::operator=(const CryptoBox& other)
{
    // Without the self-check the wipe below would erase the very key about to be copied; the old
    // context goes first because it holds the old key schedule.
    if (this != &other) {
        m_decryption.reset();
        OPENSSL_cleanse(m_key.data(), m_key.size());
        m_key = other.m_key;
    }
    return *this;
}

void CryptoBox::ContextFree::operator()(evp_cipher_ctx_st* context) const
{
    // Freeing the context wipes the key schedule it holds.
    EVP_CIPHER_CTX_free(context);
}

evp_cipher_ctx_st* CryptoBox::keyedDecryptionContext() const
{
    if (!m_decryption) {
        Context context(EVP_CIPHER_CTX_new());
        // No nonce is set here; decrypt supplies each body's nonce, and a failed setup frees the
        // local context before it is cached.
        if (!context || EVP_DecryptInit_ex(context.get(), aes256Gcm(), nullptr, m_key.data(), nullptr) != 1) {
            throwCipherError("decryption setup");
        }
        m_decryption = std::move(context);
    }
    return m_decryption.get();
}

CryptoBox::~CryptoBox()
{
    OPENSSL_cleanse(m_key.data(), m_key.size());
}

bool CryptoBox::readKey(SecretStore& secrets, const QString& service, Key& key)
{
    return readStoredKey(secrets, service, key);
}

void CryptoBox::createKey(SecretStore& secrets, const QString& service, Key& key)
{
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) {
        throwCipherError("key generation");
    }
    QByteArray secret(reinterpret_cast<const char*>(key.data()), static_cast<qsizetype>(key.size()));
    const int status = secrets.add(service, keyAccount(), secret);
    // The temporary copy is wiped whatever the store answered.
    cleanse(secret);
    if (status == SecretStore::statusSuccess) {
        return;
    }
    // The generated key was not stored, so it is wiped before throwing or re-reading.
    OPENSSL_cleanse(key.data(), key.size());
    if (status != SecretStore::statusDuplicateItem) {
        throw CryptoBoxError::keychainStatus(status);
    }
    // Someone stored a key between our read and our add: use theirs.
    if (!readStoredKey(secrets, service, key)) {
        // The duplicate item could not be read back, so the duplicate status is reported.
        throw CryptoBoxError::keychainStatus(SecretStore::statusDuplicateItem);
    }
}

CryptoBox::Sealed CryptoBox::encrypt(const QByteArray& plaintext) const
{
    Sealed sealed;
    sealed.nonce.resize(nonceSize);
    // Each call draws a new 12-byte nonce, so the same body sealed twice gives different
    // ciphertexts.
    if (RAND_bytes(bytes(sealed.nonce), nonceSize) != 1) {
        throwCipherError("nonce generation");
    }
    CipherContext context = newContext();
    // No IV length is set: 12 bytes is the GCM default.
    if (EVP_EncryptInit_ex(context.get(), aes256Gcm(), nullptr, m_key.data(), bytes(sealed.nonce)) != 1) {
        throwCipherError("encryption setup");
    }
    const qsizetype length = plaintext.size();
    // GCM ciphertext is as long as the plaintext, plus room for the tag: a 100-byte body gives 116
    // bytes.
    sealed.ciphertext.resize(length + static_cast<qsizetype>(tagSize));
    unsigned char* out = bytes(sealed.ciphertext);
    int written = 0;
    // An empty body skips the update and leaves written at 0, so the result holds only the tag.
    if (length > 0
        && EVP_EncryptUpdate(context.get(), out, &written, bytes(plaintext), static_cast<int>(length)) != 1) {
        throwCipherError("encryption");
    }
    int finalWritten = 0;
    // GCM finalisation writes nothing, so the update must have produced the whole length.
    if (EVP_EncryptFinal_ex(context.get(), out + written, &finalWritten) != 1 || written + finalWritten != length) {
        throwCipherError("encryption");
    }
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, tagSize, out + length) != 1) {
        throwCipherError("tag computation");
    }
    return sealed;
}

QByteArray CryptoBox::decrypt(const QByteArray& ciphertext, const QByteArray& nonce) const
{
    // Checked first: a sealed body of exactly 16 bytes passes and opens to an empty body.
    if (ciphertext.size() < static_cast<qsizetype>(tagSize)) {
        throw CryptoBoxError::invalidSealedBox();
    }
    if (nonce.size() != static_cast<qsizetype>(nonceSize)) {
        throw CipherError("AES-GCM nonce has the wrong length");
    }
    const qsizetype length = ciphertext.size() - static_cast<qsizetype>(tagSize);
    EVP_CIPHER_CTX* context = keyedDecryptionContext();
    // A context left in the middle of a failed opening is not used again.
    struct DropOnFailure {
        Context& context;
        bool done = false;
        ~DropOnFailure()
        {
            if (!done) {
                context.reset();
            }
        }
    } guard { m_decryption };

    // With cipher and key left null the cached key stays and only the nonce changes.
    if (EVP_DecryptInit_ex(context, nullptr, nullptr, nullptr, bytes(nonce)) != 1) {
        throwCipherError("decryption setup");
    }
    // Left uninitialized; any failure below throws, so unauthenticated bytes are never returned.
    QByteArray plaintext(length, Qt::Uninitialized);
    int written = 0;
    if (length > 0
        && EVP_DecryptUpdate(context, bytes(plaintext), &written, bytes(ciphertext), static_cast<int>(length)) != 1) {
        throwCipherError("decryption");
    }
    // The tag is copied out of the ciphertext: OpenSSL takes a non-const buffer.
    unsigned char tag[tagSize];
    std::memcpy(tag, ciphertext.constData() + length, tagSize);
    if (EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, tagSize, tag) != 1) {
        throwCipherError("tag setup");
    }
    int finalWritten = 0;
    // Checks the tag; a wrong key, wrong nonce or altered byte fails here and the guard drops the
    // context.
    if (EVP_DecryptFinal_ex(context, bytes(plaintext) + written, &finalWritten) != 1) {
        throwCipherError("authentication");
    }
    guard.done = true;
    return plaintext;
}

} // namespace pindory
