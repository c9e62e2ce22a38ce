#include "PindoryDatabase.h"
#include "AppPaths.h"
#include "PindoryStoreError.h"
#include "StoreTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>

using namespace pindory;
using pindory::test::rows;

namespace {

QStringList strings(std::initializer_list<const char*> items)
{
    QStringList list;
    for (const char* item : items) {
        list.append(QString::fromUtf8(item));
    }
    return list;
}

unsigned permissions(const QString& path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return 0;
    }
    return info.st_mode & 07777;
}

// The schema of a freshly migrated database, as SQLite itself describes it.
void expectCurrentSchema(SQLite::Database& db)
{
    EXPECT_EQ(rows(db,
                  QStringLiteral("SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' "
                                 "AND name <> 'pindory_migrations' ORDER BY rowid")),
        strings({ "table|notes", "index|notes_state_sort_order", "index|notes_updated_at", "table|settings" }));

    // cid|name|type|notnull|default|pk
    EXPECT_EQ(rows(db, QStringLiteral("PRAGMA table_info(notes)")),
        strings({ "0|id|TEXT|0|NULL|1", "1|title|TEXT|1|NULL|0", "2|body_ciphertext|BLOB|1|NULL|0",
            "3|body_nonce|BLOB|1|NULL|0", "4|color|TEXT|1|NULL|0", "5|font|TEXT|0|NULL|0",
            "6|font_size|DOUBLE|0|NULL|0", "7|tags_json|TEXT|1|NULL|0", "8|state|TEXT|1|NULL|0",
            "9|pinned|BOOLEAN|1|NULL|0", "10|sort_order|DOUBLE|1|NULL|0", "11|pos_x|DOUBLE|1|NULL|0",
            "12|pos_y|DOUBLE|1|NULL|0", "13|width|DOUBLE|1|NULL|0", "14|height|DOUBLE|1|NULL|0",
            "15|display_id|TEXT|1|NULL|0", "16|created_at|INTEGER|1|NULL|0", "17|updated_at|INTEGER|1|NULL|0",
            "18|tombstone_at|INTEGER|0|NULL|0" }));
    EXPECT_EQ(rows(db, QStringLiteral("PRAGMA table_info(settings)")),
        strings({ "0|key|TEXT|0|NULL|1", "1|value|TEXT|1|NULL|0" }));
    EXPECT_EQ(
        rows(db, QStringLiteral("PRAGMA table_info(pindory_migrations)")), strings({ "0|identifier|TEXT|1|NULL|1" }));

    // name|unique|origin, then the columns of each index in order.
    EXPECT_EQ(rows(db, QStringLiteral("SELECT name, \"unique\", origin FROM pragma_index_list('notes') ORDER BY name")),
        strings({ "notes_state_sort_order|0|c", "notes_updated_at|0|c", "sqlite_autoindex_notes_1|1|pk" }));
    EXPECT_EQ(rows(db, QStringLiteral("SELECT seqno, name FROM pragma_index_info('notes_state_sort_order')")),
        strings({ "0|state", "1|sort_order" }));
    EXPECT_EQ(rows(db, QStringLiteral("SELECT seqno, name FROM pragma_index_info('notes_updated_at')")),
        strings({ "0|updated_at" }));
    EXPECT_EQ(rows(db, QStringLiteral("SELECT name, \"unique\", origin FROM pragma_index_list('settings')")),
        strings({ "sqlite_autoindex_settings_1|1|pk" }));

    EXPECT_EQ(rows(db, QStringLiteral("SELECT identifier FROM pindory_migrations")), strings({ "v1" }));
    EXPECT_EQ(rows(db, QStringLiteral("SELECT count(*) FROM notes")), strings({ "0" }));
    EXPECT_EQ(rows(db, QStringLiteral("SELECT count(*) FROM settings")), strings({ "0" }));
}

} // namespace

TEST(PindoryDatabase, InMemoryDatabaseHasTheCurrentSchema)
{
    auto database = PindoryDatabase::openInMemory();
    expectCurrentSchema(database->connection());
}

namespace {

constexpr const char* childVariable = "PINDORY_FILE_PATH_CHILD";
constexpr const char* filePathLine = "filePath=";

// PindoryDatabase::filePath() as a program started with dataHome as its
// XDG_DATA_HOME sees it (a child run of this test program).
QString filePathUnder(const QString& dataHome)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    environment.insert(QString::fromLatin1(childVariable), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--gtest_filter=PindoryDatabaseChild.*") });
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        child.kill();
        return QStringLiteral("(the child run failed)");
    }
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        if (line.startsWith(filePathLine)) {
            return QFile::decodeName(line.mid(static_cast<qsizetype>(std::strlen(filePathLine))));
        }
    }
    return QStringLiteral("(no path reported)");
}

} // namespace

