/*
 * Publishes a QMenu on the bus as a flat com.canonical.dbusmenu tree and answers calls through
 * handleMessage as a virtual object. Each QAction gets a positive id counting up from 1. Its
 * dbusmenu properties are computed once into m_rowProperties, with icons cached as PNG by their
 * cache key. An event filter on the menu keeps the ids and caches current as actions are added,
 * removed or changed, and sends LayoutUpdated or ItemsPropertiesUpdated. Each incoming call is
 * matched to a method, checked against that method's signature, then dispatched by member. Lists
 * sent by the caller are read only up to a bound taken from the menu's size.
 */
#include "DBusMenuExporter.h"

#include "DBusArguments.h"

#include <QAction>
#include <QActionEvent>
#include <QBuffer>
#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QKeySequence>
#include <QMenu>
#include <QMetaObject>
#include <QSet>

#include <functional>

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
    // Children form an av: each child is wrapped in a QDBusVariant that holds a LayoutItem, so the
    // type must be a registered metatype.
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
        // qdbus_cast unwraps each nested child through this same operator, one level at a time.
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

// Declaring the metatypes lets these structs travel inside QVariant and QDBusVariant.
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
    // The static initializer runs the registration once per process, however many exporters are
    // made.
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
    // Every '_' is doubled so that it stays literal, '&&' becomes a single '&', and a single '&'
    // before a character becomes the '_' mnemonic mark. For example, "&Save_As && Close" becomes
    // "_Save__As & Close". A lone '&' at the very end is kept as it is.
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
        // Each chord becomes its own list: first the modifiers in the fixed order Control, Alt,
        // Shift, Super, then the key name.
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
        // These punctuation keys are sent as names rather than as their characters.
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
            // Other keys take Qt's portable name, and single characters are lowercased. So Ctrl+N
            // gives ["Control", "n"], while "F5" keeps its case.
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
    // The icon is always rendered at 16 pixels and encoded as PNG.
    icon.pixmap(16).save(&buffer, "PNG");
    return bytes;
}

// The properties among `names` (all when there are none).
QVariantMap only(const QVariantMap& properties, const QSet<QString>& names)
{
    // An empty name set means every property is kept.
    if (names.isEmpty()) {
        return properties;
    }
    QVariantMap kept;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        if (names.contains(it.key())) {
            kept.insert(it.key(), it.value());
        }
    }
    return kept;
}

QVariantMap propertiesOf(const QAction* action, const std::function<QByteArray(const QIcon&)>& iconData)
{
    QVariantMap properties;
    // A separator gets only "visible" and "type"; label, enabled, icon and shortcut are left out.
    properties.insert(QStringLiteral("visible"), action->isVisible());
    if (action->isSeparator()) {
        properties.insert(QStringLiteral("type"), QStringLiteral("separator"));
        return properties;
    }
    properties.insert(QStringLiteral("type"), QStringLiteral("standard"));
    properties.insert(QStringLiteral("label"), labelText(action->text()));
    properties.insert(QStringLiteral("enabled"), action->isEnabled());
    // The icon reaches bytes through the given function, which lets makeProperties cache the PNG
    // while properties() encodes it each time.
    if (!action->icon().isNull()) {
        properties.insert(QStringLiteral("icon-data"), iconData(action->icon()));
    }
    if (!action->shortcut().isEmpty()) {
        properties.insert(QStringLiteral("shortcut"), QVariant::fromValue(shortcutParts(action->shortcut())));
    }
    return properties;
}

// The methods of the menu's interface and the signature of their arguments.
constexpr DBusArguments::Method menuMethods[] = {
    { QLatin1String("GetLayout"), QLatin1String("iias") },
    { QLatin1String("GetGroupProperties"), QLatin1String("aias") },
    { QLatin1String("GetProperty"), QLatin1String("is") },
    { QLatin1String("Event"), QLatin1String("isvu") },
    { QLatin1String("EventGroup"), QLatin1String("a(isvu)") },
    { QLatin1String("AboutToShow"), QLatin1String("i") },
    { QLatin1String("AboutToShowGroup"), QLatin1String("ai") },
};

