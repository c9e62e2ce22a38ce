/*
 * Checks how opening a NoteStore behaves when its file or key is wrong: a file from another
 * program or a newer schema, a file that cannot be written, a write lock held by another
 * connection or process, and a missing key. Each test prepares files in a temporary data home. It
 * opens the store through the fixture, which owns the fake secret store, the manual clock and a
 * log capture. It then compares file bytes, folder listings, permission bits and secret-store add
 * counts taken before and after. For the lock tests, this test binary is started again as a child
 * process that runs only the lock-holding test. The parent waits for the child's "locked" line
 * before opening.
 */
#include "BundleInfo.h"
#include "CryptoBox.h"
#include "FakeSecretStore.h"
#include "LogCapture.h"
#include "ManualClock.h"
#include "NoteStore.h"
#include "PindoryDatabase.h"
#include "PindoryStoreError.h"
#include "StoreTestSupport.h"
#include "SystemLog.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <SQLiteCpp/Database.h>

#include <sqlite3.h>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <thread>

using namespace pindory;

// Opening the store under faults of its file and its key: a file of another
// program or of a newer version, a file that cannot be written, another
// process holding the database's write lock, and a key that has gone missing.
// Each refuses loudly and leaves everything as it was, or waits and succeeds.

namespace {

// LockHolder passes the database path and hold time to the child through these environment
// variable names, and HoldAnExclusiveLock reads them back, so both sides must use the same names.
const char* const lockDatabaseVariable = "PINDORY_LOCK_DATABASE";
const char* const lockMillisecondsVariable = "PINDORY_LOCK_MILLISECONDS";

// Returns a fixed marker when the file cannot be opened. A before/after comparison therefore still
// works, and matches, for a file that is missing both times.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// ASSERT_TRUE in a void helper returns only from this helper on failure. Gtest records the
// failure, but the calling test carries on.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QStringList listing(const QString& folder)
{
    // Hidden is included so dot-files count as well. Sorting by name lets two listings be compared
    // as plain lists, so a stray -wal, -shm or journal file shows up as a difference.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// Makes a file immutable (chattr +i) for as long as it lives, where the file
// system and the user allow it; even root cannot write such a file.
class ImmutableFile {
public:
    explicit ImmutableFile(QString path)
        : m_path(std::move(path))
    {
        QProcess chattr;
        // Stderr is merged into stdout so the error text chattr prints is captured in m_problem.
        chattr.setProcessChannelMode(QProcess::MergedChannels);
        chattr.start(QStringLiteral("chattr"), { QStringLiteral("+i"), m_path });
        // Waits at most ten seconds. A chattr that never finishes or cannot be started counts as a
        // problem, so the destructor leaves the file alone and the test skips.
        if (!chattr.waitForFinished(10000)) {
            m_problem = QStringLiteral("chattr did not run");
        } else if (chattr.exitStatus() != QProcess::NormalExit || chattr.exitCode() != 0) {
            m_problem = QString::fromLocal8Bit(chattr.readAll()).trimmed();
        }
    }
    ~ImmutableFile()
    {
        // The flag is cleared only if the constructor set it. An immutable file cannot be deleted,
        // so without this the temporary home could not be removed afterwards.
        if (m_problem.isEmpty()) {
            QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("-i"), m_path });
        }
    }
    // A copy would try to clear the flag a second time from its own destructor.
    ImmutableFile(const ImmutableFile&) = delete;
    ImmutableFile& operator=(const ImmutableFile&) = delete;

    // Empty when the file is immutable now; else why it could not be made so.
    QString problem() const { return m_problem; }

private:
    QString m_path;
    QString m_problem;
};

