/*
 * Scales a button's painting while it is held. The button's pressed and released signals animate
 * m_scale to 0.98 or back to 1, and each step repaints the button.
 */
#include "FanPressStyle.h"

#include <QAbstractButton>
#include <QPainter>
#include <QRectF>

namespace pindory {

FanPressStyle::FanPressStyle(QAbstractButton* button)
    : QObject(button)
    , m_scale(1.0)
{
    connect(&m_scale, &MotionValue::valueChanged, button, [button] { button->update(); });
    connect(button, &QAbstractButton::pressed, this, [this] { m_scale.animateTo(pressedScale, Motion::Curve::press); });
    connect(button, &QAbstractButton::released, this, [this] { m_scale.animateTo(1.0, Motion::Curve::press); });
}

void FanPressStyle::apply(QPainter& painter, const QRectF& bounds) const
{
    const double factor = m_scale.value();
    // At rest the painter is left untouched.
    if (factor == 1.0) {
        return;
    }
    const QPointF centre = bounds.center();
    painter.translate(centre);
    painter.scale(factor, factor);
    painter.translate(-centre);
}

} // namespace pindory
