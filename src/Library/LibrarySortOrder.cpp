/*
 * Maps each sort order to its stored text and its menu label through one table. The rawValue and
 * label functions index the table by the enum's integer value, so the rows must stay in the enum's
 * declaration order.
 */
#include "LibrarySortOrder.h"

namespace pindory::LibrarySortOrders {

namespace {

struct OrderRow {
    LibrarySortOrder order;
    const char* text;
    const char* label;
};

constexpr OrderRow rows[] = {
    { LibrarySortOrder::updated, "updated", "Updated" },
    { LibrarySortOrder::created, "created", "Created" },
    { LibrarySortOrder::title, "title", "Title" },
    { LibrarySortOrder::color, "color", "Colour" },
};

} // namespace

// A linear scan over the four rows with an exact, case-sensitive comparison.
std::optional<LibrarySortOrder> fromRawValue(const QString& text)
{
    for (const OrderRow& r : rows) {
        if (text == QLatin1String(r.text)) {
            return r.order;
        }
    }
    return std::nullopt;
}

QString rawValue(LibrarySortOrder order)
{
    // Indexing by the enum's value relies on rows[i].order being the i-th enum case.
    return QLatin1String(rows[static_cast<int>(order)].text);
}

QString label(LibrarySortOrder order)
{
    return QLatin1String(rows[static_cast<int>(order)].label);
}

} // namespace pindory::LibrarySortOrders
