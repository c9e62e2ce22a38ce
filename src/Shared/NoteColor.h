#pragma once

#include <QColor>
#include <QString>

#include <array>
#include <optional>

namespace pindory {

// The seven paper colours, in cycle order.
enum class NoteColor { yellow, green, blue, purple, pink, orange, grey };

namespace NoteColors {

inline constexpr std::array<NoteColor, 7> allCases = { NoteColor::yellow, NoteColor::green, NoteColor::blue,
    NoteColor::purple, NoteColor::pink, NoteColor::orange, NoteColor::grey };

// Exact, case-sensitive parse of the stored text ("yellow" ... "grey").
std::optional<NoteColor> fromRawValue(const QString& text);
QString rawValue(NoteColor color);
// Paper colour and text colour, opaque sRGB.
QColor fill(NoteColor color);
QColor ink(NoteColor color);
// Position in allCases.
int index(NoteColor color);

} // namespace NoteColors

} // namespace pindory
