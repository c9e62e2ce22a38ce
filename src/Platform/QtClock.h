#pragma once

#include "Clock.h"

#include <QElapsedTimer>

namespace pindory {

// The real clock: QDateTime for wall time, QElapsedTimer for monotonic time and
// precise single-shot QTimers for delayed work.
class QtClock : public Clock {
public:
    QtClock();
    double now() const override;
    double monotonic() const override;
    std::unique_ptr<DelayedTask> schedule(double delaySeconds, std::function<void()> action) override;

private:
    QElapsedTimer m_elapsed;
};

} // namespace pindory
