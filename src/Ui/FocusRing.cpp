/*
 * Draws the focus ring as one stroked rounded rectangle: paintAround() and paintInside() only work
 * out the stroke's centre line and radius and then share strokeRounded().
 */
#include "FocusRing.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace pindory {

namespace {

// Strokes a rounded rectangle whose line is centred on `centreLine`.
void strokeRounded(QPainter& painter, const QRectF& centreLine, double radius, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The radius is capped at half the shorter side, so corners never overlap and an oversized
    // radius gives a pill or circle.
    const double r = std::clamp(radius, 0.0, std::min(centreLine.width(), centreLine.height()) / 2);
    path.addRoundedRect(centreLine, r, r);
    painter.strokePath(path, QPen(color, FocusRing::width));
    painter.restore();
}

} // namespace

void FocusRing::paintAround(QPainter& painter, const QRectF& shape, double radius, const QColor& color)
{
    // Centre line gap + width/2 = 2.5 outside the shape; the radius grows by the same 2.5 so the
    // ring stays concentric.
    const double out = gap + width / 2;
    strokeRounded(painter, shape.adjusted(-out, -out, out, out), radius + out, color);
}

void FocusRing::paintInside(QPainter& painter, const QRectF& bounds, double radius, const QColor& color)
{
    const double in = width / 2;
    // Centre line half the width (1) inside, so the outer edge lies on the bounds; the radius
    // shrinks by 1, but not below 0.
    strokeRounded(painter, bounds.adjusted(in, in, -in, -in), std::max(0.0, radius - in), color);
}

} // namespace pindory
