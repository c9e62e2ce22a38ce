#pragma once

#include "Note.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace SQLite {
class Database;
} // namespace SQLite

namespace pindory {

class CryptoBox;

// Changes that the store has taken but not written to the database yet
// (they were made in this turn of the event loop, another program holds its
// lock, or the write failed), in the order they were made. They are written
// all together, in that order, in one transaction, so none is reordered; a
// change that the database refuses for good is left out alone, and only a
// wait (a lock, a full disk, an I/O error) holds the others. At quit the ones that still
// cannot be written are kept in a RecoveryFile beside the database, which the
// next start writes first.
class PendingWrites {
public:
    struct Change {
        enum class Kind {
            save,
            remove,
            setting,
        };
        Kind kind = Kind::save;
        // save: the whole note as its row is to hold it.
        Note note;
        // save: the note had no row when the change was made (created, or
        // put back after a delete).
        bool creates = false;
        // save and remove.
        QUuid id;
        // save and remove: when the change was made (a save's is its note's
        // update time).
        double madeAt = 0;
        // setting.
        QString key;
        QString value;

        static Change save(const Note& note, bool creates = false);
        static Change remove(const QUuid& id, double madeAt);
        static Change setting(const QString& key, const QString& value);
    };

    bool isEmpty() const { return m_changes.isEmpty(); }
    qsizetype size() const { return m_changes.size(); }
    const QList<Change>& changes() const { return m_changes; }
    // Appends the change. A save of the note (or a value of the key) that was
    // the last change before it is replaced: it would be overwritten at once
    // (a save that creates the note still creates it).
    void add(Change change);
    void clear() { m_changes.clear(); }
    // Whether a change of that note waits.
    bool concerns(const QUuid& id) const;
    // The newest waiting value of a preference key.
    std::optional<QString> setting(const QString& key) const;

    // A change that the database refused for good, and its message.
    struct Refusal {
        Change change;
        QString reason;
    };
    // Writes every change, in order, in one write transaction, each under a
    // savepoint of its own: a change that the database refuses for good is
    // undone alone and returned, and the others are written. Any other failure
    // throws SQLite::Exception or CipherError, and then nothing was written.
    QList<Refusal> writeTo(SQLite::Database& db, const CryptoBox& crypto) const;
    // Whether a SQLite result code (primary or extended) says that the
    // database will never take the change that got it (it breaks a
    // constraint, or a value has the wrong type or size), whatever waits;
    // false for a wait (a lock, a full disk, an I/O error, the database
    // itself failing), after which the same change may be written.
    static bool refusesForGood(int resultCode);

private:
    QList<Change> m_changes;
};

} // namespace pindory
