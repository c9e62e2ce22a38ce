#include "DBusMenuExporter.h"

#include <QAction>
#include <QActionEvent>
#include <QBuffer>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QKeySequence>
#include <QMenu>
#include <QMetaObject>

namespace pindory::dbusmenu {

// One node of the layout, (ia{sv}av): the id, its properties and its children,
// each child wrapped in a variant.
struct LayoutItem {
    int id = 0;
    QVariantMap properties;
    QList<LayoutItem> children;
};

// The properties of one row, (ia{sv}).
struct ItemProperties {
    int id = 0;
    QVariantMap properties;
};

// The names of properties a row no longer has, (ias).
struct ItemPropertyNames {
    int id = 0;
    QStringList names;
};

QDBusArgument& operator<<(QDBusArgument& argument, const LayoutItem& item)
{
    argument.beginStructure();
    argument << item.id << item.properties;
    argument.beginArray(qMetaTypeId<QDBusVariant>());
    for (const LayoutItem& child : item.children) {
        argument << QDBusVariant(QVariant::fromValue(child));
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, LayoutItem& item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.beginArray();
    item.children.clear();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        item.children.append(qdbus_cast<LayoutItem>(child.variant()));
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const ItemProperties& item)
{
    argument.beginStructure();
    argument << item.id << item.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, ItemProperties& item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const ItemPropertyNames& item)
{
    argument.beginStructure();
    argument << item.id << item.names;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, ItemPropertyNames& item)
{
    argument.beginStructure();
    argument >> item.id >> item.names;
    argument.endStructure();
    return argument;
}

} // namespace pindory::dbusmenu

Q_DECLARE_METATYPE(pindory::dbusmenu::LayoutItem)
Q_DECLARE_METATYPE(pindory::dbusmenu::ItemProperties)
Q_DECLARE_METATYPE(pindory::dbusmenu::ItemPropertyNames)

namespace pindory {

using dbusmenu::ItemProperties;
using dbusmenu::ItemPropertyNames;
using dbusmenu::LayoutItem;

namespace {

void registerTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<LayoutItem>();
        qDBusRegisterMetaType<ItemProperties>();
        qDBusRegisterMetaType<QList<ItemProperties>>();
        qDBusRegisterMetaType<ItemPropertyNames>();
        qDBusRegisterMetaType<QList<ItemPropertyNames>>();
        qDBusRegisterMetaType<QList<QStringList>>();
        return true;
    }();
    Q_UNUSED(registered);
}

// A menu text in dbusmenu's notation: the mnemonic mark is "_", not "&".
QString labelText(const QString& text)
{
    QString label;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('_')) {
            label += QStringLiteral("__");
        } else if (c == QLatin1Char('&') && i + 1 < text.size()) {
            label += text.at(i + 1) == QLatin1Char('&') ? QStringLiteral("&") : QStringLiteral("_");
            if (text.at(i + 1) == QLatin1Char('&')) {
                ++i;
            }
        } else {
            label += c;
        }
    }
    return label;
}

// A key sequence as the key names of each chord ("Control", "Alt", "n").
QList<QStringList> shortcutParts(const QKeySequence& sequence)
{
    QList<QStringList> chords;
    for (int i = 0; i < sequence.count(); ++i) {
        const QKeyCombination combination = sequence[i];
        QStringList parts;
        const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
        if (modifiers & Qt::ControlModifier) {
            parts.append(QStringLiteral("Control"));
        }
        if (modifiers & Qt::AltModifier) {
            parts.append(QStringLiteral("Alt"));
        }
        if (modifiers & Qt::ShiftModifier) {
            parts.append(QStringLiteral("Shift"));
        }
        if (modifiers & Qt::MetaModifier) {
            parts.append(QStringLiteral("Super"));
        }
        const Qt::Key key = combination.key();
        QString name;
        switch (key) {
        case Qt::Key_Comma:
            name = QStringLiteral("comma");
            break;
        case Qt::Key_Period:
            name = QStringLiteral("period");
            break;
        case Qt::Key_Plus:
            name = QStringLiteral("plus");
            break;
        case Qt::Key_Minus:
            name = QStringLiteral("minus");
            break;
        default:
            name = QKeySequence(key).toString(QKeySequence::PortableText);
            if (name.size() == 1) {
                name = name.toLower();
            }
        }
        parts.append(name);
        chords.append(parts);
    }
    return chords;
}

