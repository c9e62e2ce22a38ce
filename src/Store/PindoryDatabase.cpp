#include "PindoryDatabase.h"

#include "AppPaths.h"
#include "PindoryStoreError.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>
#include <string>

namespace pindory {

namespace {

// The first schema: the notes with their indexes, then the preference rows.
const char* const schemaV1[] = {
    "CREATE TABLE notes ("
    "id TEXT PRIMARY KEY, "
    "title TEXT NOT NULL, "
    "body_ciphertext BLOB NOT NULL, "
    "body_nonce BLOB NOT NULL, "
    "color TEXT NOT NULL, "
    "font TEXT, "
    "font_size DOUBLE, "
    "tags_json TEXT NOT NULL, "
    "state TEXT NOT NULL, "
    "pinned BOOLEAN NOT NULL, "
    "sort_order DOUBLE NOT NULL, "
    "pos_x DOUBLE NOT NULL, "
    "pos_y DOUBLE NOT NULL, "
    "width DOUBLE NOT NULL, "
    "height DOUBLE NOT NULL, "
    "display_id TEXT NOT NULL, "
    "created_at INTEGER NOT NULL, "
    "updated_at INTEGER NOT NULL, "
    "tombstone_at INTEGER)",
    "CREATE INDEX notes_state_sort_order ON notes(state, sort_order)",
    "CREATE INDEX notes_updated_at ON notes(updated_at)",
    "CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
};

struct Migration {
    const char* identifier;
    std::span<const char* const> statements;
};

// Applied in order, each at most once and in a transaction of its own.
const Migration migrations[] = {
    { "v1", schemaV1 },
};

[[noreturn]] void throwFileError(const char* what, const QString& path)
{
    throw PlatformFileError(
        std::string(what) + " " + QFile::encodeName(path).toStdString() + ": " + std::strerror(errno));
}

std::string nativeName(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// The entry itself (a symbolic link is not followed); false when there is none.
bool entryStatus(const QString& path, struct stat& status)
{
    if (::lstat(QFile::encodeName(path).constData(), &status) == 0) {
        return true;
    }
    if (errno != ENOENT) {
        throwFileError("cannot read the status of", path);
    }
    return false;
}

// The files SQLite keeps beside a database in WAL mode.
QString logPath(const QString& path)
{
    return path + QStringLiteral("-wal");
}

QString indexPath(const QString& path)
{
    return path + QStringLiteral("-shm");
}

// Creates the directory owner-only when it does not exist yet.
void makePrivateDirectory(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) == 0) {
        if (::chmod(native.constData(), 0700) != 0) {
            throwFileError("cannot restrict the directory", path);
        }
        return;
    }
    if (errno != EEXIST || !QFileInfo(path).isDir()) {
        throwFileError("cannot create the directory", path);
    }
}

// Creates the file owner-only when it does not exist yet, so that SQLite (and
// the journal files it derives from it) never makes it readable by others.
void makePrivateFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST) {
            return;
        }
        throwFileError("cannot create the database file", path);
    }
    const bool restricted = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    if (!restricted) {
        throwFileError("cannot restrict the database file", path);
    }
}

// Takes from an existing file or folder every permission outside allowed
// (group and others); never adds one.
void restrict(const QString& path, mode_t allowed)
{
    struct stat status { };
    if (!entryStatus(path, status) || S_ISLNK(status.st_mode)) {
        return;
    }
    const mode_t mode = status.st_mode & 07777;
    if ((mode & ~allowed) == 0) {
        return;
    }
    if (::chmod(QFile::encodeName(path).constData(), mode & allowed) != 0) {
        throwFileError("cannot restrict", path);
    }
}

// A file: URI for SQLite, with every character that means something in a URI
// escaped.
std::string fileUri(const QString& path, const char* parameters)
{
    return "file:" + QUrl::toPercentEncoding(path, "/").toStdString() + "?" + parameters;
}

} // namespace

QString PindoryDatabase::filePath()
{
    return AppPaths::applicationSupportDirectory() + QStringLiteral("/Pindory/pindory.sqlite");
}

void PindoryDatabase::checkLocation(const QString& path)
{
    checkLocation(QFileInfo(path).path(), path);
}

