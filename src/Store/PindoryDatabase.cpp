#include "PindoryDatabase.h"

#include "AppPaths.h"
#include "PindoryStoreError.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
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

// What an entry that is not a regular file is, in words.
const char* kindOfEntry(mode_t mode)
{
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISFIFO(mode)) {
        return "a named pipe (FIFO)";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    if (S_ISCHR(mode)) {
        return "a character device";
    }
    if (S_ISBLK(mode)) {
        return "a block device";
    }
    return "not a regular file";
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
    // The database and the files SQLite keeps beside it are never reached
    // through a link: SQLite would create or write whatever the link names,
    // with whatever mode it finds there. Nor are they anything but files:
    // opening a named pipe waits for a writer for ever, and a folder or a
    // device is no database. Each is looked at without being opened.
    for (const QString& file : { path, logPath(path), indexPath(path) }) {
        if (!entryStatus(file, status)) {
            continue;
        }
        if (S_ISLNK(status.st_mode)) {
            throw PindoryStoreError(PindoryStoreError::Case::symbolicLink, nativeName(file));
        }
        if (!S_ISREG(status.st_mode)) {
            throw PindoryStoreError(
                PindoryStoreError::Case::notAFile, nativeName(file) + " is " + kindOfEntry(status.st_mode));
        }
        if (file == path && status.st_uid != ::geteuid()) {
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
    // Every connection here is read-only and never checkpoints; none may
    // write the file, its -wal or its -shm, which may belong to a program
    // that still has them open.
    const auto readFrom = [&](const std::string& uri) {
        SQLite::Database connection(uri, SQLite::OPEN_READONLY | SQLite::OPEN_URI);
        sqlite3_db_config(connection.getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        connection.setBusyTimeout(busyTimeoutMs);
        read(connection);
    };
    struct stat status { };
    // SQLite removes the log of an empty file as stale, even on a read-only
    // connection; the file holds nothing then.
    const bool empty = entryStatus(path, status) && status.st_size == 0;
    if (empty || !entryStatus(logPath(path), status) || status.st_size == 0) {
        // Without a log the file holds everything: an immutable connection
        // reads it without locking and without opening a -wal or -shm file.
        readFrom(fileUri(path, "mode=ro&immutable=1"));
        return;
    }
    // The log is part of the contents.
    if (entryStatus(indexPath(path), status)) {
        // Its index opened read-only: where the index is not current (no
        // program has the file open), SQLite reads the log into memory of its
        // own instead of rebuilding the index in the -shm file.
        readFrom(fileUri(path, "mode=ro&readonly_shm=1"));
        return;
    }
    // A log without its index (no program has the file open): SQLite would
    // make the -shm file to read the log, so a private copy of the two is
    // read instead, beside them and gone when done.
    const QTemporaryDir copies(QFileInfo(path).path() + QStringLiteral("/.pindory-inspection-XXXXXX"));
    const QString copy = copies.path() + QStringLiteral("/copy.sqlite");
    if (!copies.isValid() || !QFile::copy(path, copy) || !QFile::copy(logPath(path), logPath(copy))) {
        throw SQLite::Exception("cannot copy " + nativeName(path) + " and its -wal file to read them", SQLITE_CANTOPEN);
    }
    readFrom(fileUri(copy, "mode=ro"));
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
    if (!entryStatus(path, status)) {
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
