#pragma once

#include "Note.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace SQLite {
class Statement;
} // namespace SQLite

namespace pindory {

class CryptoBox;

// Reads the rows of NoteRecord's live-rows query straight into notes, as
// NoteRecord::asNote() reads a record: the same checks in the same order, the
// same errors. Loading every note is most of opening a store, so no record
// stands in between, the sealed body is opened where SQLite holds it, and the
// texts that usually repeat from one row to the next (colour, state, font,
// tags, screen) are decoded once and shared with the note before.
class NoteRowReader {
public:
    explicit NoteRowReader(const CryptoBox& crypto);

    // The note of the row the statement stands on. Throws as asNote() does.
    Note note(SQLite::Statement& row);

private:
    // One text column as the row before had it.
    struct Repeated {
        bool seen = false;
        bool null = true;
        QByteArray bytes;
        QString text;
        // True when the column holds what it held in the row before; else it
        // is read afresh.
        bool take(SQLite::Statement& row, int index);
    };

    const CryptoBox& m_crypto;
    Repeated m_color;
    std::optional<NoteColor> m_parsedColor;
    Repeated m_state;
    std::optional<NoteState> m_parsedState;
    Repeated m_font;
    Repeated m_tagsJson;
    QStringList m_tags;
    Repeated m_displayId;
};

} // namespace pindory