// dbusmenu has a dozen properties; a client that asks for more names asks for nothing we have.
constexpr qsizetype maxPropertyNames = 64;

// The names of an "as" argument, nullopt when there are too many.
std::optional<QSet<QString>> propertyNames(const QVariant& argument)
{
    // The whole list is converted before its size is checked. More than 64 names refuses the call.
    const QStringList names = argument.toStringList();
    if (names.size() > maxPropertyNames) {
        return std::nullopt;
    }
    return QSet<QString>(names.cbegin(), names.cend());
}

} // namespace

const QString DBusMenuExporter::interfaceName = QStringLiteral("com.canonical.dbusmenu");

DBusMenuExporter::DBusMenuExporter(QDBusConnection bus, const QString& path, QObject* parent)
    : QDBusVirtualObject(parent)
    , m_bus(std::move(bus))
    , m_path(path)
{
    registerTypes();
    // Registration happens only on a connected bus. If it fails, the exporter still tracks the
    // menu but sends no signals and unregisters nothing.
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
    // The filter moves from the old menu to the new one.
    if (m_menu) {
        m_menu->removeEventFilter(this);
    }
    m_menu = menu;
    m_watchedMenu = menu;
    // Ids restart at 1 and every cache is dropped, so ids from the previous menu no longer name
    // anything.
    m_ids.clear();
    m_rowProperties.clear();
    m_iconData.clear();
    m_nextId = 1;
    if (m_menu) {
        m_menu->installEventFilter(this);
        // Actions are numbered in menu order: the first is 1, the second 2, and so on.
        for (QAction* action : m_menu->actions()) {
            idOf(action);
        }
    }
    // The revision rises even when no menu is set, which tells a client to fetch the layout again.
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
    // Ids only grow. An action that is removed and added back gets a new id, and no id is reused
    // until the next setMenu.
    const int id = m_nextId++;
    m_ids.insert(action, id);
    return id;
}

QAction* DBusMenuExporter::actionOf(int id) const
{
    // Id 0 is the root and never an action, and negative ids name nothing.
    if (!m_menu || id <= 0) {
        return nullptr;
    }
    // The search runs over the menu's current actions, so an id is valid only while its action is
    // in the menu. m_ids.value gives 0 for an action without an id, which never matches a valid
    // id.
    for (QAction* action : m_menu->actions()) {
        if (m_ids.value(action) == id) {
            return action;
        }
    }
    return nullptr;
}

QVariantMap DBusMenuExporter::properties(const QAction* action)
{
    return propertiesOf(action, pngOf);
}

QVariantMap DBusMenuExporter::makeProperties(const QAction* action)
{
    return propertiesOf(action, [this](const QIcon& icon) {
        // Icons are keyed by cacheKey, so an icon shared by several actions is encoded once. The
        // cache lasts until the next setMenu.
        auto found = m_iconData.constFind(icon.cacheKey());
        if (found == m_iconData.cend()) {
            found = m_iconData.insert(icon.cacheKey(), pngOf(icon));
        }
        return *found;
    });
}

QVariantMap DBusMenuExporter::rowProperties(QAction* action)
{
    auto found = m_rowProperties.constFind(action);
    if (found == m_rowProperties.cend()) {
        // Properties are computed once per action and reused until announceProperties replaces
        // them or the action is removed.
        found = m_rowProperties.insert(action, makeProperties(action));
    }
    return *found;
}

QVariantMap DBusMenuExporter::itemProperties(int id)
{
    QAction* action = actionOf(id);
    return action ? rowProperties(action) : QVariantMap();
}

qsizetype DBusMenuExporter::idLimit() const
{
    // The limit is one more than the number of actions, leaving room for every row plus the root.
    // A menu of 5 actions allows lists of 6 ids.
    return (m_menu ? m_menu->actions().size() : 0) + 1;
}

