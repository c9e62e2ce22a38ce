/*
 * Serves a fake GlobalShortcuts portal on the session bus through a virtual object that runs on a
 * dedicated thread. The constructor registers that object from its own thread and only then claims
 * a bus name. The object answers CreateSession and BindShortcuts by replying with a request path
 * and at once emitting that request's Response, shaped by the Answers the test set. Answers, the
 * call log and the session handle are shared between the test thread and the portal thread, so
 * every access to them takes m_mutex. Tests can also emit Response, Activated and Deactivated
 * signals themselves from the portal's connection.
 */
#include "FakeDesktopPortal.h"

#include "PortalShortcutEntry.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QMetaObject>

namespace pindory {

namespace {

// Builds the Response signal of a request; the arguments are the response code and results map
// unless a test supplies its own.
QDBusMessage responseSignal(const QString& requestPath, const QList<QVariant>& arguments)
{
    QDBusMessage signal = QDBusMessage::createSignal(
        requestPath, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
    signal.setArguments(arguments);
    return signal;
}

const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

// Accepts an a{sv} argument either still wrapped in a QDBusArgument or already converted to a map.
QVariantMap toMap(const QVariant& value)
{
    if (value.canConvert<QDBusArgument>()) {
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    }
    return value.toMap();
}

// Turns a unique bus name into a path element: ":1.42" loses its colon to give "1.42", and the dot
// becomes an underscore to give "1_42".
QString senderElement(QString sender)
{
    if (sender.startsWith(QLatin1Char(':'))) {
        sender.remove(0, 1);
    }
    return sender.replace(QLatin1Char('.'), QLatin1Char('_'));
}

// The a(sa{sv}) list of BindShortcuts, read by hand.
QList<FakeDesktopPortal::BoundShortcut> readShortcuts(const QVariant& value)
{
    QList<FakeDesktopPortal::BoundShortcut> result;
    const QDBusArgument argument = value.value<QDBusArgument>();
    // Each element is a (sa{sv}) structure: the shortcut id, then its properties.
    argument.beginArray();
    while (!argument.atEnd()) {
        QString id;
        QVariantMap properties;
        argument.beginStructure();
        argument >> id >> properties;
        argument.endStructure();
        // Only description and preferred_trigger are kept; a missing key yields an empty string.
        result.append({ id, properties.value(QStringLiteral("description")).toString(),
            properties.value(QStringLiteral("preferred_trigger")).toString() });
    }
    argument.endArray();
    return result;
}

} // namespace

// The D-Bus handler registered at the portal path and the paths below it; it reaches the shared
// state through its owner, under the owner's mutex.
class FakeDesktopPortal::Object : public QDBusVirtualObject {
public:
    explicit Object(FakeDesktopPortal& portal, bool offersShortcuts)
        : m_portal(portal)
        , m_offers(offersShortcuts)
    {
    }

