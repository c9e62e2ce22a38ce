/*
 * Publishes a tray icon over D-Bus with the StatusNotifierItem protocol. A virtual object at a
 * fixed path answers property reads and the panel's method calls, a DBusMenuExporter serves the
 * menu at its own path, and show() claims a per-item bus name and registers it with the watcher.
 * Setters keep the state in members and announce changes with the protocol's signals; each
 * property read builds its value from those members. IconPixmap and ToolTip are the protocol's
 * structures; the constructor registers their marshalling operators once per process.
 */
#include "StatusNotifierItem.h"

#include "DBusArguments.h"
#include "DBusMenuExporter.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QImage>
#include <QMenu>
#include <QtEndian>

#include <atomic>
#include <optional>

namespace pindory::statusnotifier {

// One picture of the icon, (iiay): width, height and ARGB32 pixels in network byte order.
struct IconPixmap {
    int width = 0;
    int height = 0;
    // Holds width × height × 4 bytes, each pixel's ARGB word stored most significant byte first,
    // as pixmapsOf() fills it.
    QByteArray pixels;
};

// The tooltip, (sa(iiay)ss): icon name, icon pictures, title and description.
struct ToolTip {
    QString iconName;
    QList<IconPixmap> pixmaps;
    QString title;
    QString description;
};

// The field order matches (iiay); reordering the fields would change the wire type.
QDBusArgument& operator<<(QDBusArgument& argument, const IconPixmap& pixmap)
{
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.pixels;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, IconPixmap& pixmap)
{
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.pixels;
    argument.endStructure();
    return argument;
}

// The field order matches (sa(iiay)ss); the list of pictures goes through IconPixmap's operators,
// which registerTypes() registers.
QDBusArgument& operator<<(QDBusArgument& argument, const ToolTip& toolTip)
{
    argument.beginStructure();
    argument << toolTip.iconName << toolTip.pixmaps << toolTip.title << toolTip.description;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, ToolTip& toolTip)
{
    argument.beginStructure();
    argument >> toolTip.iconName >> toolTip.pixmaps >> toolTip.title >> toolTip.description;
    argument.endStructure();
    return argument;
}

} // namespace pindory::statusnotifier

// Lets QVariant::fromValue() hold these types, as itemProperties() does.
Q_DECLARE_METATYPE(pindory::statusnotifier::IconPixmap)
Q_DECLARE_METATYPE(pindory::statusnotifier::ToolTip)

namespace pindory {

using statusnotifier::IconPixmap;
using statusnotifier::ToolTip;

namespace {

void registerTypes()
{
    static const bool registered = [] {
        // The function-local static runs these once per process; QList<IconPixmap> must be
        // registered as well, for the a(iiay) properties.
        qDBusRegisterMetaType<IconPixmap>();
        qDBusRegisterMetaType<QList<IconPixmap>>();
        qDBusRegisterMetaType<ToolTip>();
        return true;
    }();
    Q_UNUSED(registered);
}

const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// The icon's pictures at the sizes panels draw.
QList<IconPixmap> pixmapsOf(const QIcon& icon)
{
    QList<IconPixmap> pixmaps;
    // A null icon gives an empty list, which is what the properties send when there is no picture.
    if (icon.isNull()) {
        return pixmaps;
    }
    QList<QSize> sizes = icon.availableSizes();
    if (sizes.isEmpty()) {
        // An icon that reports no sizes is drawn at a fixed set from 16 to 64 pixels.
        sizes = { QSize(16, 16), QSize(22, 22), QSize(24, 24), QSize(32, 32), QSize(48, 48), QSize(64, 64) };
    }
    for (const QSize& size : sizes) {
        // Converted so that each pixel is one native 32-bit ARGB word; the loop stores it
        // big-endian, so opaque red 0xFFFF0000 becomes the bytes FF FF 00 00 on any host.
        const QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
        if (image.isNull()) {
            continue;
        }
        // Computed in qsizetype so the product does not overflow int; a 64×64 picture takes 16384
        // bytes.
        QByteArray pixels(qsizetype(image.width()) * image.height() * 4, Qt::Uninitialized);
        auto* out = reinterpret_cast<quint32*>(pixels.data());
        for (int y = 0; y < image.height(); ++y) {
            // Each scan line is read through its own pointer instead of assuming one contiguous
            // buffer.
            const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                *out++ = qToBigEndian<quint32>(line[x]);
            }
        }
        pixmaps.append({ image.width(), image.height(), pixels });
    }
    return pixmaps;
}

} // namespace

const QString StatusNotifierItem::itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString StatusNotifierItem::itemPath = QStringLiteral("/StatusNotifierItem");
const QString StatusNotifierItem::menuPath = QStringLiteral("/MenuBar");
const QString StatusNotifierItem::defaultWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString StatusNotifierItem::watcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString StatusNotifierItem::watcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");