// A second process (this test program, running only the child test below)
// that opens the database, holds BEGIN EXCLUSIVE for a while, then commits.
class LockHolder {
public:
    LockHolder(const QString& database, int milliseconds)
    {
        // The child inherits the parent's environment plus the two variables. Without them, the
        // child's test skips instead of locking.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(lockDatabaseVariable), database);
        environment.insert(QString::fromLatin1(lockMillisecondsVariable), QString::number(milliseconds));
        m_process.setProcessEnvironment(environment);
        // Starts this same test executable with a filter, so the child runs only
        // HoldAnExclusiveLock.
        m_process.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--gtest_filter=NoteStoreFaultsChild.HoldAnExclusiveLock") });
        // Polls for up to 30 seconds for the child's line. The loop also stops once the child has
        // exited without printing it. In that case holdsTheLock stays false, and the test's ASSERT
        // shows whatever output was gathered.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!m_output.contains("locked\n") && std::chrono::steady_clock::now() < deadline) {
            if (!m_process.waitForReadyRead(100) && m_process.state() == QProcess::NotRunning) {
                break;
            }
            // Output is accumulated because the line can arrive split across several reads.
            m_output += m_process.readAllStandardOutput();
        }
    }
    // Waits for the child to commit and exit, so the next block starts with no lock held. The
    // tests hold the lock for 1000 ms, well inside this 30-second bound.
    ~LockHolder() { m_process.waitForFinished(30000); }

    // Only output read before the constructor returned is checked. Nothing is read after that.
    bool holdsTheLock() const { return m_output.contains("locked\n"); }
    QByteArray output() const { return m_output; }

private:
    QProcess m_process;
    QByteArray m_output;
};

class NoteStoreFaultsTest : public ::testing::Test {
protected:
    // Every SystemLog line goes to logLines, so tests can assert that a case was handled without
    // logging.
    void SetUp() override { SystemLog::setSinkForTesting(&logCapture); }
    void TearDown() override
    {
        // The store is closed before the sink is cleared, so anything it logs while closing still
        // lands in logLines.
        store.reset();
        SystemLog::setSinkForTesting(nullptr);
    }

    NoteStore& open()
    {
        // Resetting first closes the previous store's connection before a new one opens on the
        // same file. If the constructor throws, store stays null.
        store.reset();
        store = std::make_unique<NoteStore>(home.databasePath(), secrets, clock);
        return *store;
    }

    // The error the opening fails with; none when it opened.
    std::optional<PindoryStoreError> openingError()
    {
        // Only PindoryStoreError is turned into a value. Any other exception escapes and fails the
        // test.
        try {
            open();
        } catch (const PindoryStoreError& error) {
            return error;
        }
        return std::nullopt;
    }

    QString folder() const { return home.path() + QStringLiteral("/Pindory"); }

    // Stores a 32-byte key under the bundle identifier and CryptoBox's key account, which is where
    // the store looks for it.
    void setKey() { secrets.setItem(BundleInfo::current().identifier, CryptoBox::keyAccount(), QByteArray(32, 'k')); }
    void removeKey() { secrets.removeItem(BundleInfo::current().identifier, CryptoBox::keyAccount()); }

    test::TemporaryDataHome home;
    FakeSecretStore secrets;
    ManualClock clock { 1'700'000'000.0 };
    std::unique_ptr<NoteStore> store;
    QStringList logLines;
    // Declared after logLines, which it refers to. Members are built in declaration order, so
    // logLines exists first.
    LogCapture logCapture { logLines };
};

} // namespace

// The second process of the lock tests; skipped unless they started it.
TEST(NoteStoreFaultsChild, HoldAnExclusiveLock)
{
    // Empty unless LockHolder started this process, so a normal test run skips this test.
    const QByteArray path = qgetenv(lockDatabaseVariable);
    if (path.isEmpty()) {
        GTEST_SKIP() << "started by the lock tests only";
    }
    // Opened without OPEN_CREATE, so a wrong path fails here instead of locking a new, empty file.
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    // Until COMMIT, this blocks writes from every other connection to the file.
    db.exec("BEGIN EXCLUSIVE");
    // Printed only once the lock is held, and flushed because stdout to a pipe is buffered.
    // Otherwise the parent could start opening before the lock exists, or never see the line.
    std::printf("locked\n");
    std::fflush(stdout);
    // A missing or non-numeric variable gives zero, so the lock would be released at once.
    std::this_thread::sleep_for(std::chrono::milliseconds(qEnvironmentVariableIntValue(lockMillisecondsVariable)));
    db.exec("COMMIT");
}