    QString introspect(const QString& path) const override
    {
        // Only the portal path itself is described; any path below it introspects as empty.
        if (path != portalPath) {
            return QString();
        }
        // Without shortcuts the portal advertises only an unrelated interface, so introspection
        // shows no GlobalShortcuts.
        if (!m_offers) {
            return QStringLiteral("<interface name=\"org.freedesktop.portal.Settings\"/>\n");
        }
        return QStringLiteral("<interface name=\"org.freedesktop.portal.GlobalShortcuts\">\n"
                              "  <method name=\"CreateSession\"/>\n"
                              "  <method name=\"BindShortcuts\"/>\n"
                              "</interface>\n");
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // Session.Close arrives on a session path below the portal path, so it is matched before
        // the path and offer checks, and it is answered even by a portal without shortcuts.
        if (message.interface() == QLatin1String("org.freedesktop.portal.Session")
            && message.member() == QLatin1String("Close")) {
            {
                QMutexLocker lock(&m_portal.m_mutex);
                m_portal.m_calls.append({ QStringLiteral("Close"), message.path(), {}, {}, {} });
            }
            connection.send(message.createReply());
            return true;
        }
        // Any other path or interface, and every portal call when shortcuts aren't offered, is
        // reported as not handled.
        if (!m_offers || message.path() != portalPath || message.interface() != shortcutsInterface) {
            return false;
        }
        const QList<QVariant> arguments = message.arguments();
        const QString sender = senderElement(message.service());
        Answers answers;
        {
            QMutexLocker lock(&m_portal.m_mutex);
            // Answers are copied under the lock so the rest of this message uses one consistent
            // set, even if the test changes them meanwhile.
            answers = m_portal.m_answers;
        }
        // CreateSession takes only the options map; a call with any other argument count falls
        // through to the final return false.
        if (message.member() == QLatin1String("CreateSession") && arguments.size() == 1) {
            const QVariantMap options = toMap(arguments.at(0));
            const QString token = options.value(QStringLiteral("handle_token")).toString();
            // For example, sender ":1.42" and session_handle_token "s1" give
            // /org/freedesktop/portal/desktop/session/1_42/s1.
            const QString session = QStringLiteral("/org/freedesktop/portal/desktop/session/%1/%2")
                                        .arg(sender, options.value(QStringLiteral("session_handle_token")).toString());
            {
                QMutexLocker lock(&m_portal.m_mutex);
                m_portal.m_calls.append(
                    { QStringLiteral("CreateSession"), QString(), {}, token, requestPath(sender, token) });
                // The handle is recorded only for a granted session, so after a refusal or an
                // error sessionHandle() keeps its earlier value.
                if (!answers.createSessionError && answers.createSession == 0) {
                    m_portal.m_sessionHandle = session;
                }
            }
            // An error reply takes the place of both the request path and the Response signal.
            if (answers.createSessionError) {
                connection.send(message.createErrorReply(
                    QStringLiteral("org.freedesktop.portal.Error.Failed"), QStringLiteral("no session")));
                return true;
            }
            QVariantMap results;
            // A refused session, with code 1 or 2, gets an empty results map.
            if (answers.createSession == 0) {
                // Sent as a string, as the real portal does.
                results.insert(QStringLiteral("session_handle"), session);
            }
            respond(message, connection, sender, token,
                answers.createSessionResponse.value_or(QList<QVariant> { answers.createSession, results }));
            return true;
        }
        // BindShortcuts takes the session handle, the shortcut list, a parent window and the
        // options; the parent window is not read.
        if (message.member() == QLatin1String("BindShortcuts") && arguments.size() == 4) {
            const QString session = arguments.at(0).value<QDBusObjectPath>().path();
            const QList<BoundShortcut> shortcuts = readShortcuts(arguments.at(1));
            const QString token = toMap(arguments.at(3)).value(QStringLiteral("handle_token")).toString();
            {
                QMutexLocker lock(&m_portal.m_mutex);
                m_portal.m_calls.append(
                    { QStringLiteral("BindShortcuts"), session, shortcuts, token, requestPath(sender, token) });
            }
            if (answers.bindShortcutsError) {
                connection.send(message.createErrorReply(
                    QStringLiteral("org.freedesktop.portal.Error.Failed"), QStringLiteral("cannot bind")));
                return true;
            }
            QVariantMap results;
            // Only a successful bind reports shortcuts; boundIds decides which.
            if (answers.bindShortcuts == 0) {
                results.insert(QStringLiteral("shortcuts"), QVariant::fromValue(boundList(shortcuts, answers)));
            }
            // Returns just the request path and sends no Response; the test can send one later
            // with sendResponse(), using the requestPath recorded in calls().
            if (answers.holdBindShortcutsResponse) {
                connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(requestPath(sender, token)))));
                return true;
            }
            respond(message, connection, sender, token,
                answers.bindShortcutsResponse.value_or(QList<QVariant> { answers.bindShortcuts, results }));
            return true;
        }
        return false;
    }

private:
    // The shortcuts the portal reports bound.
    static QList<PortalShortcutEntry> boundList(const QList<BoundShortcut>& shortcuts, const Answers& answers)
    {
        QList<PortalShortcutEntry> list;
        for (const BoundShortcut& shortcut : shortcuts) {
            // With boundIds unset every requested shortcut is reported, otherwise only the listed
            // ids, in request order. Each entry echoes its description, and its preferred trigger
            // comes back as trigger_description.
            if (!answers.boundIds || answers.boundIds->contains(shortcut.id)) {
                QVariantMap properties;
                properties.insert(QStringLiteral("description"), shortcut.description);
                properties.insert(QStringLiteral("trigger_description"), shortcut.preferredTrigger);
                list.append({ shortcut.id, properties });
            }
        }
        return list;
    }

    static QString requestPath(const QString& sender, const QString& token)
    {
        // For example, sender element 1_42 and token t1 give
        // /org/freedesktop/portal/desktop/request/1_42/t1.
        return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    }

    // The reply carrying the request path is sent before the Response signal on that path.
    void respond(const QDBusMessage& message, const QDBusConnection& connection, const QString& sender,
        const QString& token, const QList<QVariant>& response)
    {
        const QString request = requestPath(sender, token);
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        connection.send(responseSignal(request, response));
    }

    // The owning portal; this object is destroyed with it.
    FakeDesktopPortal& m_portal;
    bool m_offers;
};