// The item's object on the bus: its properties and the methods panels call.
class StatusNotifierItem::Object : public QDBusVirtualObject {
public:
    // The item owns this object through m_object; the item's destructor unregisters the path
    // before m_object is freed, so the bus stops calling in first.
    explicit Object(StatusNotifierItem& item)
        : m_item(item)
    {
    }

    QString introspect(const QString& path) const override
    {
        // Introspection data is given only for the item's path; any other path gets an empty
        // string.
        if (path != itemPath) {
            return QString();
        }
        return QStringLiteral("<interface name=\"org.kde.StatusNotifierItem\">\n"
                              "  <property name=\"Category\" type=\"s\" access=\"read\"/>\n"
                              "  <property name=\"Id\" type=\"s\" access=\"read\"/>\n"
                              "  <property name=\"Title\" type=\"s\" access=\"read\"/>\n"
                              "  <property name=\"Status\" type=\"s\" access=\"read\"/>\n"
                              "  <property name=\"WindowId\" type=\"i\" access=\"read\"/>\n"
                              "  <property name=\"IconThemePath\" type=\"s\" access=\"read\"/>\n"
                              "  <property name=\"IconName\" type=\"s\" access=\"read\"/>\n"
                              "  <property name=\"IconPixmap\" type=\"a(iiay)\" access=\"read\"/>\n"
                              "  <property name=\"OverlayIconName\" type=\"s\" access=\"read\"/>\n"
                              "  <property name=\"OverlayIconPixmap\" type=\"a(iiay)\" access=\"read\"/>\n"
                              "  <property name=\"AttentionIconName\" type=\"s\" access=\"read\"/>\n"
                              "  <property name=\"AttentionIconPixmap\" type=\"a(iiay)\" access=\"read\"/>\n"
                              "  <property name=\"AttentionMovieName\" type=\"s\" access=\"read\"/>\n"
                              "  <property name=\"ToolTip\" type=\"(sa(iiay)ss)\" access=\"read\"/>\n"
                              "  <property name=\"ItemIsMenu\" type=\"b\" access=\"read\"/>\n"
                              "  <property name=\"Menu\" type=\"o\" access=\"read\"/>\n"
                              "  <property name=\"XAyatanaLabel\" type=\"s\" access=\"read\"/>\n"
                              "  <property name=\"XAyatanaLabelGuide\" type=\"s\" access=\"read\"/>\n"
                              "  <method name=\"ContextMenu\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
                              "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>\n"
                              "  <method name=\"Activate\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
                              "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>\n"
                              "  <method name=\"SecondaryActivate\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
                              "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>\n"
                              "  <method name=\"Scroll\"><arg name=\"delta\" type=\"i\" direction=\"in\"/>"
                              "<arg name=\"orientation\" type=\"s\" direction=\"in\"/></method>\n"
                              "  <signal name=\"NewTitle\"/>\n"
                              "  <signal name=\"NewIcon\"/>\n"
                              "  <signal name=\"NewAttentionIcon\"/>\n"
                              "  <signal name=\"NewOverlayIcon\"/>\n"
                              "  <signal name=\"NewToolTip\"/>\n"
                              "  <signal name=\"NewStatus\"><arg name=\"status\" type=\"s\"/></signal>\n"
                              "  <signal name=\"XAyatanaNewLabel\"><arg name=\"label\" type=\"s\"/>"
                              "<arg name=\"guide\" type=\"s\"/></signal>\n"
                              "</interface>\n");
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // Signals, replies and calls to other paths return false, leaving them to the connection's
        // other handlers.
        if (message.path() != itemPath || message.type() != QDBusMessage::MethodCallMessage) {
            return false;
        }
        return DBusArguments::send(connection, message, answer(message));
    }

