#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace pindory {

// A rounded rectangle filled with one colour and edged with a line that lies
// wholly inside it, so the edge is as sharp as the fill and never drawn past
// the box. An invalid colour leaves its part out.
class RoundedBox {
public:
    RoundedBox() = delete;

    static void paint(QPainter& painter, const QRectF& box, double radius, const QColor& fill, const QColor& edge,
        double edgeWidth = 1);
};

} // namespace pindory
