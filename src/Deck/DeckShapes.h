#pragma once

#include "EdgeSide.h"

#include <QColor>
#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace pindory {

// Shapes and fills shared by the deck's pieces. A piece's inner side is the
// side facing away from the screen edge the deck is on.
class DeckShapes {
public:
    DeckShapes() = delete;

    // Stands in for the translucent (blurred) backdrop material: the desktop
    // shows through, lightened a little.
    static QColor material() { return QColor(210, 210, 216, 72); }

    // A rectangle with corners of the radius on its inner side and square
    // corners on the screen-edge side (radius limited to half the height and
    // to the width).
    static QPainterPath edgeAttached(const QRectF& rect, double radius, EdgeSide edge);
    // A rectangle with fully rounded ends along its shorter side.
    static QPainterPath capsule(const QRectF& rect);

    // The translucent layers of the chip and plus control: the material, then
    // black at the given alpha.
    static void fillTranslucent(QPainter& painter, const QPainterPath& shape, double blackAlpha);
    // A 1 pt border drawn inside the shape.
    static void strokeInnerBorder(QPainter& painter, const QPainterPath& shape, const QColor& color);

    // A soft glow around the shape (outside it), like a shadow of the given
    // colour, blur radius and offset.
    static void paintGlow(
        QPainter& painter, const QPainterPath& shape, const QColor& color, double radius, QPointF offset);
};

} // namespace pindory
