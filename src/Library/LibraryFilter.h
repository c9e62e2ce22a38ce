#pragma once

#include <QString>

#include <array>
#include <optional>

namespace pindory {

// Which notes the library lists by state.
enum class LibraryFilter { all, active, archived };

namespace LibraryFilters {

// In toolbar order.
inline constexpr std::array<LibraryFilter, 3> allCases
    = { LibraryFilter::all, LibraryFilter::active, LibraryFilter::archived };

// "all", "active", "archived"; any other text (exact, case-sensitive) is no case.
std::optional<LibraryFilter> fromRawValue(const QString& text);
QString rawValue(LibraryFilter filter);
// "All", "Active", "Archived".
QString label(LibraryFilter filter);

} // namespace LibraryFilters

} // namespace pindory