QByteArray pngOf(const QIcon& icon)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    icon.pixmap(16).save(&buffer, "PNG");
    return bytes;
}

QVariantMap only(const QVariantMap& properties, const QStringList& names)
{
    if (names.isEmpty()) {
        return properties;
    }
    QVariantMap kept;
    for (const QString& name : names) {
        if (properties.contains(name)) {
            kept.insert(name, properties.value(name));
        }
    }
    return kept;
}

// A list of ids, however the bus handed it over.
QList<int> intList(const QVariant& value)
{
    if (value.canConvert<QDBusArgument>()) {
        return qdbus_cast<QList<int>>(value.value<QDBusArgument>());
    }
    return value.value<QList<int>>();
}

const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

} // namespace

const QString DBusMenuExporter::interfaceName = QStringLiteral("com.canonical.dbusmenu");

DBusMenuExporter::DBusMenuExporter(QDBusConnection bus, const QString& path, QObject* parent)
    : QDBusVirtualObject(parent)
    , m_bus(std::move(bus))
    , m_path(path)
{
    registerTypes();
    m_registered = m_bus.isConnected() && m_bus.registerVirtualObject(m_path, this);
}

DBusMenuExporter::~DBusMenuExporter()
{
    if (m_registered) {
        m_bus.unregisterObject(m_path);
    }
}

void DBusMenuExporter::setMenu(QMenu* menu)
{
    if (m_menu) {
        m_menu->removeEventFilter(this);
    }
    m_menu = menu;
    m_watchedMenu = menu;
    m_ids.clear();
    m_nextId = 1;
    if (m_menu) {
        m_menu->installEventFilter(this);
        for (QAction* action : m_menu->actions()) {
            idOf(action);
        }
    }
    announceLayout();
}

QMenu* DBusMenuExporter::menu() const
{
    return m_menu;
}

int DBusMenuExporter::idOf(QAction* action)
{
    auto found = m_ids.constFind(action);
    if (found != m_ids.cend()) {
        return *found;
    }
    const int id = m_nextId++;
    m_ids.insert(action, id);
    return id;
}

QAction* DBusMenuExporter::actionOf(int id) const
{
    if (!m_menu || id <= 0) {
        return nullptr;
    }
    for (QAction* action : m_menu->actions()) {
        if (m_ids.value(action) == id) {
            return action;
        }
    }
    return nullptr;
}

QVariantMap DBusMenuExporter::properties(const QAction* action)
{
    QVariantMap properties;
    properties.insert(QStringLiteral("visible"), action->isVisible());
    if (action->isSeparator()) {
        properties.insert(QStringLiteral("type"), QStringLiteral("separator"));
        return properties;
    }
    properties.insert(QStringLiteral("type"), QStringLiteral("standard"));
    properties.insert(QStringLiteral("label"), labelText(action->text()));
    properties.insert(QStringLiteral("enabled"), action->isEnabled());
    if (!action->icon().isNull()) {
        properties.insert(QStringLiteral("icon-data"), pngOf(action->icon()));
    }
    if (!action->shortcut().isEmpty()) {
        properties.insert(QStringLiteral("shortcut"), QVariant::fromValue(shortcutParts(action->shortcut())));
    }
    return properties;
}