    // The answer to a call of the item's interface or of its properties,
    // nullopt for a method it does not have. Arguments are read only once
    // their signature is the method's.
    std::optional<QDBusMessage> answer(const QDBusMessage& message)
    {
        static constexpr DBusArguments::Method itemMethods[] = {
            { QLatin1String("Activate"), QLatin1String("ii") },
            { QLatin1String("ContextMenu"), QLatin1String("ii") },
            { QLatin1String("SecondaryActivate"), QLatin1String("ii") },
            { QLatin1String("Scroll"), QLatin1String("is") },
            { QLatin1String("XAyatanaSecondaryActivate"), QLatin1String("u") },
        };
        // A call that methodOf() does not match gets nullopt.
        const DBusArguments::Method* method = DBusArguments::methodOf(message, itemInterface, itemMethods);
        if (!method) {
            return std::nullopt;
        }
        // A known method with other argument types gets an error reply before any argument is
        // read, so the at() calls below always find their arguments.
        if (message.signature() != method->signature) {
            return DBusArguments::wrongSignature(message, method->signature);
        }
        const QList<QVariant> arguments = message.arguments();
        const QString member = message.member();
        if (message.interface() == propertiesInterface) {
            const QString interface = arguments.at(0).toString();
            // An empty interface name counts as the item's own, so Get("", "Title") is answered.
            if (!interface.isEmpty() && interface != itemInterface) {
                return message.createErrorReply(QDBusError::UnknownInterface, QStringLiteral("no such interface"));
            }
            if (member == QLatin1String("GetAll")) {
                return message.createReply(m_item.itemProperties());
            }
            // Get and Set both look the name up first, so Set of an unknown name gets
            // UnknownProperty and Set of a known one gets PropertyReadOnly.
            const QVariant value = m_item.itemProperty(arguments.at(1).toString());
            if (!value.isValid()) {
                return message.createErrorReply(QDBusError::UnknownProperty, QStringLiteral("no such property"));
            }
            if (member == QLatin1String("Set")) {
                return message.createErrorReply(
                    QDBusError::PropertyReadOnly, QStringLiteral("the property is read-only"));
            }
            // Wrapped in QDBusVariant so the reply carries a single v, as Get returns.
            return message.createReply(QVariant::fromValue(QDBusVariant(value)));
        }
        if (member == QLatin1String("Activate")) {
            // Panels that leave the click to the item: it opens the menu, as a click on the icon does.
            QMetaObject::invokeMethod(
                &m_item, [item = &m_item] { Q_EMIT item->activated(); }, Qt::QueuedConnection);
        } else if (member == QLatin1String("ContextMenu")) {
            // The panel's coordinates are used as the global position at which the menu pops up.
            const QPoint at(arguments.at(0).toInt(), arguments.at(1).toInt());
            QMetaObject::invokeMethod(
                &m_item,
                [item = &m_item, at] {
                    // The menu is checked when the queued call runs, since it may have been
                    // cleared by then.
                    if (item->menu()) {
                        item->menu()->popup(at);
                    }
                },
                Qt::QueuedConnection);
        }
        // SecondaryActivate, Scroll and XAyatanaSecondaryActivate get an empty reply and have no
        // effect.
        return message.createReply();
    }

private:
    StatusNotifierItem& m_item;
};

StatusNotifierItem::StatusNotifierItem(
    QDBusConnection bus, const QString& id, const QString& name, const QString& watcherService, QObject* parent)
    : StatusItem(parent)
    , m_bus(std::move(bus))
    , m_id(id)
    , m_name(name)
    , m_watcherService(watcherService)
    , m_object(std::make_unique<Object>(*this))
{
    registerTypes();
    // One name per item, as the protocol asks: the process id and a count.
    static std::atomic<int> count { 0 };
    // For example, the second item made in process 1234 is named
    // "org.kde.StatusNotifierItem-1234-2"; the atomic counter keeps names distinct across items.
    m_service = QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(QCoreApplication::applicationPid()).arg(++count);
    // Without a connection or with a failed registration, m_objectRegistered stays false and
    // announce() sends nothing.
    m_objectRegistered = m_bus.isConnected() && m_bus.registerVirtualObject(itemPath, m_object.get());
    m_menuExporter = std::make_unique<DBusMenuExporter>(m_bus, menuPath);
}

StatusNotifierItem::~StatusNotifierItem()
{
    // The name is released only if show() claimed it and hide() has not released it already.
    if (m_shown) {
        m_bus.unregisterService(m_service);
    }
    if (m_objectRegistered) {
        m_bus.unregisterObject(itemPath);
    }
}

QVariantMap StatusNotifierItem::itemProperties() const
{
    QVariantMap values;
    // Category and Status are fixed, so the item always reports itself as an active application
    // status.
    values.insert(QStringLiteral("Category"), QStringLiteral("ApplicationStatus"));
    values.insert(QStringLiteral("Id"), m_id);
    values.insert(QStringLiteral("Title"), m_name);
    values.insert(QStringLiteral("Status"), QStringLiteral("Active"));
    values.insert(QStringLiteral("WindowId"), 0);
    values.insert(QStringLiteral("IconThemePath"), QString());
    values.insert(QStringLiteral("IconName"), m_icon.name());
    // Before the first setIcon(), m_iconPixmaps is invalid; an empty list keeps the a(iiay) type
    // on the wire.
    values.insert(QStringLiteral("IconPixmap"),
        m_iconPixmaps.isValid() ? m_iconPixmaps : QVariant::fromValue(QList<IconPixmap>()));
    values.insert(QStringLiteral("OverlayIconName"), QString());
    values.insert(QStringLiteral("OverlayIconPixmap"), QVariant::fromValue(QList<IconPixmap>()));
    values.insert(QStringLiteral("AttentionIconName"), QString());
    values.insert(QStringLiteral("AttentionIconPixmap"), QVariant::fromValue(QList<IconPixmap>()));
    values.insert(QStringLiteral("AttentionMovieName"), QString());
    // Only the tooltip's title field carries text; the icon fields and description are empty.
    values.insert(QStringLiteral("ToolTip"), QVariant::fromValue(ToolTip { QString(), {}, m_toolTip, QString() }));
    // A click on the icon opens the menu.
    values.insert(QStringLiteral("ItemIsMenu"), true);
    values.insert(QStringLiteral("Menu"), QVariant::fromValue(QDBusObjectPath(menuPath)));
    // The label and its guide are both the title.
    values.insert(QStringLiteral("XAyatanaLabel"), m_title);
    values.insert(QStringLiteral("XAyatanaLabelGuide"), m_title);
    return values;
}

