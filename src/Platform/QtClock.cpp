/*
 * Implements the clock with Qt. Wall time comes from QDateTime, and monotonic time from a
 * QElapsedTimer started at construction. Delayed work is a QtDelayedTask that owns one single-shot
 * precise QTimer and runs its action at most once. cancel() or destroying the task stops that
 * timer. The task notes when it is inside its own callback, so the callback may destroy it without
 * deleting the timer that is still emitting.
 */
#include "QtClock.h"

#include <QDateTime>
#include <QTimer>

#include <cmath>
#include <utility>

namespace pindory {

namespace {

class QtDelayedTask final : public DelayedTask {
public:
    QtDelayedTask(double delaySeconds, std::function<void()> action)
        : m_action(std::move(action))
    {
        // The timer has no parent; the task owns it and deletes it in the destructor.
        m_timer = new QTimer;
        m_timer->setSingleShot(true);
        m_timer->setTimerType(Qt::PreciseTimer);
        // The timer is the connection's context, so deleting it also drops the connection.
        QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] { fire(); });
        // Milliseconds are rounded up so the action never fires early: 0.0015 s is 1.5 ms, which
        // becomes 2. A negative delay becomes 0.
        const auto ms = static_cast<int>(std::max(0.0, std::ceil(delaySeconds * 1000.0)));
        m_timer->start(ms);
    }

    ~QtDelayedTask() override
    {
        if (m_firing) {
            // Destroyed from inside its own callback: the timer is still emitting.
            m_timer->disconnect();
            m_timer->deleteLater();
        } else {
            delete m_timer;
        }
        // Tells a running fire() that the task is gone, so fire() touches no member after the
        // action returns.
        if (m_alive) {
            *m_alive = false;
        }
    }

    void cancel() override
    {
        m_timer->stop();
        // The action is cleared as well, so fire() has nothing to run if it is reached after the
        // stop.
        m_action = nullptr;
    }

    bool isPending() const override { return m_timer->isActive(); }

private:
    void fire()
    {
        // The action is moved out and then cleared, because a moved-from std::function is not
        // guaranteed empty; a second timeout or a cancel() from inside the action finds nothing.
        auto action = std::move(m_action);
        m_action = nullptr;
        if (!action) {
            return;
        }
        bool alive = true;
        // alive lives on this stack frame, and the destructor sets it to false if the action
        // destroys the task.
        m_alive = &alive;
        m_firing = true;
        action();
        if (alive) {
            m_firing = false;
            m_alive = nullptr;
        }
    }

    QTimer* m_timer = nullptr;
    std::function<void()> m_action;
    bool m_firing = false;
    bool* m_alive = nullptr;
};

} // namespace

QtClock::QtClock()
{
    m_elapsed.start();
}

double QtClock::now() const
{
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

double QtClock::monotonic() const
{
    return static_cast<double>(m_elapsed.nsecsElapsed()) / 1e9;
}

std::unique_ptr<DelayedTask> QtClock::schedule(double delaySeconds, std::function<void()> action)
{
    return std::make_unique<QtDelayedTask>(delaySeconds, std::move(action));
}

Clock& Clock::system()
{
    // A function-local static: one QtClock for the process, made on the first call.
    static QtClock clock;
    return clock;
}

} // namespace pindory