QString DBusMenuExporter::introspect(const QString& path) const
{
    // Other paths under ours are not described.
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
    // Signals, replies and calls to other paths are left to other handlers.
    if (message.path() != m_path || message.type() != QDBusMessage::MethodCallMessage) {
        return false;
    }
    // A nullopt answer makes send return false, meaning the call was not ours.
    return DBusArguments::send(connection, message, answer(message));
}

std::optional<QDBusMessage> DBusMenuExporter::answer(const QDBusMessage& call)
{
    const DBusArguments::Method* method = DBusArguments::methodOf(call, interfaceName, menuMethods);
    if (!method) {
        return std::nullopt;
    }
    // The exact signature is compared before any argument is read, so every arguments.at(i) below
    // exists and has the expected type.
    if (call.signature() != method->signature) {
        return DBusArguments::wrongSignature(call, method->signature);
    }
    const QList<QVariant> arguments = call.arguments();
    const QString member = call.member();
    // Every call on the Properties interface goes to answerProperties, whatever its member.
    if (call.interface() == DBusArguments::propertiesInterface) {
        return answerProperties(call, arguments);
    }
    if (member == QLatin1String("GetLayout")) {
        return answerLayout(call, arguments);
    }
    if (member == QLatin1String("GetGroupProperties")) {
        return answerGroupProperties(call, arguments);
    }
    if (member == QLatin1String("GetProperty")) {
        // An unknown id gives an empty map, so a missing item and a missing property produce the
        // same error.
        const QVariantMap values = itemProperties(arguments.at(0).toInt());
        const QString name = arguments.at(1).toString();
        if (!values.contains(name)) {
            return DBusArguments::invalid(call, QStringLiteral("no such item or property"));
        }
        return call.createReply(QVariant::fromValue(QDBusVariant(values.value(name))));
    }
    if (member == QLatin1String("Event")) {
        if (!runEvent(arguments.at(0).toInt(), arguments.at(1).toString())) {
            return DBusArguments::invalid(call, QStringLiteral("no such item"));
        }
        return call.createReply();
    }
    if (member == QLatin1String("EventGroup")) {
        return answerEventGroup(call, arguments);
    }
    if (member == QLatin1String("AboutToShow")) {
        const int id = arguments.at(0).toInt();
        // Id 0, the root, is always accepted, and the reply is always false.
        if (id != 0 && !actionOf(id)) {
            return DBusArguments::invalid(call, QStringLiteral("no such item"));
        }
        return call.createReply(false);
    }
    // AboutToShowGroup
    const std::optional<QList<int>> ids = DBusArguments::intList(arguments.at(0), idLimit());
    if (!ids) {
        return DBusArguments::invalid(call, QStringLiteral("more ids than the menu has items"));
    }
    QList<int> errors;
    for (const int id : *ids) {
        if (id != 0 && !actionOf(id)) {
            errors.append(id);
        }
    }
    // The first reply list is always empty. The second holds each id that names no action, with 0
    // accepted as the root.
    return call.createReply({ QVariant::fromValue(QList<int>()), QVariant::fromValue(errors) });
}

