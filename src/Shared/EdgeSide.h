#pragma once

#include <QString>

#include <array>
#include <optional>

namespace pindory {

// The screen edge that holds the deck on every display.
enum class EdgeSide { left, right };

namespace EdgeSides {

inline constexpr std::array<EdgeSide, 2> allCases = { EdgeSide::left, EdgeSide::right };

// Exact, case-sensitive parse of the stored text ("left", "right").
std::optional<EdgeSide> fromRawValue(const QString& text);
QString rawValue(EdgeSide edge);

} // namespace EdgeSides

} // namespace pindory
