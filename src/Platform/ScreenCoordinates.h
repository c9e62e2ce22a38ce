#pragma once

#include "Rect.h"

#include <QPointF>
#include <QRect>
#include <QRectF>

namespace pindory {

// The one conversion between the application's screen coordinates (origin at
// the bottom left of the primary screen, y up) and Qt's global coordinates
// (origin at the top left of the primary screen, y down):
//   y_application = primaryHeight - (y_qt + height)
// No other code converts.
class ScreenCoordinates {
public:
    static Rect fromQt(const QRectF& qtRect, double primaryHeight);
    static QRectF toQt(const Rect& rect, double primaryHeight);
    static QPointF fromQt(const QPointF& qtPoint, double primaryHeight);
    static QPointF toQt(const QPointF& point, double primaryHeight);

    // The same, with the height of the current primary screen.
    static Rect fromQt(const QRectF& qtRect);
    static QRectF toQt(const Rect& rect);
    static QPointF fromQt(const QPointF& qtPoint);
    static QPointF toQt(const QPointF& point);
    // A window geometry (whole pixels) for a rectangle: the QRectF rounded.
    static QRect toQtGeometry(const Rect& rect);

    // Height of the primary screen in Qt's coordinates; 0 without a screen.
    static double primaryHeight();
};

} // namespace pindory
