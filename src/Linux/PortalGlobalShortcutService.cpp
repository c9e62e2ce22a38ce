/*
 * Binds a fixed set of global shortcuts through the desktop portal's GlobalShortcuts interface
 * over D-Bus, and turns the portal's Activated signals into calls of the installed handler.
 * registerHotKey() records a pending entry and queues a single sync for the event-loop turn.
 * sync() first opens a session with CreateSession, then sends every pending entry in one
 * BindShortcuts call. Each portal call is answered by a Response signal on a request object whose
 * path is derived from a token and watched before the call is sent. m_requests maps those paths to
 * the kind of call, and the answer goes to sessionCreated() or shortcutsBound(), which both call
 * sync() again.
 */
#include "PortalGlobalShortcutService.h"

#include "PortalShortcutEntry.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QMetaObject>
#include <QXmlStreamReader>

#include <algorithm>

namespace pindory {

namespace {

// The portal's object path; request object paths are built below it in callWithRequest().
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");

// Runs the entry registration on first use only, because a function-local static is initialized
// once even with concurrent callers.
void registerTypes()
{
    static const bool registered = [] {
        PortalShortcutEntry::registerDBusTypes();
        return true;
    }();
    Q_UNUSED(registered);
}

// A handle is an object path, though some portals send it as a string;
// nullopt for a value of another type.
std::optional<QString> pathOf(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>()) {
        return value.value<QDBusObjectPath>().path();
    }
    if (value.metaType() == QMetaType::fromType<QString>()) {
        return value.toString();
    }
    return std::nullopt;
}

// The US-layout name of a Linux input key code: letters and digits.
QString keyName(quint32 keyCode)
{
    // Each row pairs a run of key names with a one-byte string holding the code of its first key;
    // the codes of a row are consecutive, so a key's name is the character at keyCode minus that
    // first code.
    static const char* const rows[][2]
        = { { "1234567890", "\x02" }, { "qwertyuiop", "\x10" }, { "asdfghjkl", "\x1e" }, { "zxcvbnm", "\x2c" } };
    for (const auto& row : rows) {
        const QLatin1String keys(row[0]);
        // Read through quint8 so a byte above 0x7f counts as unsigned and not as a negative char.
        const quint32 first = static_cast<quint8>(row[1][0]);
        // The upper bound is the first code plus the row's length; a code in no row gives an empty
        // string, which trigger() passes on as an empty trigger.
        if (keyCode >= first && keyCode < first + static_cast<quint32>(keys.size())) {
            return QString(keys.at(keyCode - first));
        }
    }
    return QString();
}

} // namespace

QString PortalGlobalShortcutService::desktopService()
{
    return QStringLiteral("org.freedesktop.portal.Desktop");
}

PortalGlobalShortcutService::PortalGlobalShortcutService(
    const QDBusConnection& bus, const QString& service, QList<Shortcut> shortcuts, QObject* parent)
    : QObject(parent)
    , m_bus(bus)
    , m_service(service)
    , m_shortcuts(std::move(shortcuts))
{
    // Types are registered before any message carrying a shortcut list can be built or read.
    registerTypes();
    // Subscribed once for the object's life, only from m_service at the portal path;
    // handleActivated() still drops signals whose session handle is not the current one.
    m_bus.connect(m_service, portalPath, shortcutsInterface, QStringLiteral("Activated"), this,
        SLOT(handleActivated(QDBusMessage)));
}

PortalGlobalShortcutService::~PortalGlobalShortcutService()
{
    if (!QCoreApplication::instance()) {
        // The bus connection went with the application; the portal closes a
        // session whose owner left the bus.
        return;
    }
    // Also stops watching every outstanding request, so no Response reaches a destroyed object.
    closeSession();
}