// The child's side; skipped unless filePathUnder started it.
TEST(PindoryDatabaseChild, ReportsTheFilePath)
{
    if (!qEnvironmentVariableIsSet(childVariable)) {
        GTEST_SKIP() << "started by filePathUnder only";
    }
    std::printf("%s%s\n", filePathLine, QFile::encodeName(PindoryDatabase::filePath()).constData());
}

TEST(PindoryDatabase, FileLivesInAPrivateFolderOfTheDataHome)
{
    test::TemporaryDataHome home;
    EXPECT_EQ(filePathUnder(home.path()), home.databasePath());
    EXPECT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("/Pindory"))) << "filePath creates nothing";

    auto database = PindoryDatabase::open(home.databasePath());
    expectCurrentSchema(database->connection());
    EXPECT_EQ(permissions(home.path() + QStringLiteral("/Pindory")), 0700u);
    EXPECT_EQ(permissions(home.databasePath()), 0600u);
    EXPECT_EQ(permissions(home.databasePath() + QStringLiteral("-wal")), 0600u);
    EXPECT_EQ(rows(database->connection(), QStringLiteral("PRAGMA journal_mode")), strings({ "wal" }));
    EXPECT_EQ(rows(database->connection(), QStringLiteral("PRAGMA synchronous")), strings({ "2" })) << "FULL";
}

TEST(PindoryDatabase, MissingDataHomeIsCreated)
{
    test::TemporaryDataHome home;
    const QString nested = home.path() + QStringLiteral("/deeper/share");
    auto database = PindoryDatabase::open(filePathUnder(nested));
    EXPECT_TRUE(QFileInfo::exists(nested + QStringLiteral("/Pindory/pindory.sqlite")));
}

TEST(PindoryDatabase, UnusableLocationFailsTheOpening)
{
    test::TemporaryDataHome home;
    // "Pindory" is taken by a plain file, so the folder cannot be made.
    QFile blocker(home.path() + QStringLiteral("/Pindory"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(PindoryDatabase::open(home.databasePath()), PlatformFileError);
}

TEST(PindoryDatabase, ReopeningRunsNoMigrationAndChangesNothing)
{
    test::TemporaryDataHome home;
    QStringList before;
    {
        auto database = PindoryDatabase::open(home.databasePath());
        database->connection().exec(
            "INSERT INTO settings (key, value) VALUES ('edge', 'left');"
            "INSERT INTO notes VALUES ('0E9F0E94-5DB8-4E3F-9E1B-2C4C9A6B3D10', 't', x'00', x'01', 'blue', NULL, "
            "NULL, '[]', 'active', 1, 2.5, 1, 2, 3, 4, '0', 5, 6, NULL)");
        before = test::dump(database->connection());
    }
    auto reopened = PindoryDatabase::open(home.databasePath());
    const int changesBefore = reopened->connection().getTotalChanges();
    EXPECT_EQ(test::dump(reopened->connection()), before);
    EXPECT_EQ(changesBefore, 0) << "opening wrote rows";
    EXPECT_EQ(
        rows(reopened->connection(), QStringLiteral("SELECT identifier FROM pindory_migrations")), strings({ "v1" }));
}

namespace {

// Counts every opening of a file or folder (and every read of it) from the
// moment it lives.
class OpeningWatch {
public:
    explicit OpeningWatch(const QString& path)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        m_watching = m_fd >= 0
            && ::inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN | IN_ACCESS | IN_MODIFY) >= 0;
    }
    ~OpeningWatch()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    OpeningWatch(const OpeningWatch&) = delete;
    OpeningWatch& operator=(const OpeningWatch&) = delete;

    bool watching() const { return m_watching; }
    // The events since the last call (or since it was made).
    int events()
    {
        int count = 0;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                ++count;
            }
        }
        return count;
    }

private:
    int m_fd;
    bool m_watching = false;
};

