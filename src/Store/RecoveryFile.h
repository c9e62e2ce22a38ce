#pragma once

#include "PendingWrites.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace SQLite {
class Database;
} // namespace SQLite

namespace pindory {

class CryptoBox;

// The file that keeps, between runs, the changes the database could not take
// at quit: pindory-recovery.json beside the database, JSON, bodies sealed as in
// the database. Invariants:
// - It is read only as a regular file of this user, of mode 0600, at that very
//   path (a symbolic link is not followed), no larger than largestSize.
// - What the start cannot use (unreadable, of another user or mode, not a
//   regular file, truncated, of a newer format, sealed under another key,
//   holding a change that is refused or skipped) is never replaced nor
//   removed: it is moved aside under a name of its own, setAside().
// - It is written whole under a temporary name and then renamed into place,
//   owner-only; a reader never sees half of it.
// - A replayed change never replaces a row changed after the change was made,
//   never makes a note whose row is gone unless the change created the note,
//   and never brings back a deleted row (dropOutdated()).
class RecoveryFile {
public:
    // Larger than any set of changes the program could have kept.
    static constexpr std::int64_t largestSize = 64 * 1024 * 1024;
    // The version of the format written; a larger one is of a newer program.
    static constexpr int format = 1;

    // The recovery file beside a database file.
    static QString pathBeside(const QString& databasePath);

    explicit RecoveryFile(QString path);
    const QString& path() const { return m_path; }

    struct Contents {
        // Something is at the path.
        bool present = false;
        // Why the file cannot be used at all; empty when it can.
        QString problem;
        // The changes that could be read, in order.
        QList<PendingWrites::Change> changes;
        // One line for each change refused (its place and what is wrong,
        // never a value).
        QStringList refused;
    };
    // Reads the file; never throws. Bodies are opened with crypto: one that
    // does not open makes the file unusable (sealed under another key).
    Contents read(const CryptoBox& crypto) const;

    // Whether anything (of whatever kind) is at the path.
    bool isPresent() const;
    // Moves whatever is at the path to pindory-recovery-<time>.json beside it
    // (time in UTC; a number follows when that name is taken), never over
    // anything. Returns the new path. Throws PlatformFileError.
    QString setAside(double now) const;
    // The first name that setAside() would take now (nothing is at it).
    QString freeAsideName(double now) const;
    // Writes the changes to a new owner-only file and renames it to the path.
    // Throws std::exception (a body that cannot be sealed, a file error).
    void write(const QList<PendingWrites::Change>& changes, const CryptoBox& crypto) const;
    // Removes the file, if any.
    void remove() const;

    // Drops from changes, in order, each that the database is newer than: a
    // save or delete of a note whose row was changed after it, a save of a
    // note without a row that did not create it, a save of a deleted
    // (tombstoned) note. Returns one line per dropped change (the note's id and
    // why). Throws SQLite::Exception when the rows cannot be read.
    static QStringList dropOutdated(QList<PendingWrites::Change>& changes, SQLite::Database& db);

private:
    // The number-th name for a file set aside at now.
    QString asideName(double now, int number) const;

    QString m_path;
};

} // namespace pindory
