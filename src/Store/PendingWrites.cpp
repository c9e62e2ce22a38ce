#include "PendingWrites.h"

#include "CryptoBox.h"
#include "NoteRecord.h"
#include "Utf8Text.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <algorithm>
#include <vector>

namespace pindory {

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
    if (!m_changes.isEmpty()) {
        Change& last = m_changes.last();
        const bool sameRow
            = change.kind == Change::Kind::save && last.kind == Change::Kind::save && last.id == change.id;
        const bool sameKey
            = change.kind == Change::Kind::setting && last.kind == Change::Kind::setting && last.key == change.key;
        if (sameRow || sameKey) {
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
    for (auto change = m_changes.crbegin(); change != m_changes.crend(); ++change) {
        if (change->kind == Change::Kind::setting && change->key == key) {
            return change->value;
        }
    }
    return std::nullopt;
}

void PendingWrites::writeTo(SQLite::Database& db, const CryptoBox& crypto) const
{
    // Sealed before the lock is taken, so that it is held briefly.
    std::vector<std::optional<NoteRecord>> records;
    records.reserve(static_cast<size_t>(m_changes.size()));
    for (const Change& change : m_changes) {
        records.push_back(change.kind == Change::Kind::save ? std::optional(NoteRecord::fromNote(change.note, crypto))
                                                            : std::nullopt);
    }
    SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
    for (qsizetype i = 0; i < m_changes.size(); ++i) {
        const Change& change = m_changes.at(i);
        switch (change.kind) {
        case Change::Kind::save:
            records.at(static_cast<size_t>(i))->save(db);
            break;
        case Change::Kind::remove:
            NoteRecord::deleteRow(db, NoteRecord::idText(change.id));
            break;
        case Change::Kind::setting: {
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
    transaction.commit();
}

} // namespace pindory
