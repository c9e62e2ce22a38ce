/*
 * Converts the fan-mode and default-colour preferences to and from their stored text. The default
 * colour reuses NoteColors for its parsing and text. It relies on DefaultNoteColor listing cycle
 * first and then each fixed colour at its NoteColor index plus one, so the two mappings here stay
 * correct only while both enums keep that order.
 */
#include "SettingsEnums.h"

namespace pindory {

namespace FanModes {

std::optional<FanMode> fromRawValue(const QString& text)
{
    if (text == QLatin1String("hover")) {
        return FanMode::hover;
    }
    if (text == QLatin1String("click")) {
        return FanMode::click;
    }
    return std::nullopt;
}

QString rawValue(FanMode mode)
{
    // Every value other than hover maps to "click"; FanMode has only these two cases.
    return mode == FanMode::hover ? QStringLiteral("hover") : QStringLiteral("click");
}

} // namespace FanModes

namespace DefaultNoteColors {

std::optional<DefaultNoteColor> fromRawValue(const QString& text)
{
    if (text == QLatin1String("cycle")) {
        return DefaultNoteColor::cycle;
    }
    // A colour at NoteColor index 0 becomes enum value 1, the first fixed case after cycle.
    if (const std::optional<NoteColor> color = NoteColors::fromRawValue(text)) {
        // The fixed colours follow the cycle case in NoteColor order.
        return static_cast<DefaultNoteColor>(NoteColors::index(*color) + 1);
    }
    return std::nullopt;
}

QString rawValue(DefaultNoteColor color)
{
    if (const std::optional<NoteColor> fixed = noteColor(color)) {
        return NoteColors::rawValue(*fixed);
    }
    return QStringLiteral("cycle");
}

std::optional<NoteColor> noteColor(DefaultNoteColor color)
{
    if (color == DefaultNoteColor::cycle) {
        return std::nullopt;
    }
    // Subtracting one undoes the shift made in fromRawValue; cycle returns above, so the index
    // never goes below zero.
    return NoteColors::allCases[static_cast<std::size_t>(color) - 1];
}

} // namespace DefaultNoteColors

} // namespace pindory