void PindoryDatabase::checkLocation(const QString& folder, const QString& path)
{
    // The folder may be reached through a link (a data folder moved to another
    // disk); what counts is whose folder it is.
    struct stat status { };
    if (::stat(QFile::encodeName(folder).constData(), &status) == 0) {
        if (status.st_uid != ::geteuid()) {
            throw PindoryStoreError(PindoryStoreError::Case::foreignOwner, nativeName(folder));
        }
    } else if (errno != ENOENT) {
        throwFileError("cannot read the status of", folder);
    }
    // The database itself is never reached through a link: SQLite would create
    // or write whatever the link names, with whatever mode it finds there.
    if (entryStatus(path, status)) {
        if (S_ISLNK(status.st_mode)) {
            throw PindoryStoreError(PindoryStoreError::Case::symbolicLink, nativeName(path));
        }
        if (status.st_uid != ::geteuid()) {
            throw PindoryStoreError(PindoryStoreError::Case::foreignOwner, nativeName(path));
        }
    }
}

void PindoryDatabase::checkWritable(const QString& folder, const QString& path)
{
    // A file whose owner may not write it was made read-only on purpose (its
    // mode says so even to a user whom modes do not stop); a file the system
    // will not let us write (an immutable file, a read-only file system) is
    // read-only as well. SQLite would open either read-only without a word,
    // and leave its -wal and -shm files behind.
    for (const QString& file : { path, logPath(path), indexPath(path) }) {
        struct stat status { };
        if (!entryStatus(file, status)) {
            continue;
        }
        if ((status.st_mode & S_IWUSR) == 0 || ::access(QFile::encodeName(file).constData(), W_OK) != 0) {
            throw PindoryStoreError(PindoryStoreError::Case::readOnlyDatabase, nativeName(file));
        }
    }
    // SQLite makes its -wal and -shm files in the folder.
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0) {
        throw PindoryStoreError(PindoryStoreError::Case::readOnlyDatabase, nativeName(folder));
    }
}

