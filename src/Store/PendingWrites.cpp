/*
 * Keeps the queue of note saves, note deletes and preference values that still have to reach the
 * database, and writes it in one go. add() folds a change into the one just before it when both
 * set the same row or key. concerns() and setting() answer from the queue alone. writeTo() seals
 * every save first, then replays the queue in order inside one immediate transaction, each change
 * under its own savepoint, using refusesForGood() to decide whether a failure drops one change or
 * aborts the whole write.
 */
#include "PendingWrites.h"

#include "CryptoBox.h"
#include "NoteRecord.h"
#include "Utf8Text.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <sqlite3.h>

#include <algorithm>
#include <vector>

namespace pindory {

namespace {

// Writes one change; record is the sealed row of a save.
void writeChange(SQLite::Database& db, const PendingWrites::Change& change, const std::optional<NoteRecord>& record)
{
    // Only a save reads record; writeTo() seals one for each save at the same position in the
    // queue.
    switch (change.kind) {
    case PendingWrites::Change::Kind::save:
        record->save(db);
        break;
    case PendingWrites::Change::Kind::remove:
        NoteRecord::deleteRow(db, NoteRecord::idText(change.id));
        break;
    case PendingWrites::Change::Kind::setting: {
        // Inserts the key, or overwrites its value when the key already has a row, so writing the
        // same setting twice leaves one row.
        SQLite::Statement upsert(db,
            "INSERT INTO settings (key, value) VALUES (?, ?)\n"
            "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
        Utf8Text::bind(upsert, 1, change.key);
        Utf8Text::bind(upsert, 2, change.value);
        upsert.exec();
        break;
    }
    }
}

} // namespace

PendingWrites::Change PendingWrites::Change::save(const Note& note, bool creates)
{
    Change change;
    change.kind = Kind::save;
    change.note = note;
    change.creates = creates;
    change.id = note.id;
    change.madeAt = note.updatedAt;
    return change;
}

PendingWrites::Change PendingWrites::Change::remove(const QUuid& id, double madeAt)
{
    Change change;
    change.kind = Kind::remove;
    change.id = id;
    change.madeAt = madeAt;
    return change;
}

PendingWrites::Change PendingWrites::Change::setting(const QString& key, const QString& value)
{
    Change change;
    change.kind = Kind::setting;
    change.key = key;
    change.value = value;
    return change;
}

void PendingWrites::add(Change change)
{
    // Only the last change is compared, so nothing moves past another change: save A then save A
    // becomes one save, but save A, a setting, save A stays three changes.
    if (!m_changes.isEmpty()) {
        Change& last = m_changes.last();
        const bool sameRow
            = change.kind == Change::Kind::save && last.kind == Change::Kind::save && last.id == change.id;
        const bool sameKey
            = change.kind == Change::Kind::setting && last.kind == Change::Kind::setting && last.key == change.key;
        if (sameRow || sameKey) {
            // A creating save followed by a plain save of the same note stays creating, because
            // the row still does not exist when the merged change is written.
            change.creates = change.creates || last.creates;
            last = std::move(change);
            return;
        }
    }
    m_changes.append(std::move(change));
}

bool PendingWrites::concerns(const QUuid& id) const
{
    return std::any_of(m_changes.cbegin(), m_changes.cend(),
        [&](const Change& change) { return change.kind != Change::Kind::setting && change.id == id; });
}

std::optional<QString> PendingWrites::setting(const QString& key) const
{
    // Searched from the end so that the newest value wins when the key was set more than once with
    // other changes in between.
    for (auto change = m_changes.crbegin(); change != m_changes.crend(); ++change) {
        if (change->kind == Change::Kind::setting && change->key == key) {
            return change->value;
        }
    }
    return std::nullopt;
}

bool PendingWrites::refusesForGood(int resultCode)
{
    // The low byte of an extended result code is its primary code, so SQLITE_CONSTRAINT_UNIQUE,
    // for example, is handled as SQLITE_CONSTRAINT.
    switch (resultCode & 0xff) {
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
    case SQLITE_TOOBIG:
        return true;
    default:
        // A lock, a full disk, an I/O error, a database that is not what it
        // was: none is the change's own, and every change would meet it.
        return false;
    }
}

QList<PendingWrites::Refusal> PendingWrites::writeTo(SQLite::Database& db, const CryptoBox& crypto) const
{
    // Sealed before the lock is taken, so that it is held briefly.
    std::vector<std::optional<NoteRecord>> records;
    records.reserve(static_cast<size_t>(m_changes.size()));
    for (const Change& change : m_changes) {
        records.push_back(change.kind == Change::Kind::save ? std::optional(NoteRecord::fromNote(change.note, crypto))
                                                            : std::nullopt);
    }
    // Holds, by position, the message of each change left out; an empty entry means the change is
    // still to be written.
    std::vector<std::optional<QString>> refused(static_cast<size_t>(m_changes.size()));
    // A refusal that ends the whole transaction (a trigger's RAISE(ROLLBACK))
    // starts it again without that change; each pass refuses one more change
    // or commits.
    for (bool again = true; again;) {
        again = false;
        SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
        for (qsizetype i = 0; i < m_changes.size() && !again; ++i) {
            const auto at = static_cast<size_t>(i);
            if (refused.at(at)) {
                continue;
            }
            db.exec("SAVEPOINT change");
            try {
                writeChange(db, m_changes.at(i), records.at(at));
            } catch (const SQLite::Exception& error) {
                // A wait rethrows, and the uncommitted Transaction is rolled back as it unwinds,
                // so none of the queue is written.
                if (!refusesForGood(error.getErrorCode())) {
                    throw;
                }
                refused.at(at) = QString::fromUtf8(error.what());
                // Autocommit back on means SQLite ended the transaction itself and undid the
                // earlier changes too, so the pass restarts and skips this one. With three changes
                // where the second meets RAISE(ROLLBACK), pass one marks it refused, and pass two
                // writes the first and third and commits.
                if (sqlite3_get_autocommit(db.getHandle()) != 0) {
                    again = true;
                    continue;
                }
                // Otherwise only this change is undone, and the transaction goes on with the next
                // one.
                db.exec("ROLLBACK TO change");
            }
            db.exec("RELEASE change");
        }
        if (!again) {
            transaction.commit();
        }
    }
    QList<Refusal> refusals;
    for (qsizetype i = 0; i < m_changes.size(); ++i) {
        if (const std::optional<QString>& reason = refused.at(static_cast<size_t>(i))) {
            refusals.append(Refusal { m_changes.at(i), *reason });
        }
    }
    return refusals;
}

} // namespace pindory