QDBusMessage DBusMenuExporter::answerProperties(const QDBusMessage& call, const QList<QVariant>& arguments)
{
    const QString interface = arguments.at(0).toString();
    // An empty interface name also asks for the menu interface's properties.
    if (!interface.isEmpty() && interface != interfaceName) {
        return call.createErrorReply(QDBusError::UnknownInterface, QStringLiteral("no such interface"));
    }
    QVariantMap values;
    // These four values are fixed and are the same for every call.
    values.insert(QStringLiteral("Version"), uint(3));
    values.insert(QStringLiteral("TextDirection"), QStringLiteral("ltr"));
    values.insert(QStringLiteral("Status"), QStringLiteral("normal"));
    values.insert(QStringLiteral("IconThemePath"), QStringList());
    if (call.member() == QLatin1String("GetAll")) {
        return call.createReply(values);
    }
    const QString name = arguments.at(1).toString();
    // Set on a known property is refused as read-only, and on an unknown one as unknown. Get
    // returns the value wrapped in a variant.
    if (!values.contains(name)) {
        return call.createErrorReply(QDBusError::UnknownProperty, QStringLiteral("no such property"));
    }
    if (call.member() == QLatin1String("Set")) {
        return call.createErrorReply(QDBusError::PropertyReadOnly, QStringLiteral("the property is read-only"));
    }
    return call.createReply(QVariant::fromValue(QDBusVariant(values.value(name))));
}

QDBusMessage DBusMenuExporter::answerLayout(const QDBusMessage& call, const QList<QVariant>& arguments)
{
    const int parentId = arguments.at(0).toInt();
    const int depth = arguments.at(1).toInt();
    const std::optional<QSet<QString>> names = propertyNames(arguments.at(2));
    if (!names) {
        return DBusArguments::invalid(call, QStringLiteral("more property names than an item has"));
    }
    LayoutItem layout;
    layout.id = parentId;
    // The root carries only children-display and, for any non-zero depth (including -1), one child
    // per action. Children never have children of their own, so the tree is one level deep.
    if (parentId == 0) {
        layout.properties = only({ { QStringLiteral("children-display"), QStringLiteral("submenu") } }, *names);
        if (depth != 0 && m_menu) {
            for (QAction* action : m_menu->actions()) {
                layout.children.append({ idOf(action), only(rowProperties(action), *names), {} });
            }
        }
    } else if (QAction* action = actionOf(parentId)) {
        layout.properties = only(rowProperties(action), *names);
    } else {
        return DBusArguments::invalid(call, QStringLiteral("no such item"));
    }
    // The reply is the current revision followed by the layout.
    return call.createReply({ m_revision, QVariant::fromValue(layout) });
}

QDBusMessage DBusMenuExporter::answerGroupProperties(const QDBusMessage& call, const QList<QVariant>& arguments)
{
    std::optional<QList<int>> ids = DBusArguments::intList(arguments.at(0), idLimit());
    if (!ids) {
        return DBusArguments::invalid(call, QStringLiteral("more ids than the menu has items"));
    }
    const std::optional<QSet<QString>> names = propertyNames(arguments.at(1));
    if (!names) {
        return DBusArguments::invalid(call, QStringLiteral("more property names than an item has"));
    }
    // An empty id list asks for every row, in menu order.
    if (ids->isEmpty() && m_menu) {
        for (QAction* action : m_menu->actions()) {
            ids->append(idOf(action));
        }
    }
    QList<ItemProperties> result;
    QSet<int> answered;
    // Ids that name no action are skipped silently, and a repeated id is answered once. For
    // example, [2, 2, 99] with two actions yields only row 2.
    for (const int id : std::as_const(*ids)) {
        QAction* action = actionOf(id);
        if (action && !answered.contains(id)) {
            answered.insert(id);
            result.append({ id, only(rowProperties(action), *names) });
        }
    }
    return call.createReply(QVariant::fromValue(result));
}

