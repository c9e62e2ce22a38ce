#pragma once

#include "Motion.h"

#include <QObject>

#include <memory>

class QVariantAnimation;

namespace pindory {

// One animated number of a view (an opacity, an offset, a scale). Every
// change of the value, animated or not, is signalled by valueChanged().
class MotionValue : public QObject {
    Q_OBJECT
public:
    explicit MotionValue(double initial, QObject* parent = nullptr);
    ~MotionValue() override;

    double value() const { return m_value; }
    // Where the value is heading (the value itself when it is at rest).
    double target() const { return m_target; }
    bool isAnimating() const;

    // Moves to target along the curve from wherever the value is now. A
    // request for the target already being approached changes nothing.
    void animateTo(double target, Motion::Curve curve);
    // Puts the value at target at once.
    void setValue(double target);
    // Ends a running animation at its target.
    void finish() { setValue(m_target); }

Q_SIGNALS:
    void valueChanged(double value);

private:
    void apply(double value);

    double m_value;
    double m_target;
    std::unique_ptr<QVariantAnimation> m_animation;
};

} // namespace pindory
