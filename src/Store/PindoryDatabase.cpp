#include "PindoryDatabase.h"

#include "AppPaths.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
        database->migrate();
        return database;
    }
    const QString path = filePath();
    makePrivateDirectory(QFileInfo(path).path());
    return openFile(path);
}

std::unique_ptr<PindoryDatabase> PindoryDatabase::openFile(const QString& path)
{
    makePrivateFile(path);
    std::unique_ptr<PindoryDatabase> database(new PindoryDatabase(QFile::encodeName(path).toStdString()));
    database->migrate();
    return database;
}

PindoryDatabase::PindoryDatabase(const std::string& location)
    : m_connection(location, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)
{
    configure();
}

void PindoryDatabase::configure()
{
    // Every write that returned survives a crash: WAL, and an fsync per commit.
    m_connection.exec("PRAGMA journal_mode = WAL");
    m_connection.exec("PRAGMA synchronous = FULL");
}

void PindoryDatabase::migrate()
{
    m_connection.exec(
        std::string("CREATE TABLE IF NOT EXISTS ") + migrationsTable + " (identifier TEXT NOT NULL PRIMARY KEY)");
    for (const Migration& migration : migrations) {
        SQLite::Transaction transaction(m_connection, SQLite::TransactionBehavior::IMMEDIATE);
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
        transaction.commit();
    }
}

} // namespace pindory