template <typename Read> void PindoryDatabase::inspect(const QString& path, Read&& read)
{
    const QString index = indexPath(path);
    struct stat status { };
    const bool pendingLog = entryStatus(logPath(path), status);
    const bool indexWasThere = entryStatus(index, status);
    // Without a -wal file the database file holds everything, and an immutable
    // read-only connection reads it without locking, without checkpointing and
    // without making a -wal or -shm file. With one, the log is part of the
    // contents; a read-only connection reads it and never checkpoints it into
    // the file, but makes the -shm file when it is missing.
    const auto removeIndexMadeHere = [&] {
        struct stat indexStatus { };
        if (pendingLog && !indexWasThere && entryStatus(index, indexStatus)) {
            ::unlink(QFile::encodeName(index).constData());
        }
    };
    try {
        SQLite::Database connection(
            fileUri(path, pendingLog ? "mode=ro" : "mode=ro&immutable=1"), SQLite::OPEN_READONLY | SQLite::OPEN_URI);
        sqlite3_db_config(connection.getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        connection.setBusyTimeout(busyTimeoutMs);
        read(connection);
    } catch (...) {
        removeIndexMadeHere();
        throw;
    }
    removeIndexMadeHere();
}

std::unique_ptr<PindoryDatabase> PindoryDatabase::openInMemory()
{
    std::unique_ptr<PindoryDatabase> database(new PindoryDatabase(":memory:"));
    database->configure(true, "the in-memory database");
    database->migrate("the in-memory database");
    return database;
}

std::unique_ptr<PindoryDatabase> PindoryDatabase::open(const QString& path)
{
    const QString folder = QFileInfo(path).path();
    const std::string native = nativeName(path);
    // Nothing is created, written or opened for writing before the file is
    // known to be ours, writable and of a schema this build knows.
    checkLocation(folder, path);
    makePrivateDirectory(folder);
    struct stat status { };
    if (entryStatus(path, status)) {
        checkWritable(folder, path);
        inspect(path, [&](SQLite::Database& connection) { checkContents(connection, native); });
    }
    restrict(folder, 0700);
    for (const QString& file : { path, logPath(path), indexPath(path) }) {
        restrict(file, 0600);
    }
    makePrivateFile(path);
    std::unique_ptr<PindoryDatabase> database(new PindoryDatabase(native));
    database->checkWritable(native);
    database->configure(false, native);
    database->migrate(native);
    return database;
}

bool PindoryDatabase::holdsSealedBodies(const QString& path)
{
    const QString folder = QFileInfo(path).path();
    checkLocation(folder, path);
    struct stat status { };
    if (!entryStatus(path, status) || !S_ISREG(status.st_mode)) {
        return false;
    }
    checkWritable(folder, path);
    bool holds = false;
    inspect(path, [&](SQLite::Database& connection) {
        if (checkContents(connection, nativeName(path)) || !connection.tableExists("notes")) {
            return;
        }
        holds = connection.execAndGet("SELECT EXISTS (SELECT 1 FROM notes)").getInt() != 0;
    });
    return holds;
}

PindoryDatabase::PindoryDatabase(const std::string& location)
    : m_connection(location, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)
{
    // Another process holding a lock makes statements wait, not fail at once.
    m_connection.setBusyTimeout(busyTimeoutMs);
}

bool PindoryDatabase::checkContents(SQLite::Database& connection, const std::string& name)
{
    try {
        if (connection.execAndGet("SELECT count(*) FROM sqlite_master").getInt() == 0) {
            return true;
        }
        if (!connection.tableExists(migrationsTable)) {
            throw PindoryStoreError(PindoryStoreError::Case::foreignDatabase, name);
        }
        SQLite::Statement applied(connection, std::string("SELECT identifier FROM ") + migrationsTable);
        while (applied.executeStep()) {
            const std::string identifier = applied.getColumn(0).getString();
            const bool known = std::any_of(std::begin(migrations), std::end(migrations),
                [&](const Migration& migration) { return identifier == migration.identifier; });
            if (!known) {
                throw PindoryStoreError(
                    PindoryStoreError::Case::newerDatabase, name + " (it records migration \"" + identifier + "\")");
            }
        }
        return false;
    } catch (const SQLite::Exception& error) {
        if (error.getErrorCode() == SQLITE_NOTADB) {
            throw PindoryStoreError(PindoryStoreError::Case::foreignDatabase, name);
        }
        throw;
    }
}

void PindoryDatabase::checkWritable(const std::string& name)
{
    // SQLite quietly opens a file it may not write read-only.
    if (sqlite3_db_readonly(m_connection.getHandle(), "main") != 0) {
        throw PindoryStoreError(PindoryStoreError::Case::readOnlyDatabase, name);
    }
}

void PindoryDatabase::configure(bool inMemory, const std::string& name)
{
    // Every write that returned survives a crash: WAL, and an fsync per commit.
    const std::string mode = m_connection.execAndGet("PRAGMA journal_mode = WAL").getString();
    if (!inMemory && mode != "wal") {
        throw PindoryStoreError(PindoryStoreError::Case::readOnlyDatabase, name);
    }
    m_connection.exec("PRAGMA synchronous = FULL");
}

bool PindoryDatabase::migrationDue()
{
    if (!m_connection.tableExists(migrationsTable)) {
        return true;
    }
    for (const Migration& migration : migrations) {
        SQLite::Statement applied(
            m_connection, std::string("SELECT 1 FROM ") + migrationsTable + " WHERE identifier = ?");
        applied.bind(1, migration.identifier);
        if (!applied.executeStep()) {
            return true;
        }
    }
    return false;
}

void PindoryDatabase::migrate(const std::string& name)
{
    // Read first: the write lock is taken only when a migration is due, so that
    // another program's write transaction (a backup tool, the sqlite3 shell)
    // does not hold up a start that has nothing to migrate.
    if (!migrationDue()) {
        return;
    }
    // One transaction for the bookkeeping table and every pending migration: a
    // failure leaves the file as it was.
    SQLite::Transaction transaction(m_connection, SQLite::TransactionBehavior::IMMEDIATE);
    m_connection.exec(
        std::string("CREATE TABLE IF NOT EXISTS ") + migrationsTable + " (identifier TEXT NOT NULL PRIMARY KEY)");
    // Checked again under the write lock.
    checkContents(m_connection, name);
    for (const Migration& migration : migrations) {
        SQLite::Statement applied(
            m_connection, std::string("SELECT 1 FROM ") + migrationsTable + " WHERE identifier = ?");
        applied.bind(1, migration.identifier);
        if (applied.executeStep()) {
            continue;
        }
        for (const char* statement : migration.statements) {
            m_connection.exec(statement);
        }
        SQLite::Statement record(
            m_connection, std::string("INSERT INTO ") + migrationsTable + " (identifier) VALUES (?)");
        record.bind(1, migration.identifier);
        record.exec();
    }
    transaction.commit();
}

} // namespace pindory
