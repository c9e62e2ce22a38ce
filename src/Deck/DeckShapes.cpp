/*
 * Builds the painter paths for deck pieces and paints their fill, border and glow. edgeAttached
 * gives a rectangle rounded only on the side away from the screen edge, and capsule rounds both
 * ends fully. The painting functions take such a path. fillTranslucent lays material() and then a
 * black layer over it, strokeInnerBorder draws only inside the shape, and paintGlow draws only
 * outside it.
 */
#include "DeckShapes.h"

#include <QPainter>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

namespace pindory {

QPainterPath DeckShapes::edgeAttached(const QRectF& rect, double radius, EdgeSide edge)
{
    // The radius is capped at half the height and at the width, and floored at 0. Radius 12 on a
    // 40×16 rect becomes 8.
    const double r = std::max(0.0, std::min({ radius, rect.height() / 2, rect.width() }));
    QPainterPath path;
    const double left = rect.left();
    const double right = rect.right();
    const double top = rect.top();
    const double bottom = rect.bottom();
    if (edge == EdgeSide::right) {
        // Rounded on the left, square on the right.
        path.moveTo(right, top);
        path.lineTo(right, bottom);
        path.lineTo(left + r, bottom);
        // A sweep of −90 from 270° runs clockwise from the bottom of the corner circle to its left
        // side, ending at (left, bottom − r).
        path.arcTo(QRectF(left, bottom - 2 * r, 2 * r, 2 * r), 270, -90);
        path.lineTo(left, top + r);
        path.arcTo(QRectF(left, top, 2 * r, 2 * r), 180, -90);
    } else {
        // Rounded on the right, square on the left.
        path.moveTo(left, top);
        path.lineTo(right - r, top);
        path.arcTo(QRectF(right - 2 * r, top, 2 * r, 2 * r), 90, -90);
        path.lineTo(right, bottom - r);
        path.arcTo(QRectF(right - 2 * r, bottom - 2 * r, 2 * r, 2 * r), 0, -90);
        path.lineTo(left, bottom);
    }
    path.closeSubpath();
    return path;
}

QPainterPath DeckShapes::capsule(const QRectF& rect)
{
    // Half the shorter side makes the short ends full half-circles; a 40×16 rect gives r = 8.
    const double r = std::min(rect.width(), rect.height()) / 2;
    QPainterPath path;
    path.addRoundedRect(rect, r, r);
    return path;
}

void DeckShapes::fillTranslucent(QPainter& painter, const QPainterPath& shape, double blackAlpha)
{
    painter.fillPath(shape, material());
    // The black layer darkens the material by blackAlpha: 0 leaves it unchanged and 1 makes it
    // fully black.
    painter.fillPath(shape, QColor::fromRgbF(0, 0, 0, static_cast<float>(blackAlpha)));
}

void DeckShapes::strokeInnerBorder(QPainter& painter, const QPainterPath& shape, const QColor& color)
{
    painter.save();
    painter.setClipPath(shape, Qt::IntersectClip);
    // Twice the width, half of it clipped away: a 1 pt border inside the shape.
    painter.strokePath(shape, QPen(color, 2));
    painter.restore();
}

void DeckShapes::paintGlow(
    QPainter& painter, const QPainterPath& shape, const QColor& color, double radius, QPointF offset)
{
    // A transparent colour or a radius of zero or less draws nothing.
    if (color.alpha() == 0 || radius <= 0) {
        return;
    }
    painter.save();
    QPainterPath outside;
    // When clipBoundingRect is empty, the region outside the shape is bounded by the shape's box
    // grown by 100 on every side. Glow reaching further than that is cut off.
    outside.addRect(painter.clipBoundingRect().isEmpty() ? shape.boundingRect().adjusted(-100, -100, 100, 100)
                                                         : painter.clipBoundingRect());
    painter.setClipPath(outside.subtracted(shape), Qt::IntersectClip);
    const QPainterPath moved = shape.translated(offset);
    // Rings of falling strength approximate a Gaussian blur of the shape.
    const int steps = std::max(1, static_cast<int>(std::ceil(radius)));
    const double alpha = color.alphaF();
    for (int step = steps; step >= 1; --step) {
        const double reach = radius * step / steps;
        QPainterPathStroker stroker;
        stroker.setWidth(2 * reach);
        stroker.setJoinStyle(Qt::RoundJoin);
        // Stroking at width 2 × reach and uniting the result with the shape grows the shape by
        // reach on every side, with rounded joins.
        const QPainterPath grown = stroker.createStroke(moved).united(moved);
        QColor ring = color;
        // Rings are drawn widest first. With radius 4 and alpha 1 (4 steps), they get alpha 0.125,
        // 0.25, 0.375 and 0.5 from the outermost inward, so the glow is strongest near the shape.
        ring.setAlphaF(static_cast<float>(alpha * 2.0 / steps * (1.0 - (reach - radius / steps) / radius)));
        painter.fillPath(grown, ring);
    }
    painter.restore();
}

} // namespace pindory
