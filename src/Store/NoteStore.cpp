#include "NoteStore.h"

#include "BundleInfo.h"
#include "CryptoBox.h"
#include "NoteRecord.h"
#include "PindoryDatabase.h"
#include "PindoryStoreError.h"
#include "SystemLog.h"
#include "Utf8Text.h"

#include <QFile>

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <algorithm>
#include <vector>

namespace pindory {

NoteStore::NoteStore(bool inMemory, SecretStore& secrets, Clock& clock)
    : m_clock(clock)
{
    // The key comes first: without it the database is not touched. Only a
    // database without sealed bodies (a new user) gets a new key; for one that
    // holds notes a missing key is an error, and nothing is made or changed.
    m_crypto = std::make_unique<CryptoBox>(secrets, BundleInfo::current().identifier, [inMemory] {
        if (!inMemory && PindoryDatabase::holdsSealedBodies()) {
            throw PindoryStoreError(
                PindoryStoreError::Case::missingBodyKey, QFile::encodeName(PindoryDatabase::filePath()).toStdString());
        }
    });
    m_database = PindoryDatabase::open(inMemory);
    assignNotes(loadNotes(*m_database, *m_crypto));
}

NoteStore::~NoteStore() = default;

QList<Note> NoteStore::activeNotes() const
{
    if (!m_activeNotes) {
        // Sorted as places in the list, so that each note is copied once.
        std::vector<const Note*> active;
        active.reserve(static_cast<std::size_t>(m_notes.size()));
        for (const Note& note : m_notes) {
            if (note.state == NoteState::active) {
                active.push_back(&note);
            }
        }
        std::stable_sort(
            active.begin(), active.end(), [](const Note* a, const Note* b) { return a->sortOrder < b->sortOrder; });
        QList<Note> sorted;
        sorted.reserve(static_cast<qsizetype>(active.size()));
        for (const Note* note : active) {
            sorted.append(*note);
        }
        m_activeNotes = std::move(sorted);
    }
    return *m_activeNotes;
}

std::optional<Note> NoteStore::note(const QUuid& id) const
{
    const auto found = std::find_if(m_notes.begin(), m_notes.end(), [&](const Note& n) { return n.id == id; });
    if (found == m_notes.end()) {
        return std::nullopt;
    }
    return *found;
}

Note NoteStore::createNote(NoteColor color, const Rect& frame, const QString& displayID)
{
    const double now = m_clock.now();
    std::optional<double> smallest;
    for (const Note& existing : m_notes) {
        if (existing.state == NoteState::active) {
            smallest = std::min(smallest.value_or(existing.sortOrder), existing.sortOrder);
        }
    }

    Note note;
    note.id = QUuid::createUuid();
    note.color = color;
    note.state = NoteState::active;
    note.pinned = false;
    note.sortOrder = smallest ? *smallest - 1.0 : 1.0;
    note.frame = frame;
    note.displayID = displayID;
    note.createdAt = now;
    note.updatedAt = now;
    if (persist({ note }, "createNote")) {
        m_notes.append(note);
        listChanged();
    }
    return note;
}

void NoteStore::updateTitle(const QUuid& id, const QString& title)
{
    update(id, "updateTitle", [&](Note& n) { n.title = title; });
}

void NoteStore::updateBody(const QUuid& id, const QString& body)
{
    update(id, "updateBody", [&](Note& n) { n.body = body; });
}

void NoteStore::updateColor(const QUuid& id, NoteColor color)
{
    update(id, "updateColor", [&](Note& n) { n.color = color; });
}

void NoteStore::updateTags(const QUuid& id, const QStringList& tags)
{
    update(id, "updateTags", [&](Note& n) { n.tags = tags; });
}

void NoteStore::updateFrame(const QUuid& id, const Rect& frame, const QString& displayID)
{
    update(id, "updateFrame", [&](Note& n) {
        n.frame = frame;
        n.displayID = displayID;
    });
}

void NoteStore::setPinned(const QUuid& id, bool pinned)
{
    update(id, "setPinned", [&](Note& n) { n.pinned = pinned; });
}

void NoteStore::archive(const QUuid& id)
{
    update(id, "archive", [](Note& n) { n.state = NoteState::archived; });
}

void NoteStore::restore(const QUuid& id)
{
    update(id, "restore", [](Note& n) { n.state = NoteState::active; });
}

void NoteStore::deleteNote(const QUuid& id)
{
    try {
        SQLite::Transaction transaction(m_database->connection());
        NoteRecord::deleteRow(m_database->connection(), NoteRecord::idText(id));
        transaction.commit();
    } catch (const std::exception& error) {
        logWriteFailure("deleteNote", error);
        return;
    }
    m_notes.removeIf([&](const Note& n) { return n.id == id; });
    listChanged();
}

void NoteStore::reinsert(const Note& note)
{
    Note copy = note;
    copy.updatedAt = m_clock.now();
    if (persist({ copy }, "reinsert")) {
        replace(copy);
    }
}

std::optional<QString> NoteStore::setting(const QString& key) const
{
    try {
        SQLite::Statement query(m_database->connection(), "SELECT value FROM settings WHERE key = ?");
        Utf8Text::bind(query, 1, key);
        if (query.executeStep()) {
            return Utf8Text::read(query.getColumn(0));
        }
    } catch (const std::exception&) {
        // A failed read is no value.
    }
    return std::nullopt;
}

void NoteStore::setSetting(const QString& key, const QString& value)
{
    try {
        SQLite::Transaction transaction(m_database->connection());
        SQLite::Statement upsert(m_database->connection(),
            "INSERT INTO settings (key, value) VALUES (?, ?)\n"
            "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
        Utf8Text::bind(upsert, 1, key);
        Utf8Text::bind(upsert, 2, value);
        upsert.exec();
        transaction.commit();
    } catch (const std::exception& error) {
        logWriteFailure("setSetting", error);
    }
}

void NoteStore::update(const QUuid& id, const char* operation, const std::function<void(Note&)>& change)
{
    std::optional<Note> copy = note(id);
    if (!copy) {
        return;
    }
    change(*copy);
    copy->updatedAt = m_clock.now();
    if (persist({ *copy }, operation)) {
        replace(*copy);
    }
}

bool NoteStore::persist(const QList<Note>& notes, const char* operation)
{
    try {
        std::vector<NoteRecord> records;
        records.reserve(notes.size());
        for (const Note& n : notes) {
            records.push_back(NoteRecord::fromNote(n, *m_crypto));
        }
        SQLite::Transaction transaction(m_database->connection());
        for (const NoteRecord& record : records) {
            record.save(m_database->connection());
        }
        transaction.commit();
        return true;
    } catch (const std::exception& error) {
        logWriteFailure(operation, error);
        return false;
    }
}

void NoteStore::replace(const Note& note)
{
    const auto found = std::find_if(m_notes.begin(), m_notes.end(), [&](const Note& n) { return n.id == note.id; });
    if (found != m_notes.end()) {
        *found = note;
    } else {
        m_notes.append(note);
    }
    listChanged();
}

void NoteStore::assignNotes(QList<Note> notes)
{
    if (notes == m_notes) {
        return;
    }
    m_notes = std::move(notes);
    listChanged();
}

void NoteStore::listChanged()
{
    m_activeNotes.reset();
    Q_EMIT notesChanged();
}

QList<Note> NoteStore::loadNotes(PindoryDatabase& database, const CryptoBox& crypto)
{
    SQLite::Database& db = database.connection();
    SQLite::Transaction read(db);
    QList<Note> notes;
    // Room for every row up front: growing a list of thousands of notes step by
    // step costs more than this count.
    notes.reserve(db.execAndGet("SELECT count(*) FROM notes").getInt());
    NoteRecord::fetchLive(db, [&](const NoteRecord& record) { notes.append(record.asNote(crypto)); });
    read.commit();
    return notes;
}

void NoteStore::logWriteFailure(const char* operation, const std::exception& error)
{
    // The library's message names the failure (a table, a constraint, an I/O
    // error), never the values that were being written.
    SystemLog::write(QStringLiteral("Pindory: NoteStore %1 was not saved: %2")
                         .arg(QLatin1String(operation), QString::fromUtf8(error.what())));
}

} // namespace pindory
