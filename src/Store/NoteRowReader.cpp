#include "NoteRowReader.h"

#include "CryptoBox.h"
#include "NoteRecord.h"
#include "PindoryStoreError.h"
#include "TagsJSON.h"
#include "Utf8Text.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

namespace pindory {

namespace {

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

bool NoteRowReader::Repeated::take(SQLite::Statement& row, int index)
{
    const SQLite::Column column = row.getColumn(index);
    if (column.isNull()) {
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
    const std::optional<QUuid> id = NoteRecord::idFromText(Utf8Text::read(row.getColumn(0)));
    if (!id) {
        throw PindoryStoreError(PindoryStoreError::Case::invalidNoteRecord);
    }
    if (!m_color.take(row, 4)) {
        m_parsedColor = NoteColors::fromRawValue(m_color.text);
    }
    if (!m_parsedColor) {
        throw PindoryStoreError(PindoryStoreError::Case::invalidNoteRecord);
    }
    if (!m_state.take(row, 8)) {
        m_parsedState = NoteStates::fromRawValue(m_state.text);
    }
    if (!m_parsedState) {
        throw PindoryStoreError(PindoryStoreError::Case::invalidNoteRecord);
    }
    const QByteArray plaintext = m_crypto.decrypt(blobInPlace(row.getColumn(2)), blobInPlace(row.getColumn(3)));

    Note note;
    note.id = *id;
    note.title = Utf8Text::read(row.getColumn(1));
    note.body = Utf8Text::decode(plaintext);
    note.color = *m_parsedColor;
    m_font.take(row, 5);
    if (!m_font.null) {
        note.font = m_font.text;
    }
    if (!row.isColumnNull(6)) {
        note.fontSize = row.getColumn(6).getDouble();
    }
    if (!m_tagsJson.take(row, 7)) {
        m_tags = TagsJSON::decode(m_tagsJson.text);
    }
    note.tags = m_tags;
    note.state = *m_parsedState;
    note.pinned = row.getColumn(9).getInt64() != 0;
    note.sortOrder = row.getColumn(10).getDouble();
    note.frame = Rect { row.getColumn(11).getDouble(), row.getColumn(12).getDouble(), row.getColumn(13).getDouble(),
        row.getColumn(14).getDouble() };
    m_displayId.take(row, 15);
    note.displayID = m_displayId.text;
    note.createdAt = NoteRecord::seconds(row.getColumn(16).getInt64());
    note.updatedAt = NoteRecord::seconds(row.getColumn(17).getInt64());
    return note;
}

} // namespace pindory
