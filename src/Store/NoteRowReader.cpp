/*
 * Turns rows of the live-rows query into Notes, reading each column at its place in NoteColumns
 * order. One reader serves many rows: colour, state, font, tags and display id each keep the
 * previous row's bytes in a Repeated, and a row that repeats them reuses the earlier decoding and
 * parsing. Bodies are decrypted from blobs wrapped in SQLite's own buffer. An id, colour or state
 * that does not parse throws invalidNoteRecord.
 */
#include "NoteRowReader.h"

#include "CryptoBox.h"
#include "NoteColumns.h"
#include "NoteRecord.h"
#include "PindoryStoreError.h"
#include "TagsJSON.h"
#include "Utf8Text.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

namespace pindory {

namespace {

// The places of the columns in the live-rows query.
constexpr int idColumn = NoteColumns::index("id");
constexpr int titleColumn = NoteColumns::index("title");
constexpr int ciphertextColumn = NoteColumns::index("body_ciphertext");
constexpr int nonceColumn = NoteColumns::index("body_nonce");
constexpr int colorColumn = NoteColumns::index("color");
constexpr int fontColumn = NoteColumns::index("font");
constexpr int fontSizeColumn = NoteColumns::index("font_size");
constexpr int tagsColumn = NoteColumns::index("tags_json");
constexpr int stateColumn = NoteColumns::index("state");
constexpr int pinnedColumn = NoteColumns::index("pinned");
constexpr int sortOrderColumn = NoteColumns::index("sort_order");
constexpr int xColumn = NoteColumns::index("pos_x");
constexpr int yColumn = NoteColumns::index("pos_y");
constexpr int widthColumn = NoteColumns::index("width");
constexpr int heightColumn = NoteColumns::index("height");
constexpr int displayColumn = NoteColumns::index("display_id");
constexpr int createdColumn = NoteColumns::index("created_at");
constexpr int updatedColumn = NoteColumns::index("updated_at");

// A blob column where SQLite holds it, valid until the statement steps on.
QByteArray blobInPlace(const SQLite::Column& column)
{
    const auto* blob = static_cast<const char*>(column.getBlob());
    return QByteArray::fromRawData(blob, column.getBytes());
}

} // namespace

NoteRowReader::NoteRowReader(const CryptoBox& crypto)
    : m_crypto(crypto)
{
}

// Returns true when the column holds the same value as the previous call (both NULL, or equal
// bytes) and leaves text alone; otherwise stores the new value, NULL as empty bytes and text, and
// returns false so the caller parses afresh.
bool NoteRowReader::Repeated::take(SQLite::Statement& row, int index)
{
    const SQLite::Column column = row.getColumn(index);
    if (column.isNull()) {
        // NULL after NULL is a repeat; NULL after text is not.
        if (seen && null) {
            return true;
        }
        seen = true;
        null = true;
        bytes.clear();
        text.clear();
        return false;
    }
    const char* data = column.getText();
    const QByteArrayView now(data, column.getBytes());
    // Bytes are compared before decoding, so a repeated value skips the UTF-8 decode.
    if (seen && !null && now == bytes) {
        return true;
    }
    seen = true;
    null = false;
    bytes = now.toByteArray();
    text = Utf8Text::decode(now);
    return false;
}

Note NoteRowReader::note(SQLite::Statement& row)
{
    const std::optional<QUuid> id = NoteRecord::idFromText(Utf8Text::read(row.getColumn(idColumn)));
    if (!id) {
        throw PindoryStoreError(PindoryStoreError::Case::invalidNoteRecord);
    }
    // A failed parse is kept as well: a next row with the same colour text throws again from the
    // empty m_parsedColor without parsing.
    if (!m_color.take(row, colorColumn)) {
        m_parsedColor = NoteColors::fromRawValue(m_color.text);
    }
    if (!m_parsedColor) {
        throw PindoryStoreError(PindoryStoreError::Case::invalidNoteRecord);
    }
    if (!m_state.take(row, stateColumn)) {
        m_parsedState = NoteStates::fromRawValue(m_state.text);
    }
    if (!m_parsedState) {
        throw PindoryStoreError(PindoryStoreError::Case::invalidNoteRecord);
    }
    // Both blobs are used here, before the statement steps on, as their in-place wrapping
    // requires.
    const QByteArray plaintext
        = m_crypto.decrypt(blobInPlace(row.getColumn(ciphertextColumn)), blobInPlace(row.getColumn(nonceColumn)));

    Note note;
    note.id = *id;
    note.title = Utf8Text::read(row.getColumn(titleColumn));
    note.body = Utf8Text::decode(plaintext);
    note.color = *m_parsedColor;
    m_font.take(row, fontColumn);
    if (!m_font.null) {
        note.font = m_font.text;
    }
    if (!row.isColumnNull(fontSizeColumn)) {
        note.fontSize = row.getColumn(fontSizeColumn).getDouble();
    }
    if (!m_tagsJson.take(row, tagsColumn)) {
        m_tags = TagsJSON::decode(m_tagsJson.text);
    }
    // Copied into the note, so the cached list serves the next row as well.
    note.tags = m_tags;
    note.state = *m_parsedState;
    note.pinned = row.getColumn(pinnedColumn).getInt64() != 0;
    note.sortOrder = row.getColumn(sortOrderColumn).getDouble();
    note.frame = Rect { row.getColumn(xColumn).getDouble(), row.getColumn(yColumn).getDouble(),
        row.getColumn(widthColumn).getDouble(), row.getColumn(heightColumn).getDouble() };
    // A NULL display id reads as the empty text that take() stores for it.
    m_displayId.take(row, displayColumn);
    note.displayID = m_displayId.text;
    // Milliseconds become seconds: 1500 reads as 1.5.
    note.createdAt = NoteRecord::seconds(row.getColumn(createdColumn).getInt64());
    note.updatedAt = NoteRecord::seconds(row.getColumn(updatedColumn).getInt64());
    return note;
}

} // namespace pindory
