#pragma once

#include <QObject>

#include <functional>

namespace pindory {

// Turns a burst of change signals into one call: the first signal after the
// last call queues the callback for the next turn of the event loop; further
// signals before it runs, or while it runs, add nothing. After the callback
// the coalescer is armed again. Main thread only.
class ChangeCoalescer : public QObject {
public:
    explicit ChangeCoalescer(std::function<void()> callback, QObject* parent = nullptr);

    // Watches one signal of a sender (any arguments are ignored).
    template <typename Sender, typename Signal>
    void watch(const Sender* sender, Signal signal)
    {
        connect(sender, signal, this, [this] { changed(); });
    }

    // Notes a change (as a watched signal does).
    void changed();
    // Whether a call is queued.
    bool isPending() const { return m_pending; }
    // Stops for good: a queued call is dropped and later changes are ignored.
    void stop();

private:
    void deliver();

    std::function<void()> m_callback;
    bool m_pending = false;
    bool m_stopped = false;
};

} // namespace pindory
