#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>

namespace pindory {

// Checklist lines: a line that begins with "- [ ] " (unchecked) or "- [x] " /
// "- [X] " (checked). The three characters "[ ]" / "[x]" at offsets 2 to 4 of
// the prefix are the box. Positions are UTF-16 offsets into the text.
namespace ChecklistSyntax {

// Length of the line prefix, and where and how long the box marker is within it.
inline constexpr qsizetype prefixLength = 6;
inline constexpr qsizetype markerOffset = 2;
inline constexpr qsizetype markerLength = 3;

struct Range {
    qsizetype start = 0;
    qsizetype length = 0;

    qsizetype end() const { return start + length; }
    bool operator==(const Range&) const = default;
};

struct Match {
    // The six-character prefix.
    Range prefix;
    // True when the prefix holds "x" or "X".
    bool isChecked = false;

    // The three characters of the box marker.
    Range marker() const { return { prefix.start + markerOffset, markerLength }; }
    bool operator==(const Match&) const = default;
};

// "^- \[[ xX]\] " with "^" matching at the start of every line; built once.
const QRegularExpression& regex();

// Every checklist prefix in the text, in text order.
QList<Match> matches(const QString& text);

} // namespace ChecklistSyntax

} // namespace pindory
