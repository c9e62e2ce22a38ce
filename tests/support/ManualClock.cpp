/*
 * Keeps scheduled tasks as shared entries in a vector, and each returned handle reaches its entry
 * through a weak reference to cancel it or ask whether it is pending. advance() repeatedly picks
 * the earliest entry that is not done (ties go to the lower sequence), sets the time to its due
 * time and runs it. The list is scanned afresh after every action, so tasks that an action
 * schedules or cancels are honoured in the same advance.
 */
#include "ManualClock.h"

#include <algorithm>

namespace pindory {

struct ManualClock::Entry {
    double due = 0;
    long sequence = 0;
    std::function<void()> action;
    // An entry is done once it has run or been cancelled, and both cases count alike as not
    // pending.
    bool done = false;
};

namespace {

class ManualTask final : public DelayedTask {
public:
    explicit ManualTask(std::shared_ptr<void> entry, std::function<void()> cancelFn, std::function<bool()> pendingFn)
        : m_entry(std::move(entry))
        , m_cancel(std::move(cancelFn))
        , m_pending(std::move(pendingFn))
    {
    }
    // Dropping the handle cancels the task.
    ~ManualTask() override { m_cancel(); }
    void cancel() override { m_cancel(); }
    bool isPending() const override { return m_pending(); }

private:
    // Holds the entry alive for as long as the handle exists, so cancel() and isPending() still
    // reach it after advance() has erased it from the list.
    std::shared_ptr<void> m_entry;
    std::function<void()> m_cancel;
    std::function<bool()> m_pending;
};

} // namespace

ManualClock::ManualClock(double wallStart)
    : m_wallStart(wallStart)
{
}

std::unique_ptr<DelayedTask> ManualClock::schedule(double delaySeconds, std::function<void()> action)
{
    auto entry = std::make_shared<Entry>();
    // Negative delays clamp to the current time: schedule(-1) at time 2 falls due at 2.
    entry->due = m_time + std::max(0.0, delaySeconds);
    entry->sequence = m_sequence++;
    entry->action = std::move(action);
    m_entries.push_back(entry);
    std::weak_ptr<Entry> weak = entry;
    return std::make_unique<ManualTask>(
        entry,
        [weak] {
            if (auto e = weak.lock()) {
                e->done = true;
                e->action = nullptr;
            }
        },
        [weak] {
            auto e = weak.lock();
            return e && !e->done;
        });
}

void ManualClock::advance(double seconds)
{
    const double target = m_time + seconds;
    // Small tolerance so that advance(0.249) + advance(0.001) reaches 0.25.
    constexpr double epsilon = 1e-9;
    for (;;) {
        std::erase_if(m_entries, [](const std::shared_ptr<Entry>& e) { return e->done; });
        // With entries due at 1.0 (sequence 0) and 0.5 (sequence 1), advance(1) runs sequence 1 at
        // time 0.5 and then sequence 0 at 1.0.
        auto next = std::min_element(m_entries.begin(), m_entries.end(), [](const auto& a, const auto& b) {
            return a->due < b->due || (a->due == b->due && a->sequence < b->sequence);
        });
        if (next == m_entries.end() || (*next)->due > target + epsilon) {
            break;
        }
        std::shared_ptr<Entry> entry = *next;
        m_time = std::max(m_time, entry->due);
        // The entry is marked done before its action runs, so the task reports not pending during
        // its own call.
        entry->done = true;
        auto action = std::move(entry->action);
        entry->action = nullptr;
        if (action) {
            action();
        }
    }
    // The time always ends at the target, even when no task fell due.
    m_time = std::max(m_time, target);
}

int ManualClock::pendingCount() const
{
    return static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(), [](const auto& e) { return !e->done; }));
}

} // namespace pindory
