#pragma once

#include <QDBusConnection>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>

#include <memory>
#include <optional>

namespace pindory {

// A desktop portal with the GlobalShortcuts interface, on its own connection to
// the session bus under a bus name of its own (so that tests running at the
// same time never meet), answering on a thread of its own (so that blocking
// calls to it work from the main thread). Like the real portal it answers each
// CreateSession and BindShortcuts call with a request object path made from the
// caller's name and handle_token, then sends that request's Response signal.
class FakeDesktopPortal {
public:
    struct BoundShortcut {
        QString id;
        QString description;
        QString preferredTrigger;
    };
    struct Call {
        // "CreateSession", "BindShortcuts" or "Close" (of a session).
        QString method;
        // The session the call concerns (none for CreateSession).
        QString sessionHandle;
        QList<BoundShortcut> shortcuts;
        QString handleToken;
        // The request object whose Response answers the call.
        QString requestPath;
    };
    // How the portal answers.
    struct Answers {
        // The Response code of CreateSession (0 success, 1 cancelled, 2 other).
        quint32 createSession = 0;
        // Answer CreateSession with an error instead.
        bool createSessionError = false;
        quint32 bindShortcuts = 0;
        bool bindShortcutsError = false;
        // The ids the portal reports bound (all it was given when none).
        std::optional<QStringList> boundIds = std::nullopt;
        // The arguments of the Response to CreateSession or BindShortcuts,
        // sent as they are in place of the code and the results.
        std::optional<QList<QVariant>> createSessionResponse = std::nullopt;
        std::optional<QList<QVariant>> bindShortcutsResponse = std::nullopt;
        // Answer BindShortcuts without sending its Response (see sendResponse()).
        bool holdBindShortcutsResponse = false;
    };

    // offersShortcuts false: a portal without the GlobalShortcuts interface.
    // The bus name is one of its own unless `service` names one.
    explicit FakeDesktopPortal(bool offersShortcuts = true, const QString& service = QString());
    ~FakeDesktopPortal();

    FakeDesktopPortal(const FakeDesktopPortal&) = delete;
    FakeDesktopPortal& operator=(const FakeDesktopPortal&) = delete;

    QString service() const;
    // Whether it owns its bus name (another owner may hold a well-known one).
    bool ownsService() const { return m_ownsService; }
    void setAnswers(const Answers& answers);
    QList<Call> calls() const;
    // The handle of the last session created, empty before.
    QString sessionHandle() const;

    // Sends a Response signal of the request from the portal's connection.
    void sendResponse(const QString& requestPath, const QList<QVariant>& arguments);

    // Sends Activated (and Deactivated) for the shortcut, as a key press does.
    void activate(const QString& shortcutId, const QString& sessionHandle);

private:
    class Object;
    friend class Object;

    QString m_service;
    QString m_connectionName;
    bool m_ownsService = false;
    QDBusConnection m_bus;
    QThread m_thread;
    std::unique_ptr<Object> m_object;

    mutable QMutex m_mutex;
    Answers m_answers;
    QList<Call> m_calls;
    QString m_sessionHandle;
};

} // namespace pindory
