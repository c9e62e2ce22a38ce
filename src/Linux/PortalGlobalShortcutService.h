#pragma once

#include "GlobalShortcutService.h"

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>

#include <map>
#include <optional>
#include <vector>

class QDBusMessage;

namespace pindory {

// Global shortcuts through the desktop portal's GlobalShortcuts interface, the
// way a Wayland desktop hands out system-wide keys. One portal session holds
// every registered combination; the desktop may show its own dialog in which
// the user confirms or changes the triggers.
//
// Every portal call answers later, through the Response signal of a request
// object, so registerHotKey() accepts a known id at once and the combinations
// registered in one turn of the event loop are bound together in the next. A
// combination the portal refuses, or that the user leaves out, never delivers
// a press: like an X grab that another client holds, it is simply missing. Each
// Activated signal of the session is one press of its shortcut.
//
// The portal's signals are taken only from the portal's bus name, and read as
// untrusted input all the same: a Response of another shape is a failed
// request, an Activated of another shape is no press.
class PortalGlobalShortcutService : public QObject, public GlobalShortcutService {
    Q_OBJECT
public:
    // What the portal shows for one registration id: a stable shortcut id and
    // a description.
    struct Shortcut {
        quint32 id = 0;
        QString shortcutId;
        QString description;
    };

    // What a Response signal of a portal request says.
    struct Response {
        // 0 success, 1 cancelled by the user, 2 other failure.
        quint32 code = 2;
        // The results' "session_handle", empty when there is none.
        QString sessionHandle;
        // The ids of the results' "shortcuts", nullopt when there are none.
        std::optional<QStringList> shortcutIds;
    };
    // An Activated signal: the session and the shortcut pressed.
    struct Activation {
        QString sessionHandle;
        QString shortcutId;
    };

    // The desktop portal's bus name.
    static QString desktopService();

    // The portal of `service` on `bus`; only the ids of `shortcuts` can be
    // registered.
    PortalGlobalShortcutService(
        const QDBusConnection& bus, const QString& service, QList<Shortcut> shortcuts, QObject* parent = nullptr);
    ~PortalGlobalShortcutService() override;

    // Whether `service` on `bus` offers the GlobalShortcuts interface at the
    // portal's object path. Blocks for at most `timeoutMs`.
    static bool available(const QDBusConnection& bus, const QString& service, int timeoutMs);

    // The trigger in the freedesktop shortcut notation ("CTRL+ALT+n"), empty
    // for a key without a name here.
    static QString trigger(quint32 keyCode, Qt::KeyboardModifiers modifiers);

    bool installHandler(Handler handler) override;
    void removeHandler() override;
    std::optional<Registration> registerHotKey(quint32 id, quint32 keyCode, Qt::KeyboardModifiers modifiers) override;
    void unregisterHotKey(Registration registration) override;

    // A Response signal read as untrusted input: nullopt unless its arguments
    // are (ua{sv}) and the results this service reads have their types
    // (session_handle a path or string, shortcuts a(sa{sv})).
    static std::optional<Response> readResponse(const QDBusMessage& message);
    // An Activated signal, nullopt unless its arguments are (osta{sv}).
    static std::optional<Activation> readActivation(const QDBusMessage& message);

    // Whether the portal bound the registration (false while it is being bound,
    // and for good after a refusal).
    bool isBound(Registration registration) const;
    // Whether no bind is waiting for the portal's answer.
    bool isSettled() const;

Q_SIGNALS:
    // The portal answered a bind (whether it bound anything or not), or the
    // session could not be had.
    void bindingFinished();

private Q_SLOTS:
    void handleResponse(const QDBusMessage& message);
    void handleActivated(const QDBusMessage& message);

private:
    enum class EntryState { pending, binding, bound, refused };
    struct Entry {
        Registration registration;
        Shortcut shortcut;
        QString trigger;
        EntryState state = EntryState::pending;
    };
    enum class SessionState { none, creating, open, failed };
    enum class RequestKind { createSession, bindShortcuts };

    void scheduleSync();
    void sync();
    void createSession();
    void bindPending();
    // Calls a GlobalShortcuts method whose answer comes as a Response; the
    // request's token goes into `options`.
    void callWithRequest(RequestKind kind, const QString& method, QList<QVariant> arguments, int optionsIndex);
    void watchRequest(const QString& path, RequestKind kind);
    void forgetRequest(const QString& path);
    void requestFailed(RequestKind kind);
    void sessionCreated(const Response& response);
    void shortcutsBound(const Response& response);
    void refuse(EntryState from);
    void closeSession();
    QString token();
    QString senderPathElement() const;

    QDBusConnection m_bus;
    QString m_service;
    QList<Shortcut> m_shortcuts;
    Handler m_handler;
    std::vector<Entry> m_entries;
    Registration m_nextRegistration = 1;
    SessionState m_session = SessionState::none;
    QString m_sessionHandle;
    std::map<QString, RequestKind> m_requests;
    bool m_syncQueued = false;
    quint64 m_nextToken = 1;
};

} // namespace pindory