// Introspects the portal object synchronously and looks for an interface element with the
// GlobalShortcuts name; an error reply, a timeout or a reply without arguments counts as
// unavailable.
bool PortalGlobalShortcutService::available(const QDBusConnection& bus, const QString& service, int timeoutMs)
{
    if (!bus.isConnected()) {
        return false;
    }
    const QDBusMessage call = QDBusMessage::createMethodCall(
        service, portalPath, QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return false;
    }
    // On malformed XML the reader reports atEnd(), so the loop stops and the result is false.
    QXmlStreamReader xml(reply.arguments().constFirst().toString());
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("interface")
            && xml.attributes().value(QLatin1String("name")) == shortcutsInterface) {
            return true;
        }
    }
    return false;
}

QString PortalGlobalShortcutService::trigger(quint32 keyCode, Qt::KeyboardModifiers modifiers)
{
    const QString key = keyName(keyCode);
    if (key.isEmpty()) {
        return QString();
    }
    // Modifiers come in the fixed order CTRL, ALT, SHIFT, LOGO before the key; for example,
    // Control plus Shift with the key named "n" gives "CTRL+SHIFT+n". A key without a name gives
    // an empty string, even with modifiers.
    QStringList parts;
    if (modifiers & Qt::ControlModifier) {
        parts.append(QStringLiteral("CTRL"));
    }
    if (modifiers & Qt::AltModifier) {
        parts.append(QStringLiteral("ALT"));
    }
    if (modifiers & Qt::ShiftModifier) {
        parts.append(QStringLiteral("SHIFT"));
    }
    if (modifiers & Qt::MetaModifier) {
        parts.append(QStringLiteral("LOGO"));
    }
    parts.append(key);
    return parts.join(QLatin1Char('+'));
}

bool PortalGlobalShortcutService::installHandler(Handler handler)
{
    if (!m_bus.isConnected()) {
        return false;
    }
    // Replaces any earlier handler; it is called only from handleActivated().
    m_handler = std::move(handler);
    return true;
}

void PortalGlobalShortcutService::removeHandler()
{
    m_handler = nullptr;
}

std::optional<GlobalShortcutService::Registration> PortalGlobalShortcutService::registerHotKey(
    quint32 id, quint32 keyCode, Qt::KeyboardModifiers modifiers)
{
    // Only ids passed to the constructor can be registered; anything else, or a disconnected bus,
    // gives nullopt.
    const auto known
        = std::find_if(m_shortcuts.cbegin(), m_shortcuts.cend(), [id](const Shortcut& s) { return s.id == id; });
    if (!m_bus.isConnected() || known == m_shortcuts.cend()) {
        return std::nullopt;
    }
    // Each call gets a fresh registration counting up from 1, even for an id registered already.
    // The entry starts pending, so the returned registration is not bound yet (see isBound()).
    Entry entry { m_nextRegistration++, *known, trigger(keyCode, modifiers), EntryState::pending };
    m_entries.push_back(entry);
    scheduleSync();
    return entry.registration;
}

void PortalGlobalShortcutService::unregisterHotKey(Registration registration)
{
    // An unknown registration erases nothing. If the list was already empty, closeSession() still
    // runs and only forgets outstanding requests.
    std::erase_if(m_entries, [registration](const Entry& e) { return e.registration == registration; });
    // The portal has no way to unbind one shortcut; a session without
    // registrations is closed, which releases them all.
    if (m_entries.empty()) {
        closeSession();
    }
}

bool PortalGlobalShortcutService::isBound(Registration registration) const
{
    return std::any_of(m_entries.cbegin(), m_entries.cend(),
        [registration](const Entry& e) { return e.registration == registration && e.state == EntryState::bound; });
}

bool PortalGlobalShortcutService::isSettled() const
{
    // A queued sync counts as unsettled because it may still start a bind; entries left pending
    // while the session is being created count as unsettled too.
    return !m_syncQueued && std::none_of(m_entries.cbegin(), m_entries.cend(), [](const Entry& e) {
        return e.state == EntryState::pending || e.state == EntryState::binding;
    });
}

