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

    // <application data directory>/Pindory/pindory.sqlite. Creates the
    // application data directory when missing, but neither "Pindory" nor the
    // file. Throws PlatformFileError.
    static QString filePath();

    // How long a statement waits for another connection's lock (a backup tool,
    // the sqlite3 shell) before it fails with "database is locked".
    static constexpr int busyTimeoutMs = 5000;

    // An open, configured and migrated database. inMemory gives a private
    // database without a file; otherwise the file of filePath() is opened, its
    // directory (owner-only) and the file itself (owner-only) being created
    // when missing. An existing file is checked before anything in it changes:
    // another program's file, one from a newer version and one that cannot be
    // written fail the opening and are left byte for byte as they were; the
    // migrations then run in one transaction. Throws PindoryStoreError,
    // PlatformFileError or SQLite::Exception.
    static std::unique_ptr<PindoryDatabase> open(bool inMemory);

    // Whether the database file already holds note rows (sealed bodies), read
    // without creating or changing anything; false when there is no file.
    // Throws like open for a file that is not a Pindory database.
    static bool holdsSealedBodies();

    SQLite::Database& connection() { return m_connection; }

    PindoryDatabase(const PindoryDatabase&) = delete;
    PindoryDatabase& operator=(const PindoryDatabase&) = delete;

private:
    static std::unique_ptr<PindoryDatabase> openFile(const QString& path);
    explicit PindoryDatabase(const std::string& location);
    // Fails for a file that is not a Pindory database or that records a
    // migration this build does not know; reads only. True when the file has
    // no schema yet.
    static bool checkContents(SQLite::Database& connection, const std::string& name);
    void checkWritable(const std::string& name);
    void configure(bool inMemory, const std::string& name);
    void migrate(const std::string& name);

    SQLite::Database m_connection;
};

} // namespace pindory
