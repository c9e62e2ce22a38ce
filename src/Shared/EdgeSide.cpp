/*
 * Converts an EdgeSide to and from its stored text; parsing returns no value for anything but
 * exactly "left" or "right".
 */
#include "EdgeSide.h"

namespace pindory::EdgeSides {

std::optional<EdgeSide> fromRawValue(const QString& text)
{
    if (text == QLatin1String("left")) {
        return EdgeSide::left;
    }
    if (text == QLatin1String("right")) {
        return EdgeSide::right;
    }
    return std::nullopt;
}

QString rawValue(EdgeSide edge)
{
    return edge == EdgeSide::left ? QStringLiteral("left") : QStringLiteral("right");
}

} // namespace pindory::EdgeSides
