#include "EventRouter.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>

namespace pindory {

EventRouter::EventRouter()
{
    QCoreApplication::instance()->installEventFilter(this);
}

EventRouter& EventRouter::shared()
{
    // Owned by the application object, so it goes with it; a new application
    // (one per test program run) gets a new router.
    static QPointer<EventRouter> router;
    if (!router) {
        router = new EventRouter;
        router->setParent(QCoreApplication::instance());
    }
    return *router;
}

void EventRouter::add(QObject* owner, QWidget* scope, int priority, Handler handler)
{
    // Highest priority first, then the latest registration first.
    const auto at = std::find_if(
        m_routes.begin(), m_routes.end(), [&](const Route& other) { return other.priority <= priority; });
    m_routes.insert(at, Route { owner, scope, scope == nullptr, priority, std::move(handler), m_nextSerial++ });
    connect(owner, &QObject::destroyed, this, &EventRouter::remove, Qt::UniqueConnection);
}

void EventRouter::remove(QObject* owner)
{
    for (Route& route : m_routes) {
        if (route.owner == owner) {
            route.live = false;
            m_ended = true;
        }
    }
    if (m_passing == 0) {
        dropEnded();
    }
}

void EventRouter::dropEnded()
{
    if (m_ended) {
        m_ended = false;
        m_routes.remove_if([](const Route& route) { return !route.live; });
    }
}

bool EventRouter::eventFilter(QObject* watched, QEvent* event)
{
    if (m_routes.empty() || !watched->isWidgetType()) {
        return false;
    }
    const QWidget* window = static_cast<QWidget*>(watched)->window();
    // Handlers may add and remove registrations, also from event loops of
    // their own: nothing is erased while an event passes, and registrations
    // newer than the event are skipped.
    const std::uint64_t newest = m_nextSerial;
    struct Passing {
        EventRouter* router;
        explicit Passing(EventRouter* r)
            : router(r)
        {
            ++router->m_passing;
        }
        ~Passing()
        {
            if (--router->m_passing == 0) {
                router->dropEnded();
            }
        }
    } passing(this);
    for (Route& route : m_routes) {
        if (!route.live || route.serial >= newest
            || (!route.everywhere && (!route.scope || route.scope->window() != window))) {
            continue;
        }
        if (route.handler(watched, event)) {
            return true;
        }
    }
    return false;
}

} // namespace pindory
