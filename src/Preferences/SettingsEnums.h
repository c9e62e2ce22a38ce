#pragma once

#include "EdgeSide.h"
#include "NoteColor.h"

#include <QString>

#include <array>
#include <optional>

namespace pindory {

// EdgeSide lives with the placement rules (EdgeSide.h) and is used here too.

// What fans a deck out.
enum class FanMode { hover, click };

// The default-colour preference: the colour cycle or one fixed paper colour.
enum class DefaultNoteColor { cycle, yellow, green, blue, purple, pink, orange, grey };

namespace FanModes {

inline constexpr std::array<FanMode, 2> allCases = { FanMode::hover, FanMode::click };

// Exact, case-sensitive parse of the stored text ("hover", "click").
std::optional<FanMode> fromRawValue(const QString& text);
QString rawValue(FanMode mode);

} // namespace FanModes

namespace DefaultNoteColors {

inline constexpr std::array<DefaultNoteColor, 8> allCases
    = { DefaultNoteColor::cycle, DefaultNoteColor::yellow, DefaultNoteColor::green, DefaultNoteColor::blue,
          DefaultNoteColor::purple, DefaultNoteColor::pink, DefaultNoteColor::orange, DefaultNoteColor::grey };

// Exact, case-sensitive parse of the stored text ("cycle", "yellow" ... "grey").
std::optional<DefaultNoteColor> fromRawValue(const QString& text);
QString rawValue(DefaultNoteColor color);
// The fixed paper colour, or none for the cycle.
std::optional<NoteColor> noteColor(DefaultNoteColor color);

} // namespace DefaultNoteColors

} // namespace pindory
