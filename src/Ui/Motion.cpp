#include "Motion.h"

#include "Workspace.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pindory {

namespace {

// The step response of a critically damped spring whose response (natural
// period) is the given one: 1 - (1 + wt) e^(-wt), w = 2 pi / response.
double criticallyDamped(double seconds)
{
    const double omega = 2 * std::numbers::pi / Motion::springResponse;
    const double wt = omega * seconds;
    return 1 - (1 + wt) * std::exp(-wt);
}

// The spring over its settle time, scaled so that it ends exactly at 1.
qreal springEasing(qreal progress)
{
    if (progress >= 1) {
        return 1;
    }
    if (progress <= 0) {
        return 0;
    }
    return criticallyDamped(progress * Motion::springSettleTime) / criticallyDamped(Motion::springSettleTime);
}

int milliseconds(double seconds)
{
    return static_cast<int>(std::lround(seconds * 1000));
}

} // namespace

Motion::Timing Motion::timing(Curve curve)
{
    switch (curve) {
    case Curve::spring: {
        QEasingCurve easing;
        easing.setCustomType(&springEasing);
        return { milliseconds(springSettleTime), easing };
    }
    case Curve::hover:
        return { milliseconds(0.16), QEasingCurve(QEasingCurve::OutCubic) };
    case Curve::press:
        return { milliseconds(0.1), QEasingCurve(QEasingCurve::OutCubic) };
    case Curve::crossFade:
        return { milliseconds(0.175), QEasingCurve(QEasingCurve::InOutCubic) };
    case Curve::easeInOut:
        return { milliseconds(0.35), QEasingCurve(QEasingCurve::InOutCubic) };
    }
    return {};
}

bool Motion::reduceMotion(const Workspace& workspace)
{
    return workspace.reduceMotion();
}

double Motion::springProgress(double seconds)
{
    return springEasing(std::clamp(seconds / springSettleTime, 0.0, 1.0));
}

} // namespace pindory
