#pragma once

#include <QString>

#include <array>
#include <optional>

namespace pindory {

// The order of the library's list.
enum class LibrarySortOrder { updated, created, title, color };

namespace LibrarySortOrders {

// In menu order.
inline constexpr std::array<LibrarySortOrder, 4> allCases
    = { LibrarySortOrder::updated, LibrarySortOrder::created, LibrarySortOrder::title, LibrarySortOrder::color };

// "updated", "created", "title", "color"; any other text (exact, case-sensitive) is no case.
std::optional<LibrarySortOrder> fromRawValue(const QString& text);
QString rawValue(LibrarySortOrder order);
// "Updated", "Created", "Title", "Colour".
QString label(LibrarySortOrder order);

} // namespace LibrarySortOrders

} // namespace pindory
