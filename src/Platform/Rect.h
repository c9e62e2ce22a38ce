#pragma once

#include <QRectF>

#include <algorithm>

namespace pindory {

// A rectangle in the application's screen coordinates: points, origin at the
// bottom left of the primary screen, y growing upward. Equality is exact
// (QRectF compares fuzzily, which is wrong for stored values).
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double minX() const { return width < 0 ? x + width : x; }
    double minY() const { return height < 0 ? y + height : y; }
    double maxX() const { return width < 0 ? x : x + width; }
    double maxY() const { return height < 0 ? y : y + height; }
    double midX() const { return x + width / 2; }
    double midY() const { return y + height / 2; }

    bool contains(double px, double py) const { return px >= minX() && px < maxX() && py >= minY() && py < maxY(); }
    bool intersects(const Rect& other) const
    {
        return width != 0 && height != 0 && other.width != 0 && other.height != 0 && minX() < other.maxX()
            && other.minX() < maxX() && minY() < other.maxY() && other.minY() < maxY();
    }

    // The smallest rectangle holding both (an empty one counts by its corner).
    Rect united(const Rect& other) const
    {
        const double left = std::min(minX(), other.minX());
        const double bottom = std::min(minY(), other.minY());
        const double right = std::max(maxX(), other.maxX());
        const double top = std::max(maxY(), other.maxY());
        return Rect { left, bottom, right - left, top - bottom };
    }

    QRectF toQRectF() const { return QRectF(x, y, width, height); }
    static Rect fromQRectF(const QRectF& r) { return Rect { r.x(), r.y(), r.width(), r.height() }; }

    bool operator==(const Rect&) const = default;
};

} // namespace pindory
