#include "NoteRecord.h"

#include "CryptoBox.h"
#include "NoteColumns.h"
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
std::string columnList()
{
    std::string list;
    NoteColumns::forEach(
        [&](const auto& column, int index) { list += (index > 0 ? ", " : "") + std::string(column.name); });
    return list;
}

// "title = ?2, body_ciphertext = ?3, ...": every column but the id, each
// bound to its place.
std::string assignmentList()
{
    std::string list;
    NoteColumns::forEach([&](const auto& column, int index) {
        if (index > 0) {
            list += (index > 1 ? ", " : "") + std::string(column.name) + " = ?" + std::to_string(index + 1);
        }
    });
    return list;
}

void bindField(SQLite::Statement& statement, int index, const QString& text)
{
    Utf8Text::bind(statement, index, text);
}

void bindField(SQLite::Statement& statement, int index, const QByteArray& bytes)
{
    statement.bind(index, bytes.constData(), static_cast<int>(bytes.size()));
}

void bindField(SQLite::Statement& statement, int index, bool value)
{
    statement.bind(index, value ? 1 : 0);
}

void bindField(SQLite::Statement& statement, int index, double value)
{
    statement.bind(index, value);
}

void bindField(SQLite::Statement& statement, int index, std::int64_t value)
{
    statement.bind(index, static_cast<int64_t>(value));
}

template <typename T> void bindField(SQLite::Statement& statement, int index, const std::optional<T>& value)
{
    if (value) {
        bindField(statement, index, *value);
    } else {
        statement.bind(index);
    }
}

void readField(SQLite::Statement& row, int index, QString& text)
{
    text = Utf8Text::read(row.getColumn(index));
}

void readField(SQLite::Statement& row, int index, QByteArray& bytes)
{
    const SQLite::Column column = row.getColumn(index);
    const auto* blob = static_cast<const char*>(column.getBlob());
    bytes = QByteArray(blob, column.getBytes());
}

void readField(SQLite::Statement& row, int index, bool& value)
{
    value = row.getColumn(index).getInt64() != 0;
}

void readField(SQLite::Statement& row, int index, double& value)
{
    value = row.getColumn(index).getDouble();
}

void readField(SQLite::Statement& row, int index, std::int64_t& value)
{
    value = row.getColumn(index).getInt64();
}

template <typename T> void readField(SQLite::Statement& row, int index, std::optional<T>& value)
{
    if (row.isColumnNull(index)) {
        value.reset();
    } else {
        readField(row, index, value.emplace());
    }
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
    NoteColumns::forEach([&](const auto& column, int index) { bindField(statement, index + 1, this->*column.field); });
}

void NoteRecord::save(SQLite::Database& db) const
{
    // Every column but the id; ?1 names the row.
    static const std::string assignments = assignmentList();
    // The row written with this very id text (found through the key's index);
    // else a row whose id is the same UUID written in another case (by another
    // writer or a tool), which keeps its id text, so that the note is never
    // forked into two rows; else a new row.
    static const std::string sameText = "UPDATE notes SET " + assignments + " WHERE id = ?1";
    static const std::string sameUuid
        = "UPDATE notes SET " + assignments + " WHERE " + sameUuidCondition(NoteColumns::count + 1);
    static const std::string insert = [] {
        std::string places;
        for (int index = 1; index <= NoteColumns::count; ++index) {
            places += (index > 1 ? ", ?" : "?") + std::to_string(index);
        }
        return "INSERT INTO notes (" + columnList() + ") VALUES (" + places + ")";
    }();
    for (const std::string* sql : { &sameText, &sameUuid, &insert }) {
        SQLite::Statement statement(db, *sql);
        bindColumns(statement);
        if (sql == &sameUuid) {
            bindSameUuidRanges(statement, NoteColumns::count + 1, id);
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
    return "SELECT " + columnList() + " FROM notes WHERE tombstone_at IS NULL";
}

NoteRecord NoteRecord::fromRow(SQLite::Statement& row)
{
    NoteRecord record;
    NoteColumns::forEach([&](const auto& column, int index) { readField(row, index, record.*column.field); });
    return record;
}

} // namespace pindory
