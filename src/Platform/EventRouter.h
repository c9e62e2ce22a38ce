#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QEvent;

namespace pindory {

// The one application-wide event filter. Windows, toasts and decks that need to
// see events before the widgets they are aimed at register a handler here
// instead of filtering the whole application themselves.
//
// A registration names its scope: a widget whose window the events must be
// aimed at (a note window, the All Notes window, a toast inside it), or no
// widget for an observer of every widget's events. Handlers run highest
// priority first, and among equal priorities the latest registration first;
// the first handler that returns true consumes the event. A registration ends
// when its owner is destroyed or calls remove(owner). Main thread only.
class EventRouter final : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<bool(QObject* watched, QEvent* event)>;

    // Priorities in use. A toast's keys win over the keys of its window.
    static constexpr int windowPriority = 0;
    static constexpr int toastPriority = 10;

    // The router of the running application, installed on it at first use.
    static EventRouter& shared();

    void add(QObject* owner, QWidget* scope, int priority, Handler handler);
    void remove(QObject* owner);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    EventRouter();

    struct Route {
        QObject* owner;
        QPointer<QWidget> scope;
        bool everywhere;
        int priority;
        Handler handler;
        bool live = true;
    };

    std::vector<std::shared_ptr<Route>> m_routes;
};

} // namespace pindory