// An empty service gets a name built from the process id and this object's address, so portals in
// different processes or within one process never share a name. The connection name also includes
// the address, so each portal has its own bus connection.
FakeDesktopPortal::FakeDesktopPortal(bool offersShortcuts, const QString& service)
    : m_service(service.isEmpty() ? QStringLiteral("org.pindory.test.Portal.p%1_%2")
                                        .arg(QCoreApplication::applicationPid())
                                        .arg(reinterpret_cast<quintptr>(this))
                                  : service)
    , m_connectionName(QStringLiteral("fake-portal-%1").arg(reinterpret_cast<quintptr>(this)))
    , m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName))
    , m_object(std::make_unique<Object>(*this, offersShortcuts))
{
    // The shortcut entry types are registered before any reply can marshal a list of them.
    PortalShortcutEntry::registerDBusTypes();
    // The thread has to be running before the blocking invokeMethod below, or that call would wait
    // forever.
    m_thread.start();
    m_object->moveToThread(&m_thread);
    // Registered from the object's own thread, which QtDBus expects.
    QMetaObject::invokeMethod(
        m_object.get(), [this] { m_bus.registerVirtualObject(portalPath, m_object.get(), QDBusConnection::SubPath); },
        Qt::BlockingQueuedConnection);
    // The name is claimed only after the object is registered, so no call can reach it before a
    // handler exists.
    m_ownsService = m_bus.registerService(m_service);
}

FakeDesktopPortal::~FakeDesktopPortal()
{
    // Teardown runs in reverse order: the name is released so no new calls arrive, the object is
    // unregistered on its own thread, and only then is the thread stopped and the connection
    // closed.
    m_bus.unregisterService(m_service);
    QMetaObject::invokeMethod(
        m_object.get(), [this] { m_bus.unregisterObject(portalPath, QDBusConnection::UnregisterTree); },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    QDBusConnection::disconnectFromBus(m_connectionName);
}

QString FakeDesktopPortal::service() const
{
    return m_service;
}

void FakeDesktopPortal::setAnswers(const Answers& answers)
{
    // The new answers apply from the next message the handler reads; a message already being
    // handled keeps the copy it took.
    QMutexLocker lock(&m_mutex);
    m_answers = answers;
}

QList<FakeDesktopPortal::Call> FakeDesktopPortal::calls() const
{
    QMutexLocker lock(&m_mutex);
    // Returns a copy, so the test can inspect it while the portal thread keeps appending.
    return m_calls;
}

QString FakeDesktopPortal::sessionHandle() const
{
    QMutexLocker lock(&m_mutex);
    return m_sessionHandle;
}

void FakeDesktopPortal::sendResponse(const QString& requestPath, const QList<QVariant>& arguments)
{
    // Sent from the portal's own connection, so the signal carries the portal's unique name as its
    // sender, just like a Response the handler sends.
    m_bus.send(responseSignal(requestPath, arguments));
}

void FakeDesktopPortal::activate(const QString& shortcutId, const QString& sessionHandle)
{
    // Both signals carry the same session path, shortcut id, a fixed timestamp of 1000 and an
    // empty options map; Deactivated follows Activated at once.
    for (const char* name : { "Activated", "Deactivated" }) {
        QDBusMessage signal = QDBusMessage::createSignal(portalPath, shortcutsInterface, QLatin1String(name));
        // A session that was never created still needs a valid path.
        const QString session
            = sessionHandle.isEmpty() ? QStringLiteral("/org/freedesktop/portal/desktop/session/none") : sessionHandle;
        signal.setArguments(
            { QVariant::fromValue(QDBusObjectPath(session)), shortcutId, quint64(1000), QVariantMap() });
        m_bus.send(signal);
    }
}

} // namespace pindory
