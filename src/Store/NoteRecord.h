#pragma once

#include "Note.h"
#include "NoteRowReader.h"

#include <QByteArray>
#include <QString>

#include <SQLiteCpp/Statement.h>

#include <cstdint>
#include <optional>
#include <string>

namespace SQLite {
class Database;
} // namespace SQLite

namespace pindory {

class CryptoBox;

// A note as a row of the table notes, its body sealed by a CryptoBox. Fields
// follow the columns in order.
struct NoteRecord {
    QString id;
    QString title;
    QByteArray bodyCiphertext;
    QByteArray bodyNonce;
    QString color;
    std::optional<QString> font;
    std::optional<double> fontSize;
    QString tagsJson;
    QString state;
    bool pinned = false;
    double sortOrder = 0;
    double posX = 0;
    double posY = 0;
    double width = 0;
    double height = 0;
    QString displayId;
    std::int64_t createdAt = 0;
    std::int64_t updatedAt = 0;
    std::optional<std::int64_t> tombstoneAt;

    // The row of a note; its body is sealed afresh. Throws CipherError.
    static NoteRecord fromNote(const Note& note, const CryptoBox& crypto);
    // The note of a row. Throws PindoryStoreError for an id, colour or state
    // that does not parse, CryptoBoxError or CipherError for a body that does
    // not open. Tags that do not decode read as no tags; bytes of the body that
    // are not UTF-8 read as U+FFFD.
    Note asNote(const CryptoBox& crypto) const;

    // Rewrites every column of the row with this id, or inserts the row. Ids
    // are UUIDs and match whatever their case: a row stored with the id in
    // another case is the row rewritten, and keeps its stored id text.
    void save(SQLite::Database& db) const;
    // Removes the rows of that id (whatever the case it is stored in), if any.
    static void deleteRow(SQLite::Database& db, const QString& id);
    // Hands every row whose tombstone_at is NULL to visit(const NoteRecord&),
    // one at a time, in the order the database gives them; an exception from
    // visit ends the read.
    template <typename Visit> static void fetchLive(SQLite::Database& db, Visit&& visit)
    {
        SQLite::Statement query(db, liveRowsQuery());
        while (query.executeStep()) {
            visit(fromRow(query));
        }
    }

    // Hands the note of every row whose tombstone_at is NULL to visit(Note&&),
    // read as asNote() reads its record; an exception ends the read.
    template <typename Visit> static void fetchLiveNotes(SQLite::Database& db, const CryptoBox& crypto, Visit&& visit)
    {
        SQLite::Statement query(db, liveRowsQuery());
        NoteRowReader reader(crypto);
        while (query.executeStep()) {
            visit(reader.note(query));
        }
    }

    // The note of the live row of that id (whatever the case it is stored
    // in; the one changed last of a forked pair), or none. Throws as asNote().
    static std::optional<Note> fetchLiveNote(SQLite::Database& db, const CryptoBox& crypto, const QString& id);

    // Points in time as stored: whole milliseconds since 1970, halves away from
    // zero. NaN is stored as 0, and times beyond the 64-bit range (infinities
    // included) as its nearest end.
    static std::int64_t milliseconds(double secondsSince1970);
    static double seconds(std::int64_t millisecondsSince1970);
    // The canonical text of a note id: 36 upper-case characters with hyphens.
    static QString idText(const QUuid& id);
    // The id that text names: only the 36-character form with hyphens (hex
    // digits in either case) is one.
    static std::optional<QUuid> idFromText(const QString& text);

    bool operator==(const NoteRecord&) const = default;

private:
    // SELECT of every column of the rows that are not tombstones.
    static std::string liveRowsQuery();
    static NoteRecord fromRow(SQLite::Statement& row);
    // Binds the fields to ?1, ?2, ... in column order (NoteColumns).
    void bindColumns(SQLite::Statement& statement) const;
};

} // namespace pindory