void PortalGlobalShortcutService::scheduleSync()
{
    // Many registerHotKey() calls in one turn produce a single queued sync, so their entries go
    // out together in one BindShortcuts call.
    if (m_syncQueued) {
        return;
    }
    m_syncQueued = true;
    // Queued, so it runs only after the caller has returned to the event loop.
    QMetaObject::invokeMethod(this, &PortalGlobalShortcutService::sync, Qt::QueuedConnection);
}

void PortalGlobalShortcutService::sync()
{
    m_syncQueued = false;
    const bool anyPending = std::any_of(
        m_entries.cbegin(), m_entries.cend(), [](const Entry& e) { return e.state == EntryState::pending; });
    // Called from the queue, after a session answer and after a bind answer; it does nothing while
    // no entry is pending.
    if (!anyPending) {
        return;
    }
    switch (m_session) {
    case SessionState::none:
        createSession();
        return;
    case SessionState::creating:
        // The CreateSession Response calls sync() again.
        return;
    case SessionState::failed:
        // With a failed session every pending entry is refused at once, and bindingFinished still
        // fires. The state stays failed, so later registrations are refused the same way until
        // closeSession() resets it to none.
        refuse(EntryState::pending);
        Q_EMIT bindingFinished();
        return;
    case SessionState::open:
        break;
    }
    const bool binding = std::any_of(
        m_entries.cbegin(), m_entries.cend(), [](const Entry& e) { return e.state == EntryState::binding; });
    // Only one BindShortcuts call is in flight at a time; entries that became pending in the
    // meantime wait until shortcutsBound() calls sync() and sends them.
    if (!binding) {
        bindPending();
    }
}

void PortalGlobalShortcutService::createSession()
{
    m_session = SessionState::creating;
    QVariantMap options;
    options.insert(QStringLiteral("session_handle_token"), token());
    // CreateSession's only argument is the options map, hence options index 0.
    callWithRequest(RequestKind::createSession, QStringLiteral("CreateSession"), { options }, 0);
}

void PortalGlobalShortcutService::bindPending()
{
    QList<PortalShortcutEntry> shortcuts;
    for (Entry& entry : m_entries) {
        if (entry.state != EntryState::pending) {
            continue;
        }
        entry.state = EntryState::binding;
        QVariantMap properties;
        properties.insert(QStringLiteral("description"), entry.shortcut.description);
        // A key without a name gets no preferred_trigger, so the portal receives only the
        // description for it.
        if (!entry.trigger.isEmpty()) {
            properties.insert(QStringLiteral("preferred_trigger"), entry.trigger);
        }
        shortcuts.append({ entry.shortcut.shortcutId, properties });
    }
    // The arguments are the session path, the list, an empty parent window string and the options
    // map, hence options index 3.
    callWithRequest(RequestKind::bindShortcuts, QStringLiteral("BindShortcuts"),
        { QVariant::fromValue(QDBusObjectPath(m_sessionHandle)), QVariant::fromValue(shortcuts), QString(),
            QVariantMap() },
        3);
}

void PortalGlobalShortcutService::callWithRequest(
    RequestKind kind, const QString& method, QList<QVariant> arguments, int optionsIndex)
{
    // The request object's path follows from the token; listening before the
    // call means that no Response can come before we listen.
    const QString handleToken = token();
    // The caller's options map is copied, given handle_token and put back, so any options the
    // caller set are kept.
    QVariantMap options = arguments.at(optionsIndex).toMap();
    options.insert(QStringLiteral("handle_token"), handleToken);
    arguments[optionsIndex] = options;
    // Uses the sender's unique name without its colon and with dots as underscores, plus the
    // token; for example ":1.42" and "pindory3" give ".../request/1_42/pindory3".
    const QString expected
        = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(senderPathElement(), handleToken);
    watchRequest(expected, kind);

    QDBusMessage call = QDBusMessage::createMethodCall(m_service, portalPath, shortcutsInterface, method);
    call.setArguments(arguments);
    // The watcher is parented to this object and deletes itself once finished.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, kind, expected](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        if (!m_requests.contains(expected)) {
            // The Response came first, or the session was closed meanwhile.
            return;
        }
        const QDBusPendingReply<QDBusObjectPath> reply = *w;
        // An error reply drops the watch and goes down the same path as a failed Response.
        if (reply.isError()) {
            forgetRequest(expected);
            requestFailed(kind);
            return;
        }
        // An older portal may name the request object differently.
        const QString actual = reply.value().path();
        // When the portal names another path, the watch moves to it under the same kind.
        if (actual != expected) {
            forgetRequest(expected);
            watchRequest(actual, kind);
        }
    });
}

