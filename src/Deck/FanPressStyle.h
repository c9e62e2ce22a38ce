#pragma once

#include "MotionValue.h"

#include <QObject>

class QAbstractButton;
class QPainter;
class QRectF;

namespace pindory {

// The pressed look the deck's buttons share: while the button is held down its
// label is drawn at 0.98 of its size about its centre, easing out over 0.1 s
// each way. Owned by (a child of) the button it styles.
class FanPressStyle : public QObject {
public:
    static constexpr double pressedScale = 0.98;

    explicit FanPressStyle(QAbstractButton* button);

    // The scale the label is drawn at now.
    double scale() const { return m_scale.value(); }
    // Where the scale is heading: pressedScale while the button is down, else 1.
    double targetScale() const { return m_scale.target(); }
    // Scales the painter about the centre of bounds.
    void apply(QPainter& painter, const QRectF& bounds) const;
    void finishAnimations() { m_scale.finish(); }

private:
    MotionValue m_scale;
};

} // namespace pindory