QString DBusMenuExporter::introspect(const QString& path) const
{
    if (path != m_path) {
        return QString();
    }
    return QStringLiteral(
        "<interface name=\"com.canonical.dbusmenu\">\n"
        "  <property name=\"Version\" type=\"u\" access=\"read\"/>\n"
        "  <property name=\"TextDirection\" type=\"s\" access=\"read\"/>\n"
        "  <property name=\"Status\" type=\"s\" access=\"read\"/>\n"
        "  <property name=\"IconThemePath\" type=\"as\" access=\"read\"/>\n"
        "  <method name=\"GetLayout\"><arg type=\"i\" direction=\"in\"/><arg type=\"i\" direction=\"in\"/>"
        "<arg type=\"as\" direction=\"in\"/><arg type=\"u\" direction=\"out\"/>"
        "<arg type=\"(ia{sv}av)\" direction=\"out\"/></method>\n"
        "  <method name=\"GetGroupProperties\"><arg type=\"ai\" direction=\"in\"/><arg type=\"as\" direction=\"in\"/>"
        "<arg type=\"a(ia{sv})\" direction=\"out\"/></method>\n"
        "  <method name=\"GetProperty\"><arg type=\"i\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
        "<arg type=\"v\" direction=\"out\"/></method>\n"
        "  <method name=\"Event\"><arg type=\"i\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
        "<arg type=\"v\" direction=\"in\"/><arg type=\"u\" direction=\"in\"/></method>\n"
        "  <method name=\"EventGroup\"><arg type=\"a(isvu)\" direction=\"in\"/>"
        "<arg type=\"ai\" direction=\"out\"/></method>\n"
        "  <method name=\"AboutToShow\"><arg type=\"i\" direction=\"in\"/><arg type=\"b\" "
        "direction=\"out\"/></method>\n"
        "  <method name=\"AboutToShowGroup\"><arg type=\"ai\" direction=\"in\"/><arg type=\"ai\" direction=\"out\"/>"
        "<arg type=\"ai\" direction=\"out\"/></method>\n"
        "  <signal name=\"ItemsPropertiesUpdated\"><arg type=\"a(ia{sv})\"/><arg type=\"a(ias)\"/></signal>\n"
        "  <signal name=\"LayoutUpdated\"><arg type=\"u\"/><arg type=\"i\"/></signal>\n"
        "  <signal name=\"ItemActivationRequested\"><arg type=\"i\"/><arg type=\"u\"/></signal>\n"
        "</interface>\n");
}

