/*
 * Keeps one number and its target and drives an owned QVariantAnimation between them. Every
 * change, whether an animation frame, the finished signal or setValue, goes through apply, so
 * valueChanged fires only when the number really moves. animateTo always restarts from the current
 * value, so an interrupted movement carries on from where it stopped.
 */
#include "MotionValue.h"

#include <QVariantAnimation>

#include <algorithm>

namespace pindory {

MotionValue::MotionValue(double initial, QObject* parent)
    : QObject(parent)
    , m_value(initial)
    , m_target(initial)
    , m_animation(std::make_unique<QVariantAnimation>())
{
    connect(m_animation.get(), &QVariantAnimation::valueChanged, m_animation.get(), [this](const QVariant& value) {
        // Frames are taken only while the animation runs, so values it emits while stopped leave
        // the number alone.
        if (m_animation->state() == QAbstractAnimation::Running) {
            apply(value.toDouble());
        }
    });
    // When the animation finishes, the value is set to the target exactly, whatever the last frame
    // held.
    connect(m_animation.get(), &QAbstractAnimation::finished, m_animation.get(), [this] { apply(m_target); });
}

MotionValue::~MotionValue() = default;

bool MotionValue::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void MotionValue::animateTo(double target, Motion::Curve curve)
{
    if (target == m_target && (isAnimating() || m_value == target)) {
        return;
    }
    m_animation->stop();
    m_target = target;
    if (m_value == target) {
        return;
    }
    const Motion::Timing curveTiming = Motion::timing(curve);
    m_animation->setStartValue(m_value);
    m_animation->setEndValue(target);
    // A zero duration is raised to 1 ms, so even an instant curve still ends through the finished
    // signal.
    m_animation->setDuration(std::max(1, curveTiming.durationMs));
    m_animation->setEasingCurve(curveTiming.easing);
    m_animation->start();
}

void MotionValue::setValue(double target)
{
    m_animation->stop();
    m_target = target;
    apply(target);
}

void MotionValue::apply(double value)
{
    if (value == m_value) {
        return;
    }
    m_value = value;
    Q_EMIT valueChanged(value);
}

} // namespace pindory
