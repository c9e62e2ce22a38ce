/*
 * Converts a NoteState to and from its stored text; anything but exactly "active" or "archived"
 * parses to no value.
 */
#include "NoteState.h"

namespace pindory::NoteStates {

std::optional<NoteState> fromRawValue(const QString& text)
{
    if (text == QLatin1String("active")) {
        return NoteState::active;
    }
    if (text == QLatin1String("archived")) {
        return NoteState::archived;
    }
    return std::nullopt;
}

QString rawValue(NoteState state)
{
    return state == NoteState::active ? QStringLiteral("active") : QStringLiteral("archived");
}

} // namespace pindory::NoteStates