bool DBusMenuExporter::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    if (message.path() != m_path || message.type() != QDBusMessage::MethodCallMessage) {
        return false;
    }
    const QList<QVariant> arguments = message.arguments();
    const QString member = message.member();
    const auto answer = [&](const QList<QVariant>& values) {
        if (message.isReplyRequired()) {
            connection.send(message.createReply(values));
        }
        return true;
    };
    const auto refuse = [&](const QString& why) {
        connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"), why));
        return true;
    };

    if (message.interface() == propertiesInterface) {
        QVariantMap values;
        values.insert(QStringLiteral("Version"), uint(3));
        values.insert(QStringLiteral("TextDirection"), QStringLiteral("ltr"));
        values.insert(QStringLiteral("Status"), QStringLiteral("normal"));
        values.insert(QStringLiteral("IconThemePath"), QStringList());
        if (member == QLatin1String("GetAll")) {
            return answer({ values });
        }
        if (member == QLatin1String("Get") && arguments.size() == 2 && values.contains(arguments.at(1).toString())) {
            return answer({ QVariant::fromValue(QDBusVariant(values.value(arguments.at(1).toString()))) });
        }
        connection.send(message.createErrorReply(
            QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"), QStringLiteral("no such property")));
        return true;
    }
    if (!message.interface().isEmpty() && message.interface() != interfaceName) {
        return false;
    }

    if (member == QLatin1String("GetLayout") && arguments.size() == 3) {
        const int parentId = arguments.at(0).toInt();
        const int depth = arguments.at(1).toInt();
        const QStringList names = arguments.at(2).toStringList();
        LayoutItem layout;
        layout.id = parentId;
        if (parentId == 0) {
            layout.properties = only({ { QStringLiteral("children-display"), QStringLiteral("submenu") } }, names);
            if (depth != 0 && m_menu) {
                for (QAction* action : m_menu->actions()) {
                    layout.children.append({ idOf(action), only(properties(action), names), {} });
                }
            }
        } else if (QAction* action = actionOf(parentId)) {
            layout.properties = only(properties(action), names);
        } else {
            return refuse(QStringLiteral("no such item"));
        }
        return answer({ m_revision, QVariant::fromValue(layout) });
    }
    if (member == QLatin1String("GetGroupProperties") && arguments.size() == 2) {
        QList<int> ids = intList(arguments.at(0));
        const QStringList names = arguments.at(1).toStringList();
        if (ids.isEmpty() && m_menu) {
            for (QAction* action : m_menu->actions()) {
                ids.append(idOf(action));
            }
        }
        QList<ItemProperties> result;
        for (const int id : ids) {
            if (QAction* action = actionOf(id)) {
                result.append({ id, only(properties(action), names) });
            }
        }
        return answer({ QVariant::fromValue(result) });
    }
    if (member == QLatin1String("GetProperty") && arguments.size() == 2) {
        QAction* action = actionOf(arguments.at(0).toInt());
        const QVariantMap values = action ? properties(action) : QVariantMap();
        const QString name = arguments.at(1).toString();
        if (!values.contains(name)) {
            return refuse(QStringLiteral("no such property"));
        }
        return answer({ QVariant::fromValue(QDBusVariant(values.value(name))) });
    }
    // A "clicked" row runs its action once the call is answered.
    const auto runEvent = [this](int id, const QString& eventId) {
        QAction* action = actionOf(id);
        if (!action && id != 0) {
            return false;
        }
        if (action && eventId == QLatin1String("clicked") && action->isEnabled() && !action->isSeparator()) {
            QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
        }
        return true;
    };
    if (member == QLatin1String("Event") && arguments.size() == 4) {
        if (!runEvent(arguments.at(0).toInt(), arguments.at(1).toString())) {
            return refuse(QStringLiteral("no such item"));
        }
        return answer({});
    }
    if (member == QLatin1String("EventGroup") && arguments.size() == 1) {
        QList<int> errors;
        const QDBusArgument events = arguments.at(0).value<QDBusArgument>();
        events.beginArray();
        while (!events.atEnd()) {
            int id = 0;
            QString eventId;
            QDBusVariant data;
            uint timestamp = 0;
            events.beginStructure();
            events >> id >> eventId >> data >> timestamp;
            events.endStructure();
            if (!runEvent(id, eventId)) {
                errors.append(id);
            }
        }
        events.endArray();
        return answer({ QVariant::fromValue(errors) });
    }
    if (member == QLatin1String("AboutToShow") && arguments.size() == 1) {
        return answer({ false });
    }
    if (member == QLatin1String("AboutToShowGroup") && arguments.size() == 1) {
        QList<int> errors;
        for (const int id : intList(arguments.at(0))) {
            if (id != 0 && !actionOf(id)) {
                errors.append(id);
            }
        }
        return answer({ QVariant::fromValue(QList<int>()), QVariant::fromValue(errors) });
    }
    return false;
}

bool DBusMenuExporter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedMenu.data()) {
        switch (event->type()) {
        case QEvent::ActionAdded:
            idOf(static_cast<QActionEvent*>(event)->action());
            announceLayout();
            break;
        case QEvent::ActionRemoved:
            m_ids.remove(static_cast<QActionEvent*>(event)->action());
            announceLayout();
            break;
        case QEvent::ActionChanged:
            announceProperties(static_cast<QActionEvent*>(event)->action());
            break;
        default:
            break;
        }
    }
    return QDBusVirtualObject::eventFilter(watched, event);
}

void DBusMenuExporter::announceLayout()
{
    ++m_revision;
    if (!m_registered) {
        return;
    }
    QDBusMessage signal = QDBusMessage::createSignal(m_path, interfaceName, QStringLiteral("LayoutUpdated"));
    signal << m_revision << 0;
    m_bus.send(signal);
}

void DBusMenuExporter::announceProperties(QAction* action)
{
    if (!m_registered) {
        return;
    }
    QDBusMessage signal = QDBusMessage::createSignal(m_path, interfaceName, QStringLiteral("ItemsPropertiesUpdated"));
    signal << QVariant::fromValue(QList<ItemProperties> { { idOf(action), properties(action) } })
           << QVariant::fromValue(QList<ItemPropertyNames>());
    m_bus.send(signal);
}

} // namespace pindory