TEST_F(NoteStoreFaultsTest, AnotherProcessHoldingTheWriteLockIsWaitedFor)
{
    QUuid id;
    {
        // This first store closes at the end of the block, so its connection is gone before the
        // child locks the file.
        NoteStore first(home.databasePath(), secrets, clock);
        id = first.createNote(NoteColor::yellow, Rect { 0, 0, 280, 360 }, QStringLiteral("0")).id;
    }
    {
        // Start-up while a backup tool or the sqlite3 shell holds the lock.
        LockHolder lock(home.databasePath(), 1000);
        ASSERT_TRUE(lock.holdsTheLock()) << lock.output().toStdString();
        // The child holds the lock for a second. The opening must wait that out and succeed
        // instead of throwing.
        NoteStore& s = open();
        EXPECT_EQ(s.notes().size(), 1);
    }
    {
        // A write during the run.
        LockHolder lock(home.databasePath(), 1000);
        ASSERT_TRUE(lock.holdsTheLock()) << lock.output().toStdString();
        // A write made while the child still holds the lock.
        store->updateTitle(id, QStringLiteral("written while another process held the lock"));
        EXPECT_EQ(store->note(id)->title, QStringLiteral("written while another process held the lock"));
    }
    // Waiting for another process's lock must not be logged as a failed write.
    EXPECT_TRUE(logLines.isEmpty()) << logLines.join(QLatin1Char('\n')).toStdString();
    // Reopening shows the title made it into the file, not just into the in-memory list.
    EXPECT_EQ(open().note(id)->title, QStringLiteral("written while another process held the lock"));
}

TEST_F(NoteStoreFaultsTest, FilesOfOtherProgramsOrNewerVersionsFailTheOpeningAndStayByteForByte)
{
    struct Case {
        const char* name;
        std::function<void(const QString& path)> make;
        PindoryStoreError::Case expected;
    };
    // Three of these cases are not Pindory files at all. The fourth is a Pindory database carrying
    // one extra migration identifier that the store does not know.
    const Case cases[] = {
        { "another program's notes table",
            [](const QString& path) {
                SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
                db.exec("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT NOT NULL);"
                        "INSERT INTO notes (text) VALUES ('someone else''s note')");
            },
            PindoryStoreError::Case::foreignDatabase },
        { "another program's database without a notes table",
            [](const QString& path) {
                SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
                db.exec("CREATE TABLE things (x); INSERT INTO things VALUES (1)");
            },
            PindoryStoreError::Case::foreignDatabase },
        { "a text file", [](const QString& path) { writeBytes(path, "my notes, in plain text\n"); },
            PindoryStoreError::Case::foreignDatabase },
        { "a database of a newer version",
            [](const QString& path) {
                {
                    // Creates the Pindory schema. The temporary is destroyed at the end of the
                    // statement, closing it before the raw connection opens.
                    PindoryDatabase::open(path);
                }
                SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
                // The extra row in pindory_migrations is what the test expects to be reported as
                // newerDatabase.
                db.exec("INSERT INTO pindory_migrations (identifier) VALUES ('v2')");
            },
            PindoryStoreError::Case::newerDatabase },
    };
    for (const Case& c : cases) {
        // Each case runs with and without the key, so the refusal cannot depend on whether a key
        // was found.
        for (const bool withKey : { true, false }) {
            SCOPED_TRACE(std::string(c.name) + (withKey ? ", key present" : ", key missing"));
            // A fresh folder for each iteration, so files from the previous case or previous key
            // state cannot leak in.
            ASSERT_TRUE(QDir(folder()).removeRecursively());
            ASSERT_TRUE(QDir().mkpath(folder()));
            c.make(home.databasePath());
            const QByteArray before = readBytes(home.databasePath());
            const QStringList filesBefore = listing(folder());
            // Precondition: make() left exactly the database file, with no journal or WAL beside
            // it, so any extra file afterwards was made by the opening.
            ASSERT_EQ(filesBefore, QStringList { QStringLiteral("pindory.sqlite") });
            // Removed first so the key state is set here and not carried over from the previous
            // iteration.
            removeKey();
            if (withKey) {
                setKey();
            }
            // A baseline for the add count. Any add during the failed opening means the store made
            // a key for a file it then refused.
            const int addsBefore = secrets.callCount(FakeSecretStore::CallKind::add);

            const std::optional<PindoryStoreError> error = openingError();
            ASSERT_TRUE(error.has_value()) << "the store opened";
            EXPECT_EQ(error->errorCase(), c.expected) << error->what();
            // The message must name the file the user has to deal with.
            EXPECT_TRUE(QString::fromUtf8(error->what()).contains(home.databasePath())) << error->what();
            EXPECT_EQ(readBytes(home.databasePath()), before);
            EXPECT_EQ(listing(folder()), filesBefore);
            EXPECT_EQ(secrets.callCount(FakeSecretStore::CallKind::add), addsBefore) << "a key was made";
        }
    }
}

