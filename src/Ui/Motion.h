#pragma once

#include <QEasingCurve>

namespace pindory {

class Workspace;

// The animation curves the views use, by name, and the switch to fades or
// instant changes when the desktop asks for less motion.
class Motion {
public:
    Motion() = delete;

    enum class Curve {
        // A critically damped spring (response 0.35 s, damping fraction 1, no bounce).
        spring,
        // Ease-out over 0.16 s: hover changes.
        hover,
        // Ease-out over 0.1 s: a button's pressed state.
        press,
        // Ease-in-out over 0.175 s: the cross-fade that stands in for movement.
        crossFade,
        // Ease-in-out over 0.35 s.
        easeInOut,
    };

    struct Timing {
        int durationMs = 0;
        QEasingCurve easing;
    };

    static constexpr double springResponse = 0.35;
    // How long the spring is animated: until it is within 0.1 % of its target.
    static constexpr double springSettleTime = 0.52;

    static Timing timing(Curve curve);

    // The curve of a movement: the spring, or the cross-fade with reduce motion.
    static Curve movement(bool reduceMotion) { return reduceMotion ? Curve::crossFade : Curve::spring; }

    // The desktop's reduce-motion setting.
    static bool reduceMotion(const Workspace& workspace);

    // Progress of the spring t seconds after its start (0 at 0, 1 at rest).
    static double springProgress(double seconds);
};

} // namespace pindory