QDBusMessage DBusMenuExporter::answerEventGroup(const QDBusMessage& call, const QList<QVariant>& arguments)
{
    struct Event {
        int id = 0;
        QString eventId;
    };
    // The signature was checked: the argument is an array of (isvu).
    QList<Event> events;
    const QDBusArgument list = arguments.at(0).value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        // The count is checked before each element is read, so a long array costs at most idLimit
        // reads before it is refused.
        if (events.size() >= idLimit()) {
            return DBusArguments::invalid(call, QStringLiteral("more events than the menu has items"));
        }
        Event event;
        QDBusVariant data;
        uint timestamp = 0;
        list.beginStructure();
        // The data and the timestamp are read only to move the cursor on; neither is used.
        list >> event.id >> event.eventId >> data >> timestamp;
        list.endStructure();
        events.append(event);
    }
    list.endArray();
    // A row runs at most once for one group.
    QList<int> errors;
    QSet<int> ran;
    // Events run in the order sent. An id that succeeds runs once, while a failing id is added to
    // errors each time it appears.
    for (const Event& event : std::as_const(events)) {
        if (ran.contains(event.id)) {
            continue;
        }
        if (runEvent(event.id, event.eventId)) {
            ran.insert(event.id);
        } else {
            errors.append(event.id);
        }
    }
    return call.createReply(QVariant::fromValue(errors));
}

bool DBusMenuExporter::runEvent(int id, const QString& eventId)
{
    QAction* action = actionOf(id);
    // Events on the root succeed and do nothing.
    if (!action && id != 0) {
        return false;
    }
    // Only a click on an enabled action that is not a separator triggers it. Other event ids on an
    // existing row succeed quietly.
    if (action && eventId == QLatin1String("clicked") && action->isEnabled() && !action->isSeparator()) {
        // The action is queued, so it triggers from the event loop after this call has returned.
        QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
    }
    return true;
}

bool DBusMenuExporter::eventFilter(QObject* watched, QEvent* event)
{
    // Only the menu set last is filtered; events of other objects pass straight on.
    if (watched == m_watchedMenu.data()) {
        switch (event->type()) {
        case QEvent::ActionAdded:
            // A new action gets the next id at once, so the layout the client fetches next already
            // includes it.
            idOf(static_cast<QActionEvent*>(event)->action());
            announceLayout();
            break;
        case QEvent::ActionRemoved:
            // The id and the cached row are dropped, and the id is never handed out again.
            m_ids.remove(static_cast<QActionEvent*>(event)->action());
            m_rowProperties.remove(static_cast<QActionEvent*>(event)->action());
            announceLayout();
            break;
        case QEvent::ActionChanged:
            announceProperties(static_cast<QActionEvent*>(event)->action());
            break;
        default:
            break;
        }
    }
    // The event is never consumed here.
    return QDBusVirtualObject::eventFilter(watched, event);
}

void DBusMenuExporter::announceLayout()
{
    // The revision counts every change, sent or not, so a client that reads the layout later sees
    // the newest number.
    ++m_revision;
    if (!m_registered) {
        return;
    }
    QDBusMessage signal = QDBusMessage::createSignal(m_path, interfaceName, QStringLiteral("LayoutUpdated"));
    // Parent 0 means the whole tree is to be fetched again.
    signal << m_revision << 0;
    m_bus.send(signal);
}

void DBusMenuExporter::announceProperties(QAction* action)
{
    // What the panel was told before, and what it lost since.
    const QVariantMap before = m_rowProperties.value(action);
    // The cache is replaced before the registration check, so later layout and property calls see
    // the new properties even when no signal is sent.
    const QVariantMap now = makeProperties(action);
    m_rowProperties.insert(action, now);
    QStringList removed;
    // Keys present before but absent now, such as an icon that was cleared, are listed as removed.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!now.contains(it.key())) {
            removed.append(it.key());
        }
    }
    if (!m_registered) {
        return;
    }
    // idOf returns the action's id and assigns one if the action has none yet.
    const int id = idOf(action);
    QList<ItemPropertyNames> removedNames;
    if (!removed.isEmpty()) {
        removedNames.append({ id, removed });
    }
    QDBusMessage signal = QDBusMessage::createSignal(m_path, interfaceName, QStringLiteral("ItemsPropertiesUpdated"));
    // Both arrays go in one signal: the row's full current properties, and its removed names only
    // when there are any.
    signal << QVariant::fromValue(QList<ItemProperties> { { id, now } }) << QVariant::fromValue(removedNames);
    m_bus.send(signal);
}

} // namespace pindory
