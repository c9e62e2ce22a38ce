#pragma once

#include <QString>

#include <SQLiteCpp/Database.h>

#include <memory>

namespace pindory {

// The note database: where its file lives, how the connection is set up and the
// schema migrations. One connection, used from the main thread only; every call
// on it is synchronous.
class PindoryDatabase {
public:
    // The table that records applied migrations (one row per migration identifier).
    static constexpr const char* migrationsTable = "pindory_migrations";

    // The user's database file, which the application opens:
    // <application data directory>/Pindory/pindory.sqlite. Creates the
    // application data directory when missing, but neither "Pindory" nor the
    // file. Throws PlatformFileError.
    static QString filePath();

    // How long a statement waits for another connection's lock (a backup tool,
    // the sqlite3 shell) before it fails with "database is locked".
    static constexpr int busyTimeoutMs = 5000;

    // The open, configured and migrated database file at path, its
    // directory (owner-only) and the file itself (owner-only) being created
    // when missing. An existing file is checked before anything in it changes
    // or anything opens it for writing: a folder or file of another user, a
    // database path (or -wal or -shm file) that is a symbolic link or not a
    // regular file (never opened), a file that cannot be written,
    // another program's file and one from a newer version fail the opening and
    // are left as they were (bytes, modes, -wal file and the folder's
    // listing). Only then are the folder and the files restricted to their
    // owner (permissions are only ever taken away). The migrations then run in
    // one transaction, and only when one is due: a start with nothing to
    // migrate never waits for another program's write lock. Throws
    // PindoryStoreError, PlatformFileError or SQLite::Exception.
    static std::unique_ptr<PindoryDatabase> open(const QString& path);
    // A configured and migrated private database without a file.
    static std::unique_ptr<PindoryDatabase> openInMemory();

    // Refuses a data folder or database file at path that belongs to another
    // user, and a database path or -wal or -shm file that is a symbolic link
    // or not a regular file (a folder, a named pipe, a socket, a device);
    // opens, changes and creates nothing (a missing folder or file passes).
    // Throws PindoryStoreError or PlatformFileError.
    static void checkLocation(const QString& path);

    // Whether the database file at path already holds note rows (sealed
    // bodies), read without creating or changing anything; false when there is
    // no file. Throws like open for a file that is not a Pindory database or
    // that open would refuse.
    static bool holdsSealedBodies(const QString& path);

    SQLite::Database& connection() { return m_connection; }

    PindoryDatabase(const PindoryDatabase&) = delete;
    PindoryDatabase& operator=(const PindoryDatabase&) = delete;

private:
    explicit PindoryDatabase(const std::string& location);
    static void checkLocation(const QString& folder, const QString& path);
    // Refuses a database (or its -wal or -shm file, or its folder) that cannot
    // be written, before anything opens it.
    static void checkWritable(const QString& folder, const QString& path);
    // Hands read a read-only connection to the file (with its pending -wal
    // file) that writes none of its three files and leaves no file behind.
    template <typename Read> static void inspect(const QString& path, Read&& read);
    // Fails for a file that is not a Pindory database or that records a
    // migration this build does not know; reads only. True when the file has
    // no schema yet.
    static bool checkContents(SQLite::Database& connection, const std::string& name);
    void checkWritable(const std::string& name);
    void configure(bool inMemory, const std::string& name);
    // Whether a migration of this build is not recorded yet; reads only.
    bool migrationDue();
    void migrate(const std::string& name);

    SQLite::Database m_connection;
};

} // namespace pindory
