#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>

#include <ostream>

void PrintTo(const QString& text, std::ostream* os);

namespace pindory {
struct Note;
// Readable failure messages for notes (the body is shown as its length only).
void PrintTo(const Note& note, std::ostream* os);
} // namespace pindory

namespace pindory {
class CryptoBox;
}

namespace pindory::test {

// True when the two boxes hold the same key: what one seals the other opens.
// (Keys themselves are never compared or printed.)
bool sameKey(const CryptoBox& a, const CryptoBox& b);

// A fresh temporary data folder for as long as it lives; file stores open
// their database in it (databasePath()).
class TemporaryDataHome {
public:
    TemporaryDataHome() = default;
    TemporaryDataHome(const TemporaryDataHome&) = delete;
    TemporaryDataHome& operator=(const TemporaryDataHome&) = delete;

    QString path() const { return m_dir.path(); }
    // The database file under this data home, where the application keeps it
    // under the user's.
    QString databasePath() const;

private:
    QTemporaryDir m_dir;
};

// Everything a database holds: its schema entries and every row of every
// table, one line each, in a stable order. Two equal dumps mean that nothing
// observable changed.
QStringList dump(SQLite::Database& db);

// The values of one query as text lines ("a|b|c"), NULL written as "NULL".
QStringList rows(SQLite::Database& db, const QString& sql);

} // namespace pindory::test
