#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>

class QPainter;

namespace pindory {

// Soft drop shadows under the library's rounded shapes: the shape filled in
// black, blurred by a radius, drawn at an opacity and offset. Blurred images are
// kept per size, corner and radius, so a redraw costs one image draw.
class LibraryShadow {
public:
    LibraryShadow() = delete;

    // Draws the shadow of the rounded rectangle `shape` (painter coordinates).
    static void paint(QPainter& painter, const QRectF& shape, double cornerRadius, double blurRadius, double opacity,
                      double offsetY);

    // The blurred black shape on a transparent image that reaches `margin(blurRadius)`
    // beyond the shape on every side.
    static QImage image(const QSize& shape, double cornerRadius, double blurRadius);
    static int margin(double blurRadius);
};

} // namespace pindory
