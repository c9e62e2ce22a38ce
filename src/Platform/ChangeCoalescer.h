#pragma once

#include <QObject>

namespace pindory {

// Turns a burst of change signals into one signal: the first change after the
// last delivery queues coalesced() for the next turn of the event loop;
// further changes before it is emitted, or while its receivers run, add
// nothing. After the delivery the coalescer is armed again. Main thread only.
class ChangeCoalescer : public QObject {
    Q_OBJECT
public:
    explicit ChangeCoalescer(QObject* parent = nullptr);

    // Watches one signal of a sender (any arguments are ignored).
    template <typename Sender, typename Signal> void watch(const Sender* sender, Signal signal)
    {
        connect(sender, signal, this, [this] { changed(); });
    }

    // Notes a change (as a watched signal does).
    void changed();
    // Whether a delivery is queued.
    bool isPending() const { return m_pending; }
    // Stops for good: a queued delivery is dropped and later changes are ignored.
    void stop();

Q_SIGNALS:
    // A burst of changes ended: emitted once on the next turn of the event
    // loop after the first change.
    void coalesced();

private:
    void deliver();

    bool m_pending = false;
    bool m_stopped = false;
};

} // namespace pindory
