#pragma once

#include <QImage>
#include <QRectF>
#include <QSize>

class QPainter;

namespace pindory {

// Soft drop shadows under rounded shapes: the shape filled in black, blurred by
// a radius (three box passes each way, close to a Gaussian of half the radius),
// drawn at an opacity and moved down by an offset. Blurred images are kept per
// size, corner and radius, so a redraw costs one image draw.
class DropShadow {
public:
    DropShadow() = delete;

    // Draws the shadow of the rounded rectangle `shape` (painter coordinates).
    static void paint(
        QPainter& painter, const QRectF& shape, double cornerRadius, double blurRadius, double opacity, double offsetY);

    // The blurred black shape on a transparent image that reaches `margin(blurRadius)`
    // beyond the shape on every side.
    static QImage image(const QSize& shape, double cornerRadius, double blurRadius);
    static int margin(double blurRadius);
};

} // namespace pindory
