#include "NoteRecord.h"

#include "CryptoBox.h"
#include "PindoryStoreError.h"
#include "TagsJSON.h"
#include "Utf8Text.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace pindory {

namespace {

// Column order of every statement below, the order of the table.
constexpr const char* columnList = "id, title, body_ciphertext, body_nonce, color, font, font_size, tags_json, state, "
                                   "pinned, sort_order, pos_x, pos_y, width, height, display_id, created_at, "
                                   "updated_at, tombstone_at";

QString textColumn(SQLite::Statement& row, int index)
{
    return Utf8Text::read(row.getColumn(index));
}

QByteArray blobColumn(SQLite::Statement& row, int index)
{
    const SQLite::Column column = row.getColumn(index);
    const auto* blob = static_cast<const char*>(column.getBlob());
    return QByteArray(blob, column.getBytes());
}

void bindBlob(SQLite::Statement& statement, int index, const QByteArray& bytes)
{
    statement.bind(index, bytes.constData(), static_cast<int>(bytes.size()));
}

// Rows whose id SQLite's NOCASE takes for the same as ?1, found through the
// key's index instead of by reading every row. NOCASE folds ASCII letters
// only, and in the key's byte order an upper-case letter sorts before its
// lower-case one, so every such id lies in one of two ranges: the text up to
// its first letter, that letter in upper or in lower case, then the rest
// anywhere from all upper case to all lower case. bindSameUuidRanges() binds
// the ranges' ends to ?first...?first+3.
std::string sameUuidCondition(int first)
{
    const auto parameter = [first](int offset) { return "?" + std::to_string(first + offset); };
    return "(id BETWEEN " + parameter(0) + " AND " + parameter(1) + " OR id BETWEEN " + parameter(2) + " AND "
        + parameter(3) + ") AND id = ?1 COLLATE NOCASE";
}

void bindSameUuidRanges(SQLite::Statement& statement, int first, const QString& id)
{
    const QByteArray utf8 = id.toUtf8();
    std::string upper(utf8.constData(), static_cast<size_t>(utf8.size()));
    std::string lower = upper;
    for (size_t i = 0; i < upper.size(); ++i) {
        const char c = upper[i];
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            upper[i] = static_cast<char>(c & ~0x20);
            lower[i] = static_cast<char>(c | 0x20);
        }
    }
    const size_t letter = std::distance(
        upper.begin(), std::find_if(upper.begin(), upper.end(), [](char c) { return c >= 'A' && c <= 'Z'; }));
    // The first letter in upper case, then in lower case.
    std::string upperFirst = lower;
    std::copy(upper.begin(), upper.begin() + static_cast<std::ptrdiff_t>(std::min(letter + 1, upper.size())),
        upperFirst.begin());
    std::string lowerFirst = upper;
    if (letter < upper.size()) {
        lowerFirst[letter] = lower[letter];
    }
    statement.bind(first, upper);
    statement.bind(first + 1, upperFirst);
    statement.bind(first + 2, lowerFirst);
    statement.bind(first + 3, lower);
}

bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

} // namespace

// Braces, other lengths or stray characters are not an id.
std::optional<QUuid> NoteRecord::idFromText(const QString& text)
{
    if (text.size() != 36) {
        return std::nullopt;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool hyphenPlace = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphenPlace ? text[i] != QLatin1Char('-') : !isHexDigit(text[i])) {
            return std::nullopt;
        }
    }
    return QUuid::fromString(text);
}

std::int64_t NoteRecord::milliseconds(double secondsSince1970)
{
    const double value = std::round(secondsSince1970 * 1000.0);
    if (std::isnan(value)) {
        return 0;
    }
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    if (value >= limit) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (value < -limit) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(value);
}

double NoteRecord::seconds(std::int64_t millisecondsSince1970)
{
    return static_cast<double>(millisecondsSince1970) / 1000.0;
}

QString NoteRecord::idText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

NoteRecord NoteRecord::fromNote(const Note& note, const CryptoBox& crypto)
{
    CryptoBox::Sealed sealed = crypto.encrypt(note.body.toUtf8());
    NoteRecord record;
    record.bodyCiphertext = std::move(sealed.ciphertext);
    record.bodyNonce = std::move(sealed.nonce);
    record.id = idText(note.id);
    record.title = note.title;
    record.font = note.font;
    record.fontSize = note.fontSize;
    record.pinned = note.pinned;
    record.sortOrder = note.sortOrder;
    record.displayId = note.displayID;
    record.color = NoteColors::rawValue(note.color);
    record.state = NoteStates::rawValue(note.state);
    record.tagsJson = TagsJSON::encode(note.tags);
    record.posX = note.frame.x;
    record.posY = note.frame.y;
    record.width = note.frame.width;
    record.height = note.frame.height;
    record.createdAt = milliseconds(note.createdAt);
    record.updatedAt = milliseconds(note.updatedAt);
    return record;
}

Note NoteRecord::asNote(const CryptoBox& crypto) const
{
    const std::optional<QUuid> parsedId = idFromText(id);
    if (!parsedId) {
        throw PindoryStoreError(PindoryStoreError::Case::invalidNoteRecord);
    }
    const std::optional<NoteColor> parsedColor = NoteColors::fromRawValue(color);
    if (!parsedColor) {
        throw PindoryStoreError(PindoryStoreError::Case::invalidNoteRecord);
    }
    const std::optional<NoteState> parsedState = NoteStates::fromRawValue(state);
    if (!parsedState) {
        throw PindoryStoreError(PindoryStoreError::Case::invalidNoteRecord);
    }
    const QByteArray plaintext = crypto.decrypt(bodyCiphertext, bodyNonce);

    Note note;
    note.id = *parsedId;
    note.title = title;
    note.body = Utf8Text::decode(plaintext);
    note.color = *parsedColor;
    note.font = font;
    note.fontSize = fontSize;
    note.tags = TagsJSON::decode(tagsJson);
    note.state = *parsedState;
    note.pinned = pinned;
    note.sortOrder = sortOrder;
    note.frame = Rect { posX, posY, width, height };
    note.displayID = displayId;
    note.createdAt = seconds(createdAt);
    note.updatedAt = seconds(updatedAt);
    return note;
}

