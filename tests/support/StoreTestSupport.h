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

// Points XDG_DATA_HOME at a fresh temporary folder for as long as it lives, so
// that file stores open there; restores the old value afterwards.
class TemporaryDataHome {
public:
    TemporaryDataHome();
    ~TemporaryDataHome();
    TemporaryDataHome(const TemporaryDataHome&) = delete;
    TemporaryDataHome& operator=(const TemporaryDataHome&) = delete;

    QString path() const { return m_dir.path(); }
    // Where the store keeps its database under this data home.
    QString databasePath() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious;
};

// Everything a database holds: its schema entries and every row of every
// table, one line each, in a stable order. Two equal dumps mean that nothing
// observable changed.
QStringList dump(SQLite::Database& db);

// The values of one query as text lines ("a|b|c"), NULL written as "NULL".
QStringList rows(SQLite::Database& db, const QString& sql);

} // namespace pindory::test
