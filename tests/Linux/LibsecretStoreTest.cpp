// GLib headers come before Qt's so that their own names stay intact.
#include <libsecret/secret.h>

#include "CryptoBox.h"
#include "CryptoBoxError.h"
#include "LibsecretStore.h"
#include "StoreTestSupport.h"

#include <QCoreApplication>
#include <QUuid>

#include <gtest/gtest.h>

using namespace pindory;

namespace {

// Counts what the code under test asks of the real store.
class CountingStore : public SecretStore {
public:
    // Only a reference is held, so the inner store must outlive this wrapper.
    explicit CountingStore(SecretStore& inner)
        : m_inner(inner)
    {
    }
    // Each call is counted and then passed on unchanged.
    Result copyMatching(const QString& service, const QString& account) override
    {
        ++copies;
        return m_inner.copyMatching(service, account);
    }
    int add(const QString& service, const QString& account, const QByteArray& secret) override
    {
        ++adds;
        return m_inner.add(service, account, secret);
    }
    // These count only calls made through this wrapper. The tests write straight to the real store
    // during setup, so those writes stay out of the counts.
    int copies = 0;
    int adds = 0;

private:
    SecretStore& m_inner;
};

// Talks to the secret service of the session that scripts/session starts; each
// test uses a service name of its own so that tests never see each other's items.
class LibsecretSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests run only when this variable is exactly "1" and are skipped otherwise.
        if (qEnvironmentVariable("PINDORY_TEST_SESSION") != QLatin1String("1")) {
            GTEST_SKIP() << "needs the secret service of scripts/session";
        }
    }

    LibsecretStore real;
    // store refers to real, so real must be declared above it to be constructed first.
    CountingStore store { real };
    // The test's name plus a fresh UUID means reruns and other tests never find items left behind.
    const QString service = QStringLiteral("org.pindory.test.%1.%2")
                                .arg(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()),
                                    QUuid::createUuid().toString(QUuid::WithoutBraces));
};

} // namespace

TEST_F(LibsecretSession, FirstOpenStoresAKeyThatTheSecondOpenReads)
{
    // Nothing is stored under a fresh service name before the first open.
    const SecretStore::Result before = real.copyMatching(service, CryptoBox::keyAccount());
    EXPECT_EQ(before.status, SecretStore::statusItemNotFound);
    EXPECT_FALSE(before.hasData);

    // The first open finds no key and adds one of 32 bytes.
    const CryptoBox first(store, service);
    EXPECT_EQ(store.adds, 1);
    const SecretStore::Result stored = real.copyMatching(service, CryptoBox::keyAccount());
    ASSERT_EQ(stored.status, SecretStore::statusSuccess);
    ASSERT_TRUE(stored.hasData);
    EXPECT_EQ(stored.data.size(), 32);

    // The second open reads the stored key, so there is no second add and both boxes hold the same
    // key.
    const CryptoBox second(store, service);
    EXPECT_EQ(store.adds, 1) << "the second open creates nothing";
    EXPECT_TRUE(test::sameKey(first, second));
    EXPECT_TRUE(real.copyMatching(service, CryptoBox::keyAccount()).data == stored.data);
}

TEST_F(LibsecretSession, ShortKeyIsInvalidAndLeftAlone)
{
    // One byte short of the 32 that a stored key has in the first test.
    const QByteArray shortKey(31, 'k');
    // This is written straight to the real store, so the counter sees no add from setup.
    ASSERT_EQ(real.add(service, CryptoBox::keyAccount(), shortKey), SecretStore::statusSuccess);
    try {
        CryptoBox box(store, service);
        FAIL() << "a 31-byte key opened";
    } catch (const CryptoBoxError& error) {
        EXPECT_TRUE(error == CryptoBoxError::invalidKey()) << error.what();
    }
    // The invalid key is neither replaced nor removed: no add was made and the 31 bytes are still
    // stored.
    EXPECT_EQ(store.adds, 0);
    const SecretStore::Result after = real.copyMatching(service, CryptoBox::keyAccount());
    EXPECT_EQ(after.status, SecretStore::statusSuccess);
    EXPECT_TRUE(after.data == shortKey);
}

