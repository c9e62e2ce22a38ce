/*
 * Turns the gap between two times into a short label by walking a table of units from largest to
 * smallest and using the first unit that fits at least once. If no unit fits, the label is "now".
 */
#include "LibraryRelativeDate.h"

#include <cmath>

namespace pindory {

namespace {

// One row per unit. Rows whose named forms are null always take the counted form, even at a count
// of one.
struct Unit {
    double seconds;
    const char* abbreviation; // after the count
    const char* pluralAbbreviation;
    const char* lastName; // the named form for one unit in the past
    const char* nextName; // ... and in the future
};

// Largest first.
constexpr Unit units[] = {
    { 365.0 * 86400, "yr.", "yr.", "last yr.", "next yr." },
    { 30.0 * 86400, "mo.", "mo.", "last mo.", "next mo." },
    { 7.0 * 86400, "wk.", "wk.", "last wk.", "next wk." },
    { 86400, "day", "days", "yesterday", "tomorrow" },
    { 3600, "hr.", "hr.", nullptr, nullptr },
    { 60, "min.", "min.", nullptr, nullptr },
    { 1, "sec.", "sec.", nullptr, nullptr },
};

} // namespace

QString LibraryRelativeDate::text(double date, double now)
{
    // A positive difference means the moment lies in the past. Zero also counts as past, though it
    // ends as "now".
    const double difference = now - date;
    const bool past = difference >= 0;
    const double magnitude = std::fabs(difference);
    for (const Unit& unit : units) {
        // Example: 90 seconds gives 0 for the year, month, week, day and hour rows, then
        // floor(90/60) = 1 minute, so the result is "1 min. ago".
        const auto count = static_cast<long long>(std::floor(magnitude / unit.seconds));
        if (count < 1) {
            continue;
        }
        // A count of one in a named unit, such as 1 day, returns "yesterday" or "tomorrow" instead
        // of "1 day".
        if (count == 1 && unit.lastName) {
            return QLatin1String(past ? unit.lastName : unit.nextName);
        }
        const QString amount = QString::number(count) + QLatin1Char(' ')
            + QLatin1String(count == 1 ? unit.abbreviation : unit.pluralAbbreviation);
        return past ? amount + QStringLiteral(" ago") : QStringLiteral("in ") + amount;
    }
    // This is reached when the gap is under one second in either direction.
    return QStringLiteral("now");
}

} // namespace pindory
