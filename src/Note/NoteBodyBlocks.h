#pragma once

#include <QList>
#include <QStringView>

namespace pindory {

// How a body text is held as the blocks of the editor's document, and back.
//
// A block ends at every line end of the text (NotePlacement's rule: "\n",
// "\r\n", "\r", U+000B, U+000C, U+0085, U+2028, U+2029) and at U+FDD0 and
// U+FDD1, which a document holds only as block boundaries. Each block keeps
// the break that stood before it, so the text is the blocks' breaks and texts
// in order, byte for byte. A line longer than longLineLength may be held in
// pieces of at most pieceLength, each after the first with an empty break (a
// cut): Qt lays out a block whole, so one huge block would take seconds to
// open and to type into.
class NoteBodyBlocks {
public:
    NoteBodyBlocks() = delete;

    static constexpr qsizetype longLineLength = 4096;
    static constexpr qsizetype pieceLength = 2048;

    struct Block {
        // The break before the block: empty for the first block and at a cut.
        QStringView breakBefore;
        QStringView text;
    };

    // The blocks of a text, views into it; lines longer than longLineLength
    // in pieces when `cutLongLines`.
    static QList<Block> split(QStringView text, bool cutLongLines);
    // The length of the break that starts at text[at], 0 when none does.
    static qsizetype breakLength(QStringView text, qsizetype at);
    // True when the text holds a break.
    static bool containsBreak(QStringView text);
    // True when the break before a block ends a line: a cut, U+FDD0 and
    // U+FDD1 do not.
    static bool endsLine(QStringView breakBefore);
    // Where the piece of a long line that starts at `from` ends: at most
    // pieceLength on, after a white space in its last stretch when there is
    // one, never inside a surrogate pair or before a combining mark.
    static qsizetype pieceEnd(QStringView line, qsizetype from);
};

} // namespace pindory
