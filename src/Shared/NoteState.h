#pragma once

#include <QString>

#include <optional>

namespace pindory {

enum class NoteState { active, archived };

namespace NoteStates {
// Exact, case-sensitive parse of "active" / "archived".
std::optional<NoteState> fromRawValue(const QString& text);
QString rawValue(NoteState state);
} // namespace NoteStates

} // namespace pindory