void PortalGlobalShortcutService::watchRequest(const QString& path, RequestKind kind)
{
    // Maps each watched path to the kind of call; the bus match filters on m_service and on this
    // exact path.
    m_requests[path] = kind;
    m_bus.connect(
        m_service, path, requestInterface, QStringLiteral("Response"), this, SLOT(handleResponse(QDBusMessage)));
}

void PortalGlobalShortcutService::forgetRequest(const QString& path)
{
    m_requests.erase(path);
    // Disconnects the same match that watchRequest() made, so a late Response on this path is no
    // longer delivered.
    m_bus.disconnect(
        m_service, path, requestInterface, QStringLiteral("Response"), this, SLOT(handleResponse(QDBusMessage)));
}

std::optional<PortalGlobalShortcutService::Response> PortalGlobalShortcutService::readResponse(
    const QDBusMessage& message)
{
    // Checked first, so at(0) and at(1) below exist and have the types read from them.
    if (message.signature() != QLatin1String("ua{sv}")) {
        return std::nullopt;
    }
    const QList<QVariant> arguments = message.arguments();
    Response response;
    response.code = arguments.at(0).toUInt();
    // The signature was checked: the results are an a{sv}.
    const QVariantMap results = qdbus_cast<QVariantMap>(arguments.at(1).value<QDBusArgument>());
    // An absent session_handle leaves the handle empty; a value of another type rejects the whole
    // Response.
    const auto handle = results.constFind(QStringLiteral("session_handle"));
    if (handle != results.cend()) {
        const std::optional<QString> path = pathOf(*handle);
        if (!path) {
            return std::nullopt;
        }
        response.sessionHandle = *path;
    }
    const auto shortcuts = results.constFind(QStringLiteral("shortcuts"));
    if (shortcuts != results.cend()) {
        // Inside an a{sv}, an array arrives as a QDBusArgument; any other type is rejected.
        if (shortcuts->metaType() != QMetaType::fromType<QDBusArgument>()) {
            return std::nullopt;
        }
        const QDBusArgument list = shortcuts->value<QDBusArgument>();
        // Checked before demarshalling, so qdbus_cast never reads entries of another shape.
        if (list.currentSignature() != QLatin1String("a(sa{sv})")) {
            return std::nullopt;
        }
        QStringList ids;
        for (const PortalShortcutEntry& entry : qdbus_cast<QList<PortalShortcutEntry>>(list)) {
            ids.append(entry.id);
        }
        // A present but empty list gives an empty shortcutIds, which shortcutsBound() reads as
        // every binding entry refused; an absent list leaves nullopt, which it reads as all bound.
        response.shortcutIds = ids;
    }
    return response;
}

std::optional<PortalGlobalShortcutService::Activation> PortalGlobalShortcutService::readActivation(
    const QDBusMessage& message)
{
    if (message.signature() != QLatin1String("osta{sv}")) {
        return std::nullopt;
    }
    const QList<QVariant> arguments = message.arguments();
    // The timestamp and the options (the t and the a{sv}) are not read.
    return Activation { arguments.at(0).value<QDBusObjectPath>().path(), arguments.at(1).toString() };
}

void PortalGlobalShortcutService::handleResponse(const QDBusMessage& message)
{
    const auto found = m_requests.find(message.path());
    // A Response on a path not watched, whether forgotten or never requested, is ignored.
    if (found == m_requests.end()) {
        return;
    }
    const RequestKind kind = found->second;
    forgetRequest(message.path());
    // A Response of another shape fails the request.
    const Response response = readResponse(message).value_or(Response {});
    if (kind == RequestKind::createSession) {
        sessionCreated(response);
    } else {
        shortcutsBound(response);
    }
}

