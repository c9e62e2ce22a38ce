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
    auto route = std::make_shared<Route>(
        Route{owner, scope, scope == nullptr, priority, std::move(handler)});
    // Highest priority first, then the latest registration first.
    const auto at = std::find_if(m_routes.begin(), m_routes.end(), [&](const std::shared_ptr<Route>& other) {
        return other->priority <= route->priority;
    });
    m_routes.insert(at, std::move(route));
    connect(owner, &QObject::destroyed, this, &EventRouter::remove, Qt::UniqueConnection);
}

void EventRouter::remove(QObject* owner)
{
    std::erase_if(m_routes, [owner](const std::shared_ptr<Route>& route) {
        if (route->owner != owner) {
            return false;
        }
        route->live = false;
        return true;
    });
}

bool EventRouter::eventFilter(QObject* watched, QEvent* event)
{
    if (m_routes.empty() || !watched->isWidgetType()) {
        return false;
    }
    const QWidget* window = static_cast<QWidget*>(watched)->window();
    // A handler may add or remove registrations: walk a copy, and skip a route
    // that was removed on the way.
    const std::vector<std::shared_ptr<Route>> routes = m_routes;
    for (const std::shared_ptr<Route>& route : routes) {
        if (!route->live || (!route->everywhere && (!route->scope || route->scope->window() != window))) {
            continue;
        }
        if (route->handler(watched, event)) {
            return true;
        }
    }
    return false;
}

} // namespace pindory
