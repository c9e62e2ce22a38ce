/*
 * Maps each LibraryFilter to its stored text and its toolbar label through one table; rawValue and
 * label index the table by the enum's integer value, so the rows must stay in the enum's
 * declaration order.
 */
#include "LibraryFilter.h"

namespace pindory::LibraryFilters {

namespace {

struct FilterRow {
    LibraryFilter filter;
    const char* text;
    const char* label;
};

constexpr FilterRow rows[] = {
    { LibraryFilter::all, "all", "All" },
    { LibraryFilter::active, "active", "Active" },
    { LibraryFilter::archived, "archived", "Archived" },
};

} // namespace

std::optional<LibraryFilter> fromRawValue(const QString& text)
{
    // A linear search with an exact QString comparison, so "All" or " all" gives no filter.
    for (const FilterRow& r : rows) {
        if (text == QLatin1String(r.text)) {
            return r.filter;
        }
    }
    return std::nullopt;
}

QString rawValue(LibraryFilter filter)
{
    return QLatin1String(rows[static_cast<int>(filter)].text);
}

QString label(LibraryFilter filter)
{
    return QLatin1String(rows[static_cast<int>(filter)].label);
}

} // namespace pindory::LibraryFilters
