/*
 * Acts as a tray host in tests. It opens its own session-bus connection, subscribes to an item's
 * change signals and logs them, and reads item properties and the dbusmenu layout through method
 * calls. Each call is sent asynchronously and then polled while events are processed. A call that
 * fails, or does not finish within ten seconds, yields nothing.
 */
#include "FakeStatusNotifierHost.h"

#include <QDBusArgument>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QTest>
#include <QtEndian>

namespace pindory {

namespace {

const QString itemPath = QStringLiteral("/StatusNotifierItem");
const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");

// Properties.Get returns its value inside a variant; this removes that one layer and leaves other
// values as they are.
QVariant unwrap(const QVariant& value)
{
    if (value.canConvert<QDBusVariant>()) {
        return value.value<QDBusVariant>().variant();
    }
    return value;
}

// Reads a dbusmenu (ia{sv}av) node, recursing into each child, which comes as a variant holding
// another node.
FakeStatusNotifierHost::MenuNode readNode(const QDBusArgument& argument)
{
    FakeStatusNotifierHost::MenuNode node;
    argument.beginStructure();
    argument >> node.id >> node.properties;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        node.children.append(readNode(child.variant().value<QDBusArgument>()));
    }
    argument.endArray();
    argument.endStructure();
    return node;
}

} // namespace

FakeStatusNotifierHost::FakeStatusNotifierHost()
    : m_connectionName(QStringLiteral("fake-host-%1").arg(reinterpret_cast<quintptr>(this)))
    , m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName))
{
}

FakeStatusNotifierHost::~FakeStatusNotifierHost()
{
    QDBusConnection::disconnectFromBus(m_connectionName);
}

bool FakeStatusNotifierHost::eventually(const std::function<bool()>& condition)
{
    // Polls every 5 ms while processing events, for at most 10 seconds; the condition is checked
    // before the deadline, so one that has already come true still passes.
    const QDeadlineTimer deadline(10000);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QTest::qWait(5);
    }
    return true;
}

void FakeStatusNotifierHost::watch(const QString& service)
{
    // XAyatanaNewLabel is watched alongside the standard item signals, and menu signals are
    // matched on any object path because the menu's path is not known here.
    for (const char* name : { "NewIcon", "NewToolTip", "NewTitle", "XAyatanaNewLabel" }) {
        m_bus.connect(service, itemPath, itemInterface, QLatin1String(name), this, SLOT(received(QDBusMessage)));
    }
    m_bus.connect(service, itemPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"), this, SLOT(received(QDBusMessage)));
    for (const char* name : { "LayoutUpdated", "ItemsPropertiesUpdated" }) {
        m_bus.connect(service, QString(), menuInterface, QLatin1String(name), this, SLOT(received(QDBusMessage)));
    }
}

void FakeStatusNotifierHost::received(const QDBusMessage& message)
{
    // Only the member name and arguments are kept; sender and path are dropped.
    m_signals.append({ message.member(), message.arguments() });
}

QDBusMessage FakeStatusNotifierHost::send(const QDBusMessage& call)
{
    // An asynchronous call polled through eventually() keeps events processed while this thread
    // waits for the reply.
    QDBusPendingCall pending = m_bus.asyncCall(call);
    if (!eventually([&pending] { return pending.isFinished(); })) {
        // On timeout the result is an invalid message, which call() treats like an error.
        return QDBusMessage();
    }
    return pending.reply();
}

std::optional<QDBusMessage> FakeStatusNotifierHost::call(const QDBusMessage& message)
{
    const QDBusMessage reply = send(message);
    // Error replies and timeouts both become nullopt.
    if (reply.type() != QDBusMessage::ReplyMessage) {
        return std::nullopt;
    }
    return reply;
}

QVariant FakeStatusNotifierHost::itemProperty(const QString& service, const QString& name)
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        service, itemPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    // Get takes the interface name, then the property name.
    get << itemInterface << name;
    const auto reply = call(get);
    if (!reply || reply->arguments().isEmpty()) {
        return QVariant();
    }
    return unwrap(reply->arguments().at(0));
}

QImage FakeStatusNotifierHost::iconPixmap(const QString& service)
{
    const QVariant value = itemProperty(service, QStringLiteral("IconPixmap"));
    QImage largest;
    if (!value.canConvert<QDBusArgument>()) {
        return largest;
    }
    const QDBusArgument argument = value.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        int width = 0;
        int height = 0;
        QByteArray pixels;
        argument.beginStructure();
        argument >> width >> height >> pixels;
        argument.endStructure();
        // An entry is skipped when its byte count isn't width × height × 4, or when it is no wider
        // than the best so far. For example, after a 16-wide entry, a 32×32 entry with 4096 bytes
        // replaces it, but a second 16-wide entry does not.
        if (width * height * 4 != pixels.size() || width <= largest.width()) {
            continue;
        }
        QImage image(width, height, QImage::Format_ARGB32);
        const auto* in = reinterpret_cast<const quint32*>(pixels.constData());
        for (int y = 0; y < height; ++y) {
            auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                // Each pixel is a big-endian ARGB word, converted to host order for Format_ARGB32.
                line[x] = qFromBigEndian<quint32>(*in++);
            }
        }
        largest = image;
    }
    argument.endArray();
    return largest;
}

QString FakeStatusNotifierHost::toolTipTitle(const QString& service)
{
    const QVariant value = itemProperty(service, QStringLiteral("ToolTip"));
    if (!value.canConvert<QDBusArgument>()) {
        return QString();
    }
    const QDBusArgument argument = value.value<QDBusArgument>();
    QString iconName;
    QString title;
    QString description;
    // ToolTip is (sa(iiay)ss): the icon name and the icon pixmaps are read only to get past them
    // to the title, and the description is read and dropped.
    argument.beginStructure();
    argument >> iconName;
    argument.beginArray();
    while (!argument.atEnd()) {
        int width = 0;
        int height = 0;
        QByteArray pixels;
        argument.beginStructure();
        argument >> width >> height >> pixels;
        argument.endStructure();
    }
    argument.endArray();
    argument >> title >> description;
    argument.endStructure();
    return title;
}

std::optional<FakeStatusNotifierHost::MenuNode> FakeStatusNotifierHost::menuLayout(
    const QString& service, const QString& menuPath)
{
    QDBusMessage get = QDBusMessage::createMethodCall(service, menuPath, menuInterface, QStringLiteral("GetLayout"));
    // Parent id 0, depth -1 and an empty property list ask for the whole tree with every property.
    get << 0 << -1 << QStringList();
    const auto reply = call(get);
    // The reply is the layout revision followed by the root node; only the node is read.
    if (!reply || reply->arguments().size() != 2) {
        return std::nullopt;
    }
    return readNode(reply->arguments().at(1).value<QDBusArgument>());
}

bool FakeStatusNotifierHost::menuEvent(const QString& service, const QString& menuPath, int id, const QString& eventId)
{
    QDBusMessage event = QDBusMessage::createMethodCall(service, menuPath, menuInterface, QStringLiteral("Event"));
    // Event takes the item id, an event id such as clicked, a variant payload (an empty string
    // here) and a timestamp of 0.
    event << id << eventId << QVariant::fromValue(QDBusVariant(QString())) << uint(0);
    // True when the menu replied without an error.
    return call(event).has_value();
}

bool FakeStatusNotifierHost::callItem(const QString& service, const QString& method, const QList<QVariant>& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, itemPath, itemInterface, method);
    message.setArguments(arguments);
    // True when the item replied without an error; any reply values are dropped.
    return call(message).has_value();
}

} // namespace pindory
