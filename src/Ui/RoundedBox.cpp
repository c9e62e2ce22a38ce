#include "RoundedBox.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace pindory {

void RoundedBox::paint(
    QPainter& painter, const QRectF& box, double radius, const QColor& fill, const QColor& edge, double edgeWidth)
{
    painter.setRenderHint(QPainter::Antialiasing);
    if (fill.isValid()) {
        QPainterPath shape;
        shape.addRoundedRect(box, radius, radius);
        painter.fillPath(shape, fill);
    }
    if (edge.isValid() && edgeWidth > 0) {
        // The pen is centred on the path: half its width in keeps it inside.
        const double inset = edgeWidth / 2;
        const double inner = std::max(0.0, radius - inset);
        QPainterPath line;
        line.addRoundedRect(box.adjusted(inset, inset, -inset, -inset), inner, inner);
        painter.strokePath(line, QPen(edge, edgeWidth));
    }
}

} // namespace pindory
