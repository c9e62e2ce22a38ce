#pragma once

#include <QFont>
#include <QString>

#include <array>
#include <optional>

namespace pindory {

// The four built-in faces of note text offered in the settings, each with the
// name under which the font preference stores it.
enum class SettingsFontFace { rounded, system, serif, monospaced };

namespace SettingsFontFaces {

inline constexpr std::array<SettingsFontFace, 4> allCases
    = { SettingsFontFace::rounded, SettingsFontFace::system, SettingsFontFace::serif, SettingsFontFace::monospaced };

// The stored face name: "system-rounded", "system", "system-serif", "system-monospaced".
QString rawValue(SettingsFontFace face);
// Exact, case-sensitive match against the four names (no trimming).
std::optional<SettingsFontFace> fromRawValue(const QString& text);
// "Rounded", "System", "Serif", "Monospaced".
QString title(SettingsFontFace face);
// The system font at 16 points in the face's design.
QFont previewFont(SettingsFontFace face);

} // namespace SettingsFontFaces

} // namespace pindory
