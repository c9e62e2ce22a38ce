/*
 * Tests CryptoBox's key handling and authenticated sealing against a scripted fake secret store.
 * Opening a box reads the key item under the bundle identifier and the box's key account. If
 * nothing is found, it adds a fresh random 32-byte key, and if that add reports a duplicate it
 * reads again and uses the item that appeared. Other statuses, a read without data, or a key not
 * exactly 32 bytes fail the opening with a CryptoBoxError and leave the stored item as it was.
 * Sealing yields a 12-byte nonce and a ciphertext of plaintext plus a 16-byte tag, and flipped
 * bytes, a changed or short nonce, or another key make decrypt throw CipherError.
 */
#include "CryptoBox.h"
#include "BundleInfo.h"
#include "CipherError.h"
#include "CryptoBoxError.h"
#include "FakeSecretStore.h"
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace pindory;

namespace {

using Kind = FakeSecretStore::CallKind;
// A status other than the named store constants; the opening must report it unchanged inside
// keychainStatus.
constexpr int statusOther = -25308;

// The service every key item is stored under; tests address the item by this and
// CryptoBox::keyAccount, the pair the box uses.
const QString& service()
{
    return BundleInfo::current().identifier;
}

// The default of 32 is the only length the opening accepts; 31, 33 and empty are used to make it
// fail.
QByteArray keyBytes(char fill, qsizetype size = 32)
{
    return QByteArray(size, fill);
}

// Opens a box over a store that already holds key, so the box reads it rather than adding one;
// comparing another box with it via sameKey shows which key that box holds.
CryptoBox boxWithKey(const QByteArray& key)
{
    FakeSecretStore store;
    store.setItem(service(), CryptoBox::keyAccount(), key);
    return CryptoBox(store);
}

// Returns the CryptoBoxError thrown while constructing a box, or nullopt if construction succeeds;
// exceptions of other types are not caught and fail the test.
std::optional<CryptoBoxError> openingError(FakeSecretStore& store)
{
    try {
        CryptoBox box(store);
    } catch (const CryptoBoxError& error) {
        return error;
    }
    return std::nullopt;
}

} // namespace

TEST(CryptoBoxKey, FirstOpenCreatesAndStoresAKeyThatTheNextOpenReads)
{
    FakeSecretStore store;
    const CryptoBox first(store);

    // Exactly one add on the first open, and every recorded call uses the same service and
    // account.
    ASSERT_EQ(store.callCount(Kind::add), 1);
    for (const auto& call : store.calls()) {
        EXPECT_EQ(call.service, service());
        EXPECT_EQ(call.account, QStringLiteral("jqewmsr.oywh-cns"));
    }
    const std::optional<QByteArray> stored = store.item(service(), CryptoBox::keyAccount());
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->size(), 32);
    EXPECT_NE(stored->count('\0'), 32) << "the key is random, not zero";

    const CryptoBox second(store);
    EXPECT_EQ(store.callCount(Kind::add), 1) << "a second open creates nothing";
    // One read per open: the second open finds the stored item and adds nothing.
    EXPECT_EQ(store.callCount(Kind::copyMatching), 2);
    EXPECT_TRUE(test::sameKey(first, second));
    EXPECT_TRUE(test::sameKey(first, boxWithKey(*stored)));
}

TEST(CryptoBoxKey, TwoFreshStoresGetDifferentKeys)
{
    FakeSecretStore a;
    FakeSecretStore b;
    EXPECT_FALSE(test::sameKey(CryptoBox(a), CryptoBox(b)));
}

TEST(CryptoBoxKey, AnExistingKeyIsUsedAsItIs)
{
    FakeSecretStore store;
    store.setItem(service(), CryptoBox::keyAccount(), keyBytes('k'));
    const CryptoBox box(store);
    EXPECT_EQ(store.callCount(Kind::add), 0);
    EXPECT_TRUE(test::sameKey(box, boxWithKey(keyBytes('k'))));
    EXPECT_FALSE(test::sameKey(box, boxWithKey(keyBytes('j'))));
}

TEST(CryptoBoxKey, ADuplicateOnAddUsesTheItemThatAppeared)
{
    FakeSecretStore store;
    // Scripted answers are used in order: the first read finds nothing, the add reports a
    // duplicate, and the second read returns the 'r' key, which the box must then use.
    store.scriptCopyMatchingStatus(SecretStore::statusItemNotFound);
    store.scriptCopyMatching({ SecretStore::statusSuccess, true, keyBytes('r') });
    store.scriptAdd(SecretStore::statusDuplicateItem);

    const CryptoBox box(store);
    EXPECT_EQ(store.callCount(Kind::copyMatching), 2);
    EXPECT_EQ(store.callCount(Kind::add), 1);
    EXPECT_TRUE(test::sameKey(box, boxWithKey(keyBytes('r'))));
    // All scripted answers were consumed, so the opening reached each of them.
    EXPECT_EQ(store.pendingScripts(), 0);
}