QVariant StatusNotifierItem::itemProperty(const QString& name) const
{
    // Each call builds the whole map; an unknown name gives an invalid QVariant, which answer()
    // turns into UnknownProperty.
    return itemProperties().value(name);
}

void StatusNotifierItem::setIcon(const QIcon& icon)
{
    // Unlike the other setters, this one announces even when the icon is unchanged.
    m_icon = icon;
    // Drawn once here, not at each reading of the property.
    m_iconPixmaps = QVariant::fromValue(pixmapsOf(m_icon));
    announce(QStringLiteral("NewIcon"));
}

void StatusNotifierItem::setToolTip(const QString& text)
{
    // Unchanged text sends no signal.
    if (text == m_toolTip) {
        return;
    }
    m_toolTip = text;
    announce(QStringLiteral("NewToolTip"));
}

QMenu* StatusNotifierItem::menu() const
{
    return m_menu;
}

void StatusNotifierItem::setMenu(QMenu* menu)
{
    // Kept for ContextMenu popups and passed to the exporter, which serves the menu at menuPath.
    m_menu = menu;
    m_menuExporter->setMenu(menu);
}

void StatusNotifierItem::setTitle(const QString& title)
{
    if (title == m_title) {
        return;
    }
    m_title = title;
    // Panels that read the label take the Ayatana signal; others follow the
    // properties' change.
    announce(QStringLiteral("XAyatanaNewLabel"), { m_title, m_title });
    // PropertiesChanged carries the new values as itemProperty() reads them.
    announceChanged({ QStringLiteral("XAyatanaLabel"), QStringLiteral("XAyatanaLabelGuide") });
}

bool StatusNotifierItem::isAvailable() const
{
    // True only while some client owns the watcher's name; the check queries the bus daemon and
    // waits for its answer.
    return m_bus.isConnected() && m_bus.interface() && m_bus.interface()->isServiceRegistered(m_watcherService);
}

void StatusNotifierItem::show()
{
    if (!m_bus.isConnected()) {
        return;
    }
    if (!m_shown) {
        m_shown = true;
        // The name is claimed once; calling show() again only repeats the registration with the
        // watcher.
        m_bus.registerService(m_service);
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        m_watcherService, watcherPath, watcherInterface, QStringLiteral("RegisterStatusNotifierItem"));
    call << m_service;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        // The && m_shown test makes a hide() before the answer leave m_registered false, and
        // registrationFinished(false) is emitted.
        m_registered = !finished->isError() && m_shown;
        Q_EMIT registrationFinished(m_registered);
    });
}

void StatusNotifierItem::hide()
{
    if (!m_shown) {
        return;
    }
    m_shown = false;
    // m_registered is cleared at once; an answer still due from show() then reports false.
    m_registered = false;
    m_bus.unregisterService(m_service);
}

void StatusNotifierItem::announce(const QString& signalName, const QList<QVariant>& arguments)
{
    // Without the object on the bus, the signals would name a path that no one answers, so nothing
    // is sent.
    if (!m_objectRegistered) {
        return;
    }
    QDBusMessage signal = QDBusMessage::createSignal(itemPath, itemInterface, signalName);
    signal.setArguments(arguments);
    m_bus.send(signal);
}

void StatusNotifierItem::announceChanged(const QStringList& names)
{
    if (!m_objectRegistered) {
        return;
    }
    QVariantMap changed;
    for (const QString& name : names) {
        changed.insert(name, itemProperty(name));
    }
    QDBusMessage signal
        = QDBusMessage::createSignal(itemPath, propertiesInterface, QStringLiteral("PropertiesChanged"));
    // The invalidated list is empty because each changed value is sent in full.
    signal << itemInterface << changed << QStringList();
    m_bus.send(signal);
}

} // namespace pindory