TEST_F(NoteStoreFaultsTest, ALostKeyIsNotReplacedWhileTheDatabaseHoldsSealedBodies)
{
    QUuid id;
    {
        NoteStore first(home.databasePath(), secrets, clock);
        id = first.createNote(NoteColor::yellow, Rect { 0, 0, 280, 360 }, QStringLiteral("0")).id;
        // The body is sealed with the key the store just made, so the database now depends on that
        // key.
        first.updateBody(id, QStringLiteral("sealed under the old key"));
    }
    // Kept so the same key can be put back at the end.
    const std::optional<QByteArray> oldKey = secrets.item(BundleInfo::current().identifier, CryptoBox::keyAccount());
    ASSERT_TRUE(oldKey.has_value());
    removeKey();
    const QByteArray before = readBytes(home.databasePath());
    const QStringList filesBefore = listing(folder());
    const int addsBefore = secrets.callCount(FakeSecretStore::CallKind::add);

    // Every start fails the same way, and none makes a key.
    for (int start = 0; start < 2; ++start) {
        // The store is opened twice so that a first refusal leaving a new key behind would make
        // the second attempt behave differently.
        const std::optional<PindoryStoreError> error = openingError();
        ASSERT_TRUE(error.has_value()) << "the store opened";
        EXPECT_EQ(error->errorCase(), PindoryStoreError::Case::missingBodyKey);
        EXPECT_TRUE(QString::fromUtf8(error->what()).contains(QLatin1String("restore the key item"))) << error->what();
        EXPECT_EQ(secrets.callCount(FakeSecretStore::CallKind::add), addsBefore);
        // No item at all: the store neither added a new key nor stored anything else.
        EXPECT_EQ(secrets.itemCount(), 0);
        EXPECT_EQ(readBytes(home.databasePath()), before);
        EXPECT_EQ(listing(folder()), filesBefore);
    }

    // The restored item opens everything again.
    secrets.setItem(BundleInfo::current().identifier, CryptoBox::keyAccount(), *oldKey);
    // With the original key restored, the sealed body opens again.
    EXPECT_EQ(open().note(id)->body, QStringLiteral("sealed under the old key"));
}