// Each case scripts the answers of the secret store and names the error the
// opening must fail with; no case may add more items than it says.
TEST(CryptoBoxKey, EveryFailingAnswerFailsTheOpening)
{
    // adds is how many add calls the store must see; the loop also checks the key item is the same
    // before and after the failed opening.
    struct Case {
        const char* name;
        std::function<void(FakeSecretStore&)> script;
        CryptoBoxError expected;
        int adds;
    };
    const Case cases[] = {
        { "31-byte item", [](FakeSecretStore& s) { s.setItem(service(), CryptoBox::keyAccount(), keyBytes('a', 31)); },
            CryptoBoxError::invalidKey(), 0 },
        { "33-byte item", [](FakeSecretStore& s) { s.setItem(service(), CryptoBox::keyAccount(), keyBytes('a', 33)); },
            CryptoBoxError::invalidKey(), 0 },
        { "empty item", [](FakeSecretStore& s) { s.setItem(service(), CryptoBox::keyAccount(), QByteArray()); },
            CryptoBoxError::invalidKey(), 0 },
        { "success without data",
            [](FakeSecretStore& s) {
                // A successful status with the flag false and no bytes must still fail as
                // invalidKey.
                s.scriptCopyMatching({ SecretStore::statusSuccess, false, {} });
            },
            CryptoBoxError::invalidKey(), 0 },
        { "read refused", [](FakeSecretStore& s) { s.scriptCopyMatchingStatus(statusOther); },
            CryptoBoxError::keychainStatus(statusOther), 0 },
        { "read finds a duplicate",
            [](FakeSecretStore& s) { s.scriptCopyMatchingStatus(SecretStore::statusDuplicateItem); },
            CryptoBoxError::keychainStatus(SecretStore::statusDuplicateItem), 0 },
        { "add refused", [](FakeSecretStore& s) { s.scriptAdd(-61); }, CryptoBoxError::keychainStatus(-61), 1 },
        { "duplicate, then nothing found", [](FakeSecretStore& s) { s.scriptAdd(SecretStore::statusDuplicateItem); },
            CryptoBoxError::keychainStatus(SecretStore::statusDuplicateItem), 1 },
        { "duplicate, then read refused",
            [](FakeSecretStore& s) {
                // Nothing found, so the box adds; the add reports a duplicate, and the refusal on
                // the second read becomes the error.
                s.scriptCopyMatchingStatus(SecretStore::statusItemNotFound);
                s.scriptCopyMatchingStatus(statusOther);
                s.scriptAdd(SecretStore::statusDuplicateItem);
            },
            CryptoBoxError::keychainStatus(statusOther), 1 },
        { "duplicate, then success without data",
            [](FakeSecretStore& s) {
                // After the duplicate, the second read succeeds without data, which fails as
                // invalidKey like a first read would.
                s.scriptCopyMatchingStatus(SecretStore::statusItemNotFound);
                s.scriptCopyMatching({ SecretStore::statusSuccess, false, {} });
                s.scriptAdd(SecretStore::statusDuplicateItem);
            },
            CryptoBoxError::invalidKey(), 1 },
        { "duplicate, then a short item",
            [](FakeSecretStore& s) {
                // The item found after the duplicate is 31 bytes and is rejected like a stored
                // short key.
                s.scriptCopyMatchingStatus(SecretStore::statusItemNotFound);
                s.scriptCopyMatching({ SecretStore::statusSuccess, true, keyBytes('a', 31) });
                s.scriptAdd(SecretStore::statusDuplicateItem);
            },
            CryptoBoxError::invalidKey(), 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSecretStore store;
        c.script(store);
        // Snapshot of the item, possibly absent, taken after scripting and before opening.
        const std::optional<QByteArray> before = store.item(service(), CryptoBox::keyAccount());
        const std::optional<CryptoBoxError> error = openingError(store);
        ASSERT_TRUE(error.has_value());
        EXPECT_TRUE(*error == c.expected) << error->what() << " instead of " << c.expected.what();
        EXPECT_EQ(store.callCount(Kind::add), c.adds);
        EXPECT_EQ(store.pendingScripts(), 0);
        EXPECT_TRUE(store.item(service(), CryptoBox::keyAccount()) == before) << "the item is left alone";
    }
}

TEST(CryptoBoxErrorText, DescribesItsCaseAndStatus)
{
    // what() names the case and, for keychainStatus, its status in parentheses; errors with
    // different statuses compare unequal.
    EXPECT_STREQ(CryptoBoxError::keychainStatus(-25293).what(), "CryptoBoxError.keychainStatus(-25293)");
    EXPECT_STREQ(CryptoBoxError::invalidKey().what(), "CryptoBoxError.invalidKey");
    EXPECT_STREQ(CryptoBoxError::invalidSealedBox().what(), "CryptoBoxError.invalidSealedBox");
    EXPECT_FALSE(CryptoBoxError::keychainStatus(-1) == CryptoBoxError::keychainStatus(-2));
}

// store is declared before box, so it is constructed first and is already there when box opens it;
// each test gets a fresh box with a newly created random key.
class CryptoBoxSealing : public ::testing::Test {
protected:
    FakeSecretStore store;
    CryptoBox box { store };
};

TEST_F(CryptoBoxSealing, EmptyBodySealsToTheTagAlone)
{
    // Empty plaintext still yields the 16-byte tag and a 12-byte nonce, and decrypts back to
    // empty.
    const CryptoBox::Sealed sealed = box.encrypt(QByteArray());
    EXPECT_EQ(sealed.ciphertext.size(), 16);
    EXPECT_EQ(sealed.nonce.size(), 12);
    const QByteArray opened = box.decrypt(sealed.ciphertext, sealed.nonce);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(CryptoBoxSealing, BodyRoundTripsAndCiphertextIsAsLongAsThePlaintextPlusTag)
{
    const QByteArray body = QStringLiteral("Einkauf: Äpfel, 🍐\n- [ ] Milch").toUtf8();
    const CryptoBox::Sealed sealed = box.encrypt(body);
    EXPECT_EQ(sealed.ciphertext.size(), body.size() + 16);
    // The first 8 plaintext bytes must not appear as they are inside the ciphertext.
    EXPECT_FALSE(sealed.ciphertext.contains(body.left(8)));
    EXPECT_EQ(box.decrypt(sealed.ciphertext, sealed.nonce), body);
}

TEST_F(CryptoBoxSealing, SameBodyTwiceGivesDifferentNoncesAndCiphertexts)
{
    const CryptoBox::Sealed a = box.encrypt("same body");
    const CryptoBox::Sealed b = box.encrypt("same body");
    // A fresh nonce on each call gives different ciphertexts for equal bodies.
    EXPECT_NE(a.nonce, b.nonce);
    EXPECT_NE(a.ciphertext, b.ciphertext);
}

TEST_F(CryptoBoxSealing, ShortCiphertextIsAnInvalidSealedBox)
{
    const CryptoBox::Sealed sealed = box.encrypt(QByteArray());
    try {
        // Fifteen bytes is one short of the tag, reported as invalidSealedBox rather than as
        // CipherError.
        box.decrypt(sealed.ciphertext.left(15), sealed.nonce);
        FAIL() << "a 15-byte ciphertext opened";
    } catch (const CryptoBoxError& error) {
        EXPECT_TRUE(error == CryptoBoxError::invalidSealedBox());
    }
}

TEST_F(CryptoBoxSealing, TamperedBoxesFailAuthentication)
{
    const CryptoBox::Sealed sealed = box.encrypt("pay 100 to Bob");
    for (qsizetype at : { qsizetype(0), sealed.ciphertext.size() - 1 }) { // body byte and tag byte
        QByteArray flipped = sealed.ciphertext;
        // Flipping the low bit of the first byte, in the body, and of the last byte, in the tag,
        // must each fail authentication.
        flipped[at] = static_cast<char>(flipped[at] ^ 0x01);
        EXPECT_THROW(box.decrypt(flipped, sealed.nonce), CipherError) << "byte " << at;
    }
    QByteArray otherNonce = sealed.nonce;
    // A changed nonce and an 11-byte nonce must fail, and so must a box over another store, which
    // holds its own random key.
    otherNonce[0] = static_cast<char>(otherNonce[0] ^ 0x80);
    EXPECT_THROW(box.decrypt(sealed.ciphertext, otherNonce), CipherError);
    EXPECT_THROW(box.decrypt(sealed.ciphertext, sealed.nonce.left(11)), CipherError);

    FakeSecretStore otherStore;
    EXPECT_THROW(CryptoBox(otherStore).decrypt(sealed.ciphertext, sealed.nonce), CipherError);

    // A failed opening leaves the box able to open sound ones.
    EXPECT_EQ(box.decrypt(sealed.ciphertext, sealed.nonce), "pay 100 to Bob");
}

TEST_F(CryptoBoxSealing, CopiesShareTheKey)
{
    // Copy construction and assignment both give the target the source's key, although assigned
    // first held its own store's key.
    CryptoBox copy = box;
    EXPECT_TRUE(test::sameKey(box, copy));
    FakeSecretStore otherStore;
    CryptoBox assigned(otherStore);
    assigned = box;
    EXPECT_TRUE(test::sameKey(box, assigned));
}
