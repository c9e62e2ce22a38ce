/*
 * Splits a body text into blocks that are views into it, cutting at each break and, when asked,
 * cutting long lines into pieces. breakLength is the one test that split and containsBreak share;
 * endsLine tells a line end from the other kinds of break.
 */
#include "NoteBodyBlocks.h"

#include "NotePlacement.h"

namespace pindory {

qsizetype NoteBodyBlocks::breakLength(QStringView text, qsizetype at)
{
    // Line ends come first, with NotePlacement's lengths, such as 2 for "\r\n"; otherwise U+FDD0
    // and U+FDD1 are breaks one unit long.
    if (const qsizetype length = NotePlacement::lineBreakLength(text, at)) {
        return length;
    }
    return text[at] == QChar(0xFDD0) || text[at] == QChar(0xFDD1) ? 1 : 0;
}

bool NoteBodyBlocks::containsBreak(QStringView text)
{
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (breakLength(text, at) > 0) {
            return true;
        }
    }
    return false;
}

bool NoteBodyBlocks::endsLine(QStringView breakBefore)
{
    // Only NotePlacement's line ends count here, so an empty break (a cut) and the two
    // noncharacters give false.
    return !breakBefore.isEmpty() && NotePlacement::lineBreakLength(breakBefore, 0) > 0;
}

qsizetype NoteBodyBlocks::pieceEnd(QStringView line, qsizetype from)
{
    constexpr qsizetype cutWindow = 256;
    const qsizetype end = from + pieceLength;
    if (end >= line.size()) {
        return line.size();
    }
    // Looks back at most 256 units for a space and cuts just after it: from 0 the end is 2048, and
    // a space at 2000 gives 2001.
    for (qsizetype at = end; at > end - cutWindow; --at) {
        if (line[at - 1].isSpace()) {
            return at;
        }
    }
    qsizetype cut = end;
    // With no space in reach, steps back off a low surrogate or a combining mark so neither is
    // parted from what it follows; it stops at from + 1, so a piece is never empty.
    while (cut > from + 1 && (line[cut].isLowSurrogate() || line[cut].isMark())) {
        --cut;
    }
    return cut;
}

QList<NoteBodyBlocks::Block> NoteBodyBlocks::split(QStringView text, bool cutLongLines)
{
    QList<Block> blocks;
    QStringView breakBefore;
    // breakBefore is captured by reference, so each line takes the break found just before it.
    auto addLine = [&](QStringView line) {
        if (!cutLongLines || line.size() <= longLineLength) {
            blocks.append(Block { breakBefore, line });
            return;
        }
        for (qsizetype from = 0; from < line.size();) {
            const qsizetype end = pieceEnd(line, from);
            blocks.append(Block { from == 0 ? breakBefore : QStringView(), line.mid(from, end - from) });
            from = end;
        }
    };
    qsizetype lineStart = 0;
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype length = breakLength(text, at);
        if (length == 0) {
            ++at;
            continue;
        }
        addLine(text.mid(lineStart, at - lineStart));
        breakBefore = text.mid(at, length);
        at += length;
        lineStart = at;
    }
    // The text after the last break; a text that ends with a break gives an empty last block, and
    // an empty text gives one empty block.
    addLine(text.mid(lineStart));
    return blocks;
}

} // namespace pindory