// A named pipe at path, kept open for reading and writing while it lives: an
// opening of it then never waits for the other end, so the test cannot hang
// even where something does open it.
class NamedPipe {
public:
    explicit NamedPipe(const QString& path)
    {
        const QByteArray native = QFile::encodeName(path);
        if (::mkfifo(native.constData(), 0600) == 0) {
            m_fd = ::open(native.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        }
    }
    ~NamedPipe()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    NamedPipe(const NamedPipe&) = delete;
    NamedPipe& operator=(const NamedPipe&) = delete;

    bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

bool makeSocket(const QString& path, int& fd)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    if (native.size() >= static_cast<qsizetype>(sizeof address.sun_path)) {
        return false;
    }
    std::memcpy(address.sun_path, native.constData(), static_cast<std::size_t>(native.size()));
    fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    return fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

QStringList listing(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

// A named pipe at the database path made the opening wait for ever; a folder
// failed with a disk I/O error. Each entry that is not a file, and a -wal or
// -shm file that is a link, is refused by its name before anything opens it,
// and nothing is made beside it.
TEST(PindoryDatabase, AnEntryThatIsNotAFileIsRefusedByNameWithoutBeingOpened)
{
    struct Case {
        const char* name;
        // The entry that is not a file, beside a database when there is one.
        const char* suffix;
        bool database;
        PindoryStoreError::Case expected;
        const char* words;
    };
    const Case cases[] = {
        { "a named pipe at the database path", "", false, PindoryStoreError::Case::notAFile,
            " is a named pipe (FIFO), not a file" },
        { "a folder at the database path", "", false, PindoryStoreError::Case::notAFile, " is a folder, not a file" },
        { "a socket at the database path", "", false, PindoryStoreError::Case::notAFile, " is a socket, not a file" },
        { "a named pipe at the -wal path", "-wal", true, PindoryStoreError::Case::notAFile,
            " is a named pipe (FIFO), not a file" },
        { "a folder at the -shm path", "-shm", true, PindoryStoreError::Case::notAFile, " is a folder, not a file" },
        { "a linked -wal file", "-wal", true, PindoryStoreError::Case::symbolicLink, " is a symbolic link" },
        { "a linked -shm file", "-shm", true, PindoryStoreError::Case::symbolicLink, " is a symbolic link" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TemporaryDataHome home;
        const QString folder = home.path() + QStringLiteral("/Pindory");
        if (c.database) {
            PindoryDatabase::open(home.databasePath());
        } else {
            ASSERT_TRUE(QDir().mkpath(folder));
        }
        const QString entry = home.databasePath() + QString::fromLatin1(c.suffix);
        // What a link leads to: a file outside the folder.
        const QString target = home.path() + QStringLiteral("/elsewhere");
        std::optional<NamedPipe> pipe;
        int socket = -1;
        if (c.expected == PindoryStoreError::Case::symbolicLink) {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.close();
            ASSERT_TRUE(QFile::link(target, entry));
        } else if (QString::fromLatin1(c.name).contains(QLatin1String("pipe"))) {
            pipe.emplace(entry);
            ASSERT_TRUE(pipe->isOpen());
        } else if (QString::fromLatin1(c.name).contains(QLatin1String("socket"))) {
            ASSERT_TRUE(makeSocket(entry, socket)) << std::strerror(errno);
        } else {
            ASSERT_TRUE(QDir().mkdir(entry));
        }
        OpeningWatch watch(c.expected == PindoryStoreError::Case::symbolicLink ? target : entry);
        ASSERT_TRUE(watch.watching());
        const QStringList before = listing(folder);

        const std::function<void()> calls[] = {
            [&] { PindoryDatabase::checkLocation(home.databasePath()); },
            [&] { PindoryDatabase::holdsSealedBodies(home.databasePath()); },
            [&] { PindoryDatabase::open(home.databasePath()); },
        };
        for (const auto& call : calls) {
            try {
                call();
                ADD_FAILURE() << "it was not refused";
            } catch (const PindoryStoreError& error) {
                EXPECT_EQ(error.errorCase(), c.expected) << error.what();
                EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith(entry + QString::fromLatin1(c.words)))
                    << error.what();
            }
        }
        EXPECT_EQ(watch.events(), 0) << "it was opened";
        // No -wal or -shm file left behind.
        EXPECT_EQ(listing(folder), before);
        if (socket >= 0) {
            ::close(socket);
        }
    }
}

// SQLite removes the -wal file of an empty database file as stale, even on a
// connection that only reads; looking into such a file leaves it be.
TEST(PindoryDatabase, LookingIntoAnEmptyFileLeavesItsLogAndIndex)
{
    test::TemporaryDataHome home;
    ASSERT_TRUE(QDir().mkpath(home.path() + QStringLiteral("/Pindory")));
    const QString path = home.databasePath();
    const std::pair<QString, QByteArray> files[] = {
        { path, QByteArray() },
        { path + QStringLiteral("-wal"), QByteArray(5000, 'w') },
        { path + QStringLiteral("-shm"), QByteArray(32768, '\0') },
    };
    for (const auto& [file, bytes] : files) {
        QFile made(file);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
        made.write(bytes);
    }

    EXPECT_FALSE(PindoryDatabase::holdsSealedBodies(path));
    for (const auto& [file, bytes] : files) {
        QFile kept(file);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << file.toStdString();
        EXPECT_EQ(kept.readAll(), bytes) << file.toStdString();
    }
}
