/*
 * Serves the org.kde.StatusNotifierWatcher interface at /StatusNotifierWatcher through a
 * QDBusVirtualObject that reads raw messages instead of a generated adaptor. The constructor opens
 * a private session-bus connection, starts a thread, moves the object onto it, registers the
 * object from that thread and only then claims the bus name. Item registrations are appended under
 * a mutex that registrations() also takes, because the object runs on the watcher thread while
 * tests read from theirs. The destructor undoes the steps in reverse order.
 */
#include "FakeStatusNotifierWatcher.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMetaObject>

namespace pindory {

namespace {

const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString watcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");

} // namespace

class FakeStatusNotifierWatcher::Object : public QDBusVirtualObject {
public:
    explicit Object(FakeStatusNotifierWatcher& watcher)
        : m_watcher(watcher)
    {
    }

    // Other paths get an empty string, so only the watcher path describes an interface.
    QString introspect(const QString& path) const override
    {
        if (path != watcherPath) {
            return QString();
        }
        return QStringLiteral(
            "<interface name=\"org.kde.StatusNotifierWatcher\">\n"
            "  <method name=\"RegisterStatusNotifierItem\"><arg type=\"s\" direction=\"in\"/></method>\n"
            "  <method name=\"RegisterStatusNotifierHost\"><arg type=\"s\" direction=\"in\"/></method>\n"
            "  <property name=\"RegisteredStatusNotifierItems\" type=\"as\" access=\"read\"/>\n"
            "  <property name=\"IsStatusNotifierHostRegistered\" type=\"b\" access=\"read\"/>\n"
            "  <property name=\"ProtocolVersion\" type=\"i\" access=\"read\"/>\n"
            "</interface>\n");
    }

    // Returning false leaves the message unhandled, which happens for other paths, unknown members
    // and a RegisterStatusNotifierItem call without exactly one argument.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.path() != watcherPath) {
            return false;
        }
        const QList<QVariant> arguments = message.arguments();
        // Get and GetAll are answered from one map built on each call, so the item list is always
        // current. Any member other than GetAll is treated as Get, which reads the property name
        // from the second argument. For example, Get("org.kde.StatusNotifierWatcher",
        // "ProtocolVersion") returns 0 wrapped in a variant.
        if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties")) {
            QVariantMap values;
            {
                // The list is copied under the lock so that a registration arriving at the same
                // time cannot change it halfway.
                QMutexLocker lock(&m_watcher.m_mutex);
                values.insert(QStringLiteral("RegisteredStatusNotifierItems"), m_watcher.m_registrations);
            }
            values.insert(QStringLiteral("IsStatusNotifierHostRegistered"), true);
            values.insert(QStringLiteral("ProtocolVersion"), 0);
            if (message.member() == QLatin1String("GetAll")) {
                connection.send(message.createReply(QVariant(values)));
            } else {
                const QString name = arguments.value(1).toString();
                connection.send(message.createReply(QVariant::fromValue(QDBusVariant(values.value(name)))));
            }
            return true;
        }
        if (message.member() == QLatin1String("RegisterStatusNotifierItem") && arguments.size() == 1) {
            const QString item = arguments.at(0).toString();
            {
                QMutexLocker lock(&m_watcher.m_mutex);
                m_watcher.m_registrations.append(item);
            }
            // The caller gets its reply before the StatusNotifierItemRegistered signal goes out on
            // the same connection.
            connection.send(message.createReply());
            QDBusMessage signal = QDBusMessage::createSignal(
                watcherPath, watcherInterface, QStringLiteral("StatusNotifierItemRegistered"));
            signal << item;
            connection.send(signal);
            return true;
        }
        // A host is acknowledged but not recorded, because IsStatusNotifierHostRegistered reports
        // true in every case.
        if (message.member() == QLatin1String("RegisterStatusNotifierHost")) {
            connection.send(message.createReply());
            return true;
        }
        return false;
    }

private:
    FakeStatusNotifierWatcher& m_watcher;
};

// The default name adds the process id and the object's address. With pid 4242 and address 4096 it
// becomes org.pindory.test.Watcher.p4242_4096. The connection name also includes the address, so
// each instance has a connection of its own.
FakeStatusNotifierWatcher::FakeStatusNotifierWatcher(const QString& service)
    : m_service(service.isEmpty() ? QStringLiteral("org.pindory.test.Watcher.p%1_%2")
                                        .arg(QCoreApplication::applicationPid())
                                        .arg(reinterpret_cast<quintptr>(this))
                                  : service)
    , m_connectionName(QStringLiteral("fake-watcher-%1").arg(reinterpret_cast<quintptr>(this)))
    , m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName))
    , m_object(std::make_unique<Object>(*this))
{
    // The thread must already run before the blocking queued call, or that call would wait
    // forever.
    m_thread.start();
    m_object->moveToThread(&m_thread);
    // Registered from the object's own thread, which QtDBus expects.
    QMetaObject::invokeMethod(
        m_object.get(), [this] { m_bus.registerVirtualObject(watcherPath, m_object.get()); },
        Qt::BlockingQueuedConnection);
    // Registering the name fails, leaving m_ownsService false, when the name already has an owner.
    m_ownsService = m_bus.registerService(m_service);
}

FakeStatusNotifierWatcher::~FakeStatusNotifierWatcher()
{
    // The name is released first so that no new calls are routed here. The object is then
    // unregistered on its own thread, and only after that are the thread and the connection
    // closed.
    m_bus.unregisterService(m_service);
    QMetaObject::invokeMethod(
        m_object.get(), [this] { m_bus.unregisterObject(watcherPath); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    QDBusConnection::disconnectFromBus(m_connectionName);
}

QStringList FakeStatusNotifierWatcher::registrations() const
{
    QMutexLocker lock(&m_mutex);
    return m_registrations;
}

} // namespace pindory
