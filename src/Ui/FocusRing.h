#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace pindory {

// The ring that marks the control holding the keyboard focus: a solid line
// `width` wide, drawn either around a control's shape with a small gap (where
// there is room outside it) or just inside a control's bounds. One look for
// every focusable control of the application, clear on dark and light grounds.
class FocusRing {
public:
    FocusRing() = delete;

    static constexpr double width = 2;
    static constexpr double gap = 1.5;
    // How far the ring drawn around a shape reaches beyond it.
    static constexpr double reach = gap + width;

    // The ring around `shape` (a rounded rectangle of `radius`; a circle when
    // the radius is half the side), its inner edge `gap` outside the shape.
    static void paintAround(QPainter& painter, const QRectF& shape, double radius, const QColor& color);
    // The ring inside `bounds`, its outer edge on the bounds' edge.
    static void paintInside(QPainter& painter, const QRectF& bounds, double radius, const QColor& color);
};

} // namespace pindory
