#pragma once

#include "DelayedTask.h"

#include <functional>
#include <memory>

namespace pindory {

// Time and delayed work. Application code takes a Clock& so that tests can pass
// a manual clock; Clock::system() is the real one.
class Clock {
public:
    virtual ~Clock() = default;

    // Wall time in seconds since 1970-01-01 00:00 UTC, full precision.
    virtual double now() const = 0;
    // Monotonic time in seconds from an arbitrary origin.
    virtual double monotonic() const = 0;
    // Runs action once, on the main thread, after delaySeconds of monotonic time.
    [[nodiscard]] virtual std::unique_ptr<DelayedTask> schedule(double delaySeconds, std::function<void()> action) = 0;

    // The process-wide real clock (QTimer based).
    static Clock& system();
};

} // namespace pindory
