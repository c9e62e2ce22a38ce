#include "PindoryDatabase.h"

#include "AppPaths.h"
#include "PindoryStoreError.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>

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

} // namespace

QString PindoryDatabase::filePath()
{
    return AppPaths::applicationSupportDirectory() + QStringLiteral("/Pindory/pindory.sqlite");
}

std::unique_ptr<PindoryDatabase> PindoryDatabase::open(bool inMemory)
{
    if (inMemory) {
        std::unique_ptr<PindoryDatabase> database(new PindoryDatabase(":memory:"));
        database->configure(true, "the in-memory database");
        database->migrate("the in-memory database");
        return database;
    }
    const QString path = filePath();
    makePrivateDirectory(QFileInfo(path).path());
    return openFile(path);
}

std::unique_ptr<PindoryDatabase> PindoryDatabase::openFile(const QString& path)
{
    makePrivateFile(path);
    const std::string native = QFile::encodeName(path).toStdString();
    std::unique_ptr<PindoryDatabase> database(new PindoryDatabase(native));
    // Nothing is written before the file is known to be ours and writable.
    checkContents(database->m_connection, native);
    database->checkWritable(native);
    database->configure(false, native);
    database->migrate(native);
    return database;
}

bool PindoryDatabase::holdsSealedBodies()
{
    const QString path = filePath();
    if (!QFileInfo(path).isFile()) {
        return false;
    }
    const std::string native = QFile::encodeName(path).toStdString();
    // Read-write (but never created): a read-only connection to a file in WAL
    // mode would leave its -wal and -shm files behind; this one removes them
    // when it closes, and it writes nothing.
    SQLite::Database connection(native, SQLite::OPEN_READWRITE);
    connection.setBusyTimeout(busyTimeoutMs);
    if (checkContents(connection, native)) {
        return false;
    }
    if (!connection.tableExists("notes")) {
        return false;
    }
    return connection.execAndGet("SELECT EXISTS (SELECT 1 FROM notes)").getInt() != 0;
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

void PindoryDatabase::migrate(const std::string& name)
{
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
