#pragma once

#include "Clock.h"

#include <memory>
#include <vector>

namespace pindory {

// A clock for tests: time stands still until advance() moves it, and moving it
// runs every task that falls due, in order of due time (ties in scheduling order).
class ManualClock : public Clock {
public:
    explicit ManualClock(double wallStart = 1'700'000'000.0);

    double now() const override { return m_wallStart + m_time; }
    double monotonic() const override { return m_time; }
    std::unique_ptr<DelayedTask> schedule(double delaySeconds, std::function<void()> action) override;

    void advance(double seconds);
    // Tasks still waiting to run.
    int pendingCount() const;

private:
    struct Entry;
    double m_wallStart;
    double m_time = 0;
    long m_sequence = 0;
    std::vector<std::shared_ptr<Entry>> m_entries;
};

} // namespace pindory
