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

    // An open, configured and migrated database. inMemory gives a private
    // database without a file; otherwise the file of filePath() is opened, its
    // directory (owner-only) and the file itself (owner-only) being created
    // when missing. Throws PlatformFileError or SQLite::Exception.
    static std::unique_ptr<PindoryDatabase> open(bool inMemory);

    SQLite::Database& connection() { return m_connection; }

    PindoryDatabase(const PindoryDatabase&) = delete;
    PindoryDatabase& operator=(const PindoryDatabase&) = delete;

private:
    static std::unique_ptr<PindoryDatabase> openFile(const QString& path);
    explicit PindoryDatabase(const std::string& location);
    void configure();
    void migrate();

    SQLite::Database m_connection;
};

} // namespace pindory