TEST_F(NoteStoreFaultsTest, AKeyIsMadeOnlyForADatabaseWithoutSealedBodies)
{
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    const Case cases[] = {
        { "no database yet", [] {} },
        { "a database with preferences but no notes",
            [this] {
                // Builds the schema and a settings row, but no notes, so no body is sealed.
                auto database = PindoryDatabase::open(home.databasePath());
                database->connection().exec("INSERT INTO settings (key, value) VALUES ('edge', 'left')");
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(folder()).removeRecursively());
        removeKey();
        c.make();
        const int addsBefore = secrets.callCount(FakeSecretStore::CallKind::add);
        EXPECT_TRUE(open().notes().isEmpty());
        // Exactly one add: the store makes its key when no sealed body needs an existing one.
        EXPECT_EQ(secrets.callCount(FakeSecretStore::CallKind::add), addsBefore + 1);
        EXPECT_EQ(secrets.itemCount(), 1);
        // Closes the store before the next case removes its folder.
        store.reset();
    }
}

TEST_F(NoteStoreFaultsTest, ADatabaseThatCannotBeWrittenFailsTheOpening)
{
    {
        NoteStore first(home.databasePath(), secrets, clock);
        first.createNote(NoteColor::yellow, Rect { 0, 0, 280, 360 }, QStringLiteral("0"));
    }
    const QByteArray before = readBytes(home.databasePath());
    // Tests run as root, whom file modes do not stop; the immutable flag does.
    const ImmutableFile immutable(home.databasePath());
    if (!immutable.problem().isEmpty()) {
        // Skipped, not failed, on file systems or users where chattr +i is refused.
        GTEST_SKIP() << "this file system cannot make the database immutable: " << immutable.problem().toStdString();
    }
    const std::optional<PindoryStoreError> error = openingError();
    ASSERT_TRUE(error.has_value()) << "the store opened a database it cannot write";
    EXPECT_EQ(error->errorCase(), PindoryStoreError::Case::readOnlyDatabase);
    EXPECT_TRUE(QString::fromUtf8(error->what()).contains(home.databasePath())) << error->what();
    // The refused opening did not write to the file; the immutable flag only guarantees that here.
    EXPECT_EQ(readBytes(home.databasePath()), before);
}

namespace {

// Every entry of the folder with its permission bits, and the folder's own.
QStringList listingWithModes(const QString& folder)
{
    // The folder's own mode is listed first as ".". Modes are printed as hexadecimal
    // QFile::Permissions flags, not octal, which is enough for an equality check.
    QStringList entries { QStringLiteral(". %1").arg(QFileInfo(folder).permissions(), 0, 16) };
    for (const QString& name : listing(folder)) {
        entries.append(
            QStringLiteral("%1 %2").arg(name).arg(QFileInfo(folder + QLatin1Char('/') + name).permissions(), 0, 16));
    }
    return entries;
}

void setMode(const QString& path, mode_t mode)
{
    // As in writeBytes, an ASSERT here ends only this helper, not the calling test.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

mode_t modeOf(const QString& path)
{
    // Zero-initialised so that a failed stat, which is reported by EXPECT, returns mode 0 instead
    // of garbage.
    struct stat status { };
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    // Keeps the permission, setuid, setgid and sticky bits, dropping the file type, so the result
    // compares directly to literals like 0700.
    return status.st_mode & 07777;
}

// The SHA-256 of the database file, its -wal and its -shm ("none" for one
// that is not there).
QStringList hashes(const QString& path)
{
    QStringList list;
    // Hashing -shm too catches changes that a byte-for-byte check of only the main file and -wal
    // would miss.
    for (const QString& file : { path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm") }) {
        QFile opened(file);
        list.append(opened.open(QIODevice::ReadOnly)
                ? QString::fromLatin1(QCryptographicHash::hash(opened.readAll(), QCryptographicHash::Sha256).toHex())
                : QStringLiteral("none"));
    }
    return list;
}

// Leaves the WAL of a connection that closes unchecked-pointed: the file and
// its -wal as a crash (or another program still running) leaves them.
void closeWithoutCheckpoint(SQLite::Database& db)
{
    // With this flag set, the last connection's close skips SQLite's usual checkpoint. The -wal
    // keeps its frames, and the main file lacks them.
    sqlite3_db_config(db.getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}

} // namespace

TEST_F(NoteStoreFaultsTest, ADatabaseItsOwnerMayNotWriteIsRefusedAndLeavesNothingBehind)
{
    // The refusal must not depend on the key. With the key missing, the store would otherwise fail
    // on the key instead.
    for (const bool withKey : { true, false }) {
        SCOPED_TRACE(withKey ? "key present" : "key missing");
        ASSERT_TRUE(QDir(folder()).removeRecursively());
        setKey();
        QUuid id;
        {
            NoteStore first(home.databasePath(), secrets, clock);
            id = first.createNote(NoteColor::yellow, Rect { 0, 0, 280, 360 }, QStringLiteral("0")).id;
        }
        if (!withKey) {
            // Kept aside: the refusal must come before the key is looked for.
            removeKey();
        }
        // Owner read-only. Permission checks do not stop root, so under root this may still open;
        // here it is expected to fail as readOnlyDatabase.
        setMode(home.databasePath(), 0400);
        const QByteArray before = readBytes(home.databasePath());
        // The listing includes modes, so a changed permission bit or a created -wal or -shm is
        // caught.
        const QStringList filesBefore = listingWithModes(folder());

        const std::optional<PindoryStoreError> error = openingError();
        ASSERT_TRUE(error.has_value()) << "the store opened a database its owner may not write";
        EXPECT_EQ(error->errorCase(), PindoryStoreError::Case::readOnlyDatabase) << error->what();
        EXPECT_TRUE(QString::fromUtf8(error->what()).contains(home.databasePath())) << error->what();
        EXPECT_EQ(readBytes(home.databasePath()), before);
        // No -wal or -shm left behind, no mode changed.
        EXPECT_EQ(listingWithModes(folder()), filesBefore);

        // Once the file may be written again, the next start opens it.
        setMode(home.databasePath(), 0600);
        // The key goes back in before reopening, for the iteration that removed it.
        setKey();
        // Once writable again, the same file opens with its note, so the refusal left nothing that
        // blocks later starts.
        EXPECT_TRUE(open().note(id).has_value());
        store.reset();
    }
}

TEST_F(NoteStoreFaultsTest, FilesWithAPendingLogOfOtherProgramsOrNewerVersionsKeepTheirBytesAndTheirLog)
{
    struct Case {
        const char* name;
        std::function<void(const QString& path)> make;
        PindoryStoreError::Case expected;
    };
    const auto foreignWithLog = [](const QString& path) {
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // WAL mode with automatic checkpoints off, so the foreign rows stay in the -wal until the
        // connection closes.
        db.exec("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"
                "CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT NOT NULL);"
                "INSERT INTO notes (text) VALUES ('someone else''s note')");
        closeWithoutCheckpoint(db);
    };
    const auto newerWithLog = [](const QString& path) {
        {
            PindoryDatabase::open(path);
        }
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
        // Automatic checkpoints are turned off so the migration row stays in the -wal. The size
        // check after make() confirms a non-empty log exists.
        db.exec("PRAGMA wal_autocheckpoint = 0;"
                "INSERT INTO pindory_migrations (identifier) VALUES ('v2')");
        closeWithoutCheckpoint(db);
    };
    const Case cases[] = {
        { "another program's database with its -wal and -shm", foreignWithLog,
            PindoryStoreError::Case::foreignDatabase },
        { "another program's database with its -wal alone",
            [&](const QString& path) {
                foreignWithLog(path);
                // Leaves a -wal with no -shm, the pair that SQLite rebuilds the -shm from on the
                // next open.
                ASSERT_TRUE(QFile::remove(path + QStringLiteral("-shm")));
            },
            PindoryStoreError::Case::foreignDatabase },
        { "a database of a newer version whose migration is in its -wal", newerWithLog,
            PindoryStoreError::Case::newerDatabase },
        { "a database of a newer version whose migration is in its -wal alone",
            [&](const QString& path) {
                newerWithLog(path);
                ASSERT_TRUE(QFile::remove(path + QStringLiteral("-shm")));
            },
            PindoryStoreError::Case::newerDatabase },
    };
    for (const Case& c : cases) {
        for (const bool withKey : { true, false }) {
            SCOPED_TRACE(std::string(c.name) + (withKey ? ", key present" : ", key missing"));
            ASSERT_TRUE(QDir(folder()).removeRecursively());
            ASSERT_TRUE(QDir().mkpath(folder()));
            c.make(home.databasePath());
            const QString log = home.databasePath() + QStringLiteral("-wal");
            // If make() left no pending log, the case would not test what its name says.
            ASSERT_GT(QFileInfo(log).size(), 0) << "no pending log to keep";
            const QByteArray before = readBytes(home.databasePath());
            const QByteArray logBefore = readBytes(log);
            // Taken in addition to the raw bytes so the -shm is covered as well.
            const QStringList hashesBefore = hashes(home.databasePath());
            const QStringList filesBefore = listingWithModes(folder());
            // As in the first table-driven test, the key state is set fresh for each iteration.
            removeKey();
            if (withKey) {
                setKey();
            }
            const int addsBefore = secrets.callCount(FakeSecretStore::CallKind::add);

            const std::optional<PindoryStoreError> error = openingError();
            ASSERT_TRUE(error.has_value()) << "the store opened";
            EXPECT_EQ(error->errorCase(), c.expected) << error->what();
            EXPECT_EQ(readBytes(home.databasePath()), before);
            EXPECT_EQ(readBytes(log), logBefore);
            // The -shm file too: another program may have it open.
            EXPECT_EQ(hashes(home.databasePath()), hashesBefore);
            EXPECT_EQ(listingWithModes(folder()), filesBefore);
            EXPECT_EQ(secrets.callCount(FakeSecretStore::CallKind::add), addsBefore) << "a key was made";
        }
    }
}

TEST_F(NoteStoreFaultsTest, AStartWithNothingToMigrateOpensWhileAnotherConnectionHoldsTheWriteLock)
{
    QUuid id;
    {
        NoteStore first(home.databasePath(), secrets, clock);
        id = first.createNote(NoteColor::yellow, Rect { 0, 0, 280, 360 }, QStringLiteral("0")).id;
    }
    // A backup tool or the sqlite3 shell in a write transaction, held for as
    // long as the opening takes: an opening that needs the lock fails.
    SQLite::Database other(home.databasePath().toStdString(), SQLite::OPEN_READWRITE);
    // IMMEDIATE takes the write lock at once. It is held across the whole opening below and
    // released only after the checks.
    other.exec("BEGIN IMMEDIATE");
    // An uncommitted row makes the transaction a real pending write, not just an empty one.
    other.exec("INSERT INTO settings (key, value) VALUES ('held', 'by another program')");

    // Nothing needs migrating, so the opening needs no write lock and must succeed while the other
    // connection holds it.
    NoteStore& s = open();
    EXPECT_TRUE(s.note(id).has_value());
    other.exec("COMMIT");
    // Opening beside another writer must not log anything.
    EXPECT_TRUE(logLines.isEmpty()) << logLines.join(QLatin1Char('\n')).toStdString();
}

TEST_F(NoteStoreFaultsTest, AnOwnFolderAndDatabaseLoseEveryPermissionOfOthers)
{
    {
        NoteStore first(home.databasePath(), secrets, clock);
        first.createNote(NoteColor::yellow, Rect { 0, 0, 280, 360 }, QStringLiteral("0"));
    }
    struct Case {
        mode_t folder;
        mode_t file;
        mode_t expectedFolder;
        mode_t expectedFile;
    };
    // Permissions are only ever taken away, never added.
    const Case cases[] = {
        { 0755, 0644, 0700, 0600 },
        { 0777, 0666, 0700, 0600 },
        { 0750, 0640, 0700, 0600 },
        { 0700, 0600, 0700, 0600 },
    };
    for (const Case& c : cases) {
        // Modes are printed in octal so a failing case reads like the literals in the table.
        SCOPED_TRACE(QStringLiteral("folder %1, file %2").arg(c.folder, 0, 8).arg(c.file, 0, 8).toStdString());
        setMode(folder(), c.folder);
        setMode(home.databasePath(), c.file);
        // Each opening must tighten the modes set just before. For example, folder 0755 and file
        // 0644 become 0700 and 0600, and 0700/0600 stay as they are.
        EXPECT_EQ(open().notes().size(), 1);
        EXPECT_EQ(modeOf(folder()), c.expectedFolder);
        EXPECT_EQ(modeOf(home.databasePath()), c.expectedFile);
        store.reset();
    }
}