TEST_F(LibsecretSession, AddingAgainIsADuplicateAndKeepsTheFirstSecret)
{
    const QByteArray first(32, '\x01');
    // The explicit length of 10 keeps the leading zero byte and everything after it, which the
    // pointer-only constructor would cut off at the first zero.
    const QByteArray binary("\x00\xff\x80 bytes\n", 10);
    ASSERT_EQ(real.add(service, QStringLiteral("a"), first), SecretStore::statusSuccess);
    // A second add under the same service and account reports a duplicate and leaves the first
    // secret in place.
    EXPECT_EQ(real.add(service, QStringLiteral("a"), QByteArray(32, '\x02')), SecretStore::statusDuplicateItem);
    EXPECT_TRUE(real.copyMatching(service, QStringLiteral("a")).data == first);

    // Items differ by account too, and hold any bytes.
    ASSERT_EQ(real.add(service, QStringLiteral("b"), binary), SecretStore::statusSuccess);
    EXPECT_TRUE(real.copyMatching(service, QStringLiteral("b")).data == binary);
    // An account never written reads as not found.
    EXPECT_EQ(real.copyMatching(service, QStringLiteral("c")).status, SecretStore::statusItemNotFound);
}

TEST(LibsecretStatus, EveryFailureHasAStatusOfItsOwn)
{
    // Each case pairs one GError domain and code with the status it must map to.
    struct Case {
        GQuark domain;
        int code;
        int status;
    };
    const Case cases[] = {
        { G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN, LibsecretStore::statusNoProvider },
        { G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER, LibsecretStore::statusNoProvider },
        { G_DBUS_ERROR, G_DBUS_ERROR_SPAWN_CHILD_EXITED, LibsecretStore::statusNoProvider },
        { G_DBUS_ERROR, G_DBUS_ERROR_ACCESS_DENIED, LibsecretStore::statusAccessDenied },
        { G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT, LibsecretStore::statusNoCollection },
        { G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, LibsecretStore::statusNoCollection },
        { SECRET_ERROR, SECRET_ERROR_NO_SUCH_OBJECT, LibsecretStore::statusNoCollection },
        { G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY, LibsecretStore::statusOtherFailure },
        { SECRET_ERROR, SECRET_ERROR_IS_LOCKED, LibsecretStore::statusLocked },
        { SECRET_ERROR, SECRET_ERROR_PROTOCOL, LibsecretStore::statusOtherFailure },
        { G_IO_ERROR, G_IO_ERROR_NOT_FOUND, LibsecretStore::statusNoSessionBus },
        { G_IO_ERROR, G_IO_ERROR_FAILED, LibsecretStore::statusNoSessionBus },
        { G_IO_ERROR, G_IO_ERROR_CANCELLED, LibsecretStore::statusOtherFailure },
        { G_SPAWN_EXIT_ERROR, 1, LibsecretStore::statusNoSessionBus },
        { G_SPAWN_ERROR, G_SPAWN_ERROR_NOENT, LibsecretStore::statusNoSessionBus },
        { G_FILE_ERROR, G_FILE_ERROR_NOENT, LibsecretStore::statusOtherFailure },
    };
    for (const Case& c : cases) {
        // Names the domain and code so that a failing row can be found.
        SCOPED_TRACE(std::string(g_quark_to_string(c.domain)) + " " + std::to_string(c.code));
        EXPECT_EQ(LibsecretStore::statusForError(c.domain, c.code), c.status);
    }
    // The six failure statuses. Each must be negative, differ from the not-found and duplicate
    // statuses, and appear only once in this list, so no two failures share a status.
    const int distinct[] = { LibsecretStore::statusNoSessionBus, LibsecretStore::statusNoProvider,
        LibsecretStore::statusLocked, LibsecretStore::statusAccessDenied, LibsecretStore::statusNoCollection,
        LibsecretStore::statusOtherFailure };
    for (int status : distinct) {
        EXPECT_LT(status, 0);
        EXPECT_NE(status, SecretStore::statusItemNotFound);
        EXPECT_NE(status, SecretStore::statusDuplicateItem);
        EXPECT_EQ(std::count(std::begin(distinct), std::end(distinct), status), 1);
    }
}
