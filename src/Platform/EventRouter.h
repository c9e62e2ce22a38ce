#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <list>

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
// when its owner is destroyed or calls remove(owner). A handler may add and
// remove registrations: an event goes only to the registrations that were
// there when it came and are still there. Passing an event on allocates
// nothing. Main thread only.
class EventRouter final : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<bool(QObject* watched, QEvent* event)>;

    // Priorities in use. A toast's keys win over the keys of its window, and
    // the application's own keys over both.
    static constexpr int windowPriority = 0;
    static constexpr int toastPriority = 10;
    static constexpr int applicationPriority = 20;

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
        // Events that came before the registration do not reach it.
        std::uint64_t serial;
        bool live = true;
    };

    // Drops the registrations that ended while events were passing.
    void dropEnded();

    // A list, so that registrations added while an event passes leave the
    // walk where it is; ended ones are dropped once no event is passing.
    std::list<Route> m_routes;
    std::uint64_t m_nextSerial = 0;
    int m_passing = 0;
    bool m_ended = false;
};

} // namespace pindory