void PortalGlobalShortcutService::requestFailed(RequestKind kind)
{
    if (kind == RequestKind::createSession) {
        // The same default Response (code 2) runs the same failure paths as a refused request.
        sessionCreated(Response {});
    } else {
        shortcutsBound(Response {});
    }
}

void PortalGlobalShortcutService::sessionCreated(const Response& response)
{
    // Success needs both code 0 and a non-empty handle.
    if (response.code != 0 || response.sessionHandle.isEmpty()) {
        m_session = SessionState::failed;
    } else {
        m_session = SessionState::open;
        m_sessionHandle = response.sessionHandle;
    }
    // sync() then binds the pending entries, or refuses them if the session failed.
    sync();
}

void PortalGlobalShortcutService::shortcutsBound(const Response& response)
{
    if (response.code != 0) {
        // Any non-zero code, the user's cancel (1) included, refuses every entry of this bind.
        refuse(EntryState::binding);
    } else {
        // The portal answers with the shortcuts it bound; one the user left
        // out in the desktop's dialog is missing from the list.
        for (Entry& entry : m_entries) {
            if (entry.state == EntryState::binding) {
                // For example, with "a" and "b" binding and a list holding only "a", "a" becomes
                // bound and "b" refused; with no list at all, both become bound.
                const bool ok = !response.shortcutIds || response.shortcutIds->contains(entry.shortcut.shortcutId);
                entry.state = ok ? EntryState::bound : EntryState::refused;
            }
        }
    }
    // Emitted before sync(), which may move further pending entries to binding.
    Q_EMIT bindingFinished();
    sync();
}

void PortalGlobalShortcutService::refuse(EntryState from)
{
    // Refused is final: no code path returns an entry to pending.
    for (Entry& entry : m_entries) {
        if (entry.state == from) {
            entry.state = EntryState::refused;
        }
    }
}

void PortalGlobalShortcutService::handleActivated(const QDBusMessage& message)
{
    const std::optional<Activation> activation = readActivation(message);
    // Ignored when there is no handler, no open session, a malformed signal, or a signal of
    // another session.
    if (!m_handler || m_session != SessionState::open || !activation || activation->sessionHandle != m_sessionHandle) {
        return;
    }
    // Only bound entries can fire; the first entry with a matching shortcut id wins, and the
    // handler runs once.
    for (const Entry& entry : m_entries) {
        if (entry.state == EntryState::bound && entry.shortcut.shortcutId == activation->shortcutId) {
            // Copied: the handler may change the registrations.
            const Handler handler = m_handler;
            // The handler receives the caller's shortcut id, not the Registration.
            handler(entry.shortcut.id);
            return;
        }
    }
}

void PortalGlobalShortcutService::closeSession()
{
    // Loops because forgetRequest() erases from the map. The pending watchers' lambdas then find
    // nothing in m_requests and return.
    while (!m_requests.empty()) {
        forgetRequest(m_requests.begin()->first);
    }
    if (m_session == SessionState::open) {
        // Sent without waiting for a reply; a session that is still being created has no handle
        // yet, so it is not closed here.
        m_bus.send(
            QDBusMessage::createMethodCall(m_service, m_sessionHandle, sessionInterface, QStringLiteral("Close")));
    }
    // Resetting from failed back to none lets the next sync try a new session.
    m_session = SessionState::none;
    m_sessionHandle.clear();
}

QString PortalGlobalShortcutService::token()
{
    // The tokens are unique for this object's life: "pindory1", "pindory2", and so on.
    return QStringLiteral("pindory%1").arg(m_nextToken++);
}

QString PortalGlobalShortcutService::senderPathElement() const
{
    QString sender = m_bus.baseService();
    if (sender.startsWith(QLatin1Char(':'))) {
        sender.remove(0, 1);
    }
    return sender.replace(QLatin1Char('.'), QLatin1Char('_'));
}

} // namespace pindory
