/*
 * Converts between Qt's top-left, y-down global coordinates and the application's bottom-left,
 * y-up ones by reflecting about the primary screen's height. The one-argument forms read that
 * height from the current primary screen on each call, so results change when the primary screen
 * changes.
 */
#include "ScreenCoordinates.h"

#include <QGuiApplication>
#include <QScreen>

namespace pindory {

Rect ScreenCoordinates::fromQt(const QRectF& qtRect, double primaryHeight)
{
    // A rectangle's bottom edge in Qt (y + height) becomes its y here. With a primary height of
    // 1080, Qt (0, 100, 200, 50) gives y = 1080 − 150 = 930.
    return Rect { qtRect.x(), primaryHeight - (qtRect.y() + qtRect.height()), qtRect.width(), qtRect.height() };
}

QRectF ScreenCoordinates::toQt(const Rect& rect, double primaryHeight)
{
    // The same relation solved for y_qt: y_qt = primaryHeight - (y + height).
    return QRectF(rect.x, primaryHeight - (rect.y + rect.height), rect.width, rect.height);
}

QPointF ScreenCoordinates::fromQt(const QPointF& qtPoint, double primaryHeight)
{
    // A point has no height, so the conversion is a plain reflection, and applying it twice gives
    // the point back.
    return QPointF(qtPoint.x(), primaryHeight - qtPoint.y());
}

QPointF ScreenCoordinates::toQt(const QPointF& point, double primaryHeight)
{
    return QPointF(point.x(), primaryHeight - point.y());
}

Rect ScreenCoordinates::fromQt(const QRectF& qtRect)
{
    return fromQt(qtRect, primaryHeight());
}

QRectF ScreenCoordinates::toQt(const Rect& rect)
{
    return toQt(rect, primaryHeight());
}

QPointF ScreenCoordinates::fromQt(const QPointF& qtPoint)
{
    return fromQt(qtPoint, primaryHeight());
}

QPointF ScreenCoordinates::toQt(const QPointF& point)
{
    return toQt(point, primaryHeight());
}

QRect ScreenCoordinates::toQtGeometry(const Rect& rect)
{
    // QRectF::toRect() rounds each of x, y, width and height to whole pixels.
    return toQt(rect).toRect();
}

double ScreenCoordinates::primaryHeight()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    // With no primary screen the height is 0, and the conversions only negate y.
    return primary ? primary->geometry().height() : 0.0;
}

} // namespace pindory