void NoteRecord::bindColumns(SQLite::Statement& statement) const
{
    Utf8Text::bind(statement, 1, id);
    Utf8Text::bind(statement, 2, title);
    bindBlob(statement, 3, bodyCiphertext);
    bindBlob(statement, 4, bodyNonce);
    Utf8Text::bind(statement, 5, color);
    if (font) {
        Utf8Text::bind(statement, 6, *font);
    } else {
        statement.bind(6);
    }
    if (fontSize) {
        statement.bind(7, *fontSize);
    } else {
        statement.bind(7);
    }
    Utf8Text::bind(statement, 8, tagsJson);
    Utf8Text::bind(statement, 9, state);
    statement.bind(10, pinned ? 1 : 0);
    statement.bind(11, sortOrder);
    statement.bind(12, posX);
    statement.bind(13, posY);
    statement.bind(14, width);
    statement.bind(15, height);
    Utf8Text::bind(statement, 16, displayId);
    statement.bind(17, static_cast<int64_t>(createdAt));
    statement.bind(18, static_cast<int64_t>(updatedAt));
    if (tombstoneAt) {
        statement.bind(19, static_cast<int64_t>(*tombstoneAt));
    } else {
        statement.bind(19);
    }
}

void NoteRecord::save(SQLite::Database& db) const
{
    // Every column but the id; ?1 names the row.
    static const std::string assignments
        = "title = ?2, body_ciphertext = ?3, body_nonce = ?4, color = ?5, font = ?6, font_size = ?7, "
          "tags_json = ?8, state = ?9, pinned = ?10, sort_order = ?11, pos_x = ?12, pos_y = ?13, width = ?14, "
          "height = ?15, display_id = ?16, created_at = ?17, updated_at = ?18, tombstone_at = ?19";
    // The row written with this very id text (found through the key's index);
    // else a row whose id is the same UUID written in another case (by another
    // writer or a tool), which keeps its id text, so that the note is never
    // forked into two rows; else a new row.
    static const std::string sameText = "UPDATE notes SET " + assignments + " WHERE id = ?1";
    static const std::string sameUuid = "UPDATE notes SET " + assignments + " WHERE " + sameUuidCondition(20);
    static const std::string insert = std::string("INSERT INTO notes (") + columnList
        + ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19)";
    for (const std::string* sql : { &sameText, &sameUuid, &insert }) {
        SQLite::Statement statement(db, *sql);
        bindColumns(statement);
        if (sql == &sameUuid) {
            bindSameUuidRanges(statement, 20, id);
        }
        if (statement.exec() > 0) {
            return;
        }
    }
}

void NoteRecord::deleteRow(SQLite::Database& db, const QString& id)
{
    // Every row of that UUID, whatever the case of its stored id.
    static const std::string sql = "DELETE FROM notes WHERE " + sameUuidCondition(2);
    SQLite::Statement statement(db, sql);
    Utf8Text::bind(statement, 1, id);
    bindSameUuidRanges(statement, 2, id);
    statement.exec();
}

std::optional<Note> NoteRecord::fetchLiveNote(SQLite::Database& db, const CryptoBox& crypto, const QString& id)
{
    static const std::string sql
        = liveRowsQuery() + " AND " + sameUuidCondition(2) + " ORDER BY updated_at DESC LIMIT 1";
    SQLite::Statement query(db, sql);
    Utf8Text::bind(query, 1, id);
    bindSameUuidRanges(query, 2, id);
    if (!query.executeStep()) {
        return std::nullopt;
    }
    return NoteRowReader(crypto).note(query);
}

std::string NoteRecord::liveRowsQuery()
{
    return std::string("SELECT ") + columnList + " FROM notes WHERE tombstone_at IS NULL";
}

NoteRecord NoteRecord::fromRow(SQLite::Statement& row)
{
    NoteRecord record;
    record.id = textColumn(row, 0);
    record.title = textColumn(row, 1);
    record.bodyCiphertext = blobColumn(row, 2);
    record.bodyNonce = blobColumn(row, 3);
    record.color = textColumn(row, 4);
    if (!row.isColumnNull(5)) {
        record.font = textColumn(row, 5);
    }
    if (!row.isColumnNull(6)) {
        record.fontSize = row.getColumn(6).getDouble();
    }
    record.tagsJson = textColumn(row, 7);
    record.state = textColumn(row, 8);
    record.pinned = row.getColumn(9).getInt64() != 0;
    record.sortOrder = row.getColumn(10).getDouble();
    record.posX = row.getColumn(11).getDouble();
    record.posY = row.getColumn(12).getDouble();
    record.width = row.getColumn(13).getDouble();
    record.height = row.getColumn(14).getDouble();
    record.displayId = textColumn(row, 15);
    record.createdAt = row.getColumn(16).getInt64();
    record.updatedAt = row.getColumn(17).getInt64();
    if (!row.isColumnNull(18)) {
        record.tombstoneAt = row.getColumn(18).getInt64();
    }
    return record;
}

} // namespace pindory
