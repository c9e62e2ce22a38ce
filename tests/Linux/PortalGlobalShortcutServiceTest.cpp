/*
 * Checks PortalGlobalShortcutService against FakeDesktopPortal on the session bus. Registering hot
 * keys opens one portal session with CreateSession and binds the known shortcuts with
 * BindShortcuts, each answered by a Response on its request path. The service counts as settled
 * once those answers are handled. Each Activated signal for a bound id in its own session becomes
 * one call of the installed handler. The fixture builds a fresh portal and service per test,
 * registerThree does the usual registration, and pressesFor and settleBus turn activations into
 * the list of ids the handler saw.
 */
#include "PortalGlobalShortcutService.h"
#include "DBusIntPair.h"
#include "FakeDesktopPortal.h"
#include "GlobalShortcutChoice.h"
#include "PortalShortcutEntry.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace pindory;

namespace {

// The trigger test expects these key codes to be written as n, a and l, and registerThree
// registers them as ids 1, 2 and 3.
constexpr quint32 keyN = 49;
constexpr quint32 keyA = 30;
constexpr quint32 keyL = 38;
constexpr Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;

// Processes events until the condition holds or ten seconds pass.
bool eventually(const std::function<bool()>& condition)
{
    // The deadline is ten seconds, given in milliseconds.
    const QDeadlineTimer deadline(10000);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        // qWait runs the event loop while it waits, so bus replies and signals are handled between
        // checks.
        QTest::qWait(5);
    }
    return true;
}

// Reduces the recorded calls to their method names, so that call order compares as one list.
QStringList methods(const QList<FakeDesktopPortal::Call>& calls)
{
    QStringList result;
    for (const auto& call : calls) {
        result.append(call.method);
    }
    return result;
}

class PortalGlobalShortcutServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected()) {
            GTEST_SKIP() << "no session bus (run inside scripts/session)";
        }
        portal = std::make_unique<FakeDesktopPortal>();
        // portalShortcuts() supplies the table of ids the service may bind; ids outside it are
        // refused, as OnlyKnownIdsRegister shows.
        service = std::make_unique<PortalGlobalShortcutService>(
            QDBusConnection::sessionBus(), portal->service(), GlobalShortcutChoice::portalShortcuts());
    }

    // Registers the three hot keys as the hot-key centre does and waits for
    // the portal's answer.
    void registerThree()
    {
        // The handler records each pressed id and returns true, and it must be installed before
        // any key is registered.
        ASSERT_TRUE(service->installHandler([this](quint32 id) {
            presses.append(id);
            return true;
        }));
        // Registrations are appended in id order, so registrations[i] belongs to id i + 1 in the
        // tests below.
        for (const auto& [id, key] : { std::pair { 1u, keyN }, { 2u, keyA }, { 3u, keyL } }) {
            const auto registration = service->registerHotKey(id, key, ctrlAlt);
            ASSERT_TRUE(registration.has_value());
            registrations.append(*registration);
        }
        // Waits until the portal's answers to both requests have been handled, whatever those
        // answers were.
        ASSERT_TRUE(eventually([this] { return service->isSettled(); }));
    }

    // The presses that one activation of the shortcut makes.
    QList<quint32> pressesFor(const QString& shortcutId, const QString& session)
    {
        // Cleared first, so only this activation's presses are returned.
        presses.clear();
        portal->activate(shortcutId, session);
        settleBus();
        return presses;
    }

    // A round trip to the portal, then the events it queued: everything the
    // portal sent before has been handled.
    void settleBus()
    {
        // The result of available() is not used; the call serves only as the round trip, with a
        // ten-second timeout.
        PortalGlobalShortcutService::available(QDBusConnection::sessionBus(), portal->service(), 10000);
        QCoreApplication::processEvents();
    }

    std::unique_ptr<FakeDesktopPortal> portal;
    std::unique_ptr<PortalGlobalShortcutService> service;
    // registerThree appends to this list, so tests that call it again clear it first.
    QList<GlobalShortcutService::Registration> registrations;
    QList<quint32> presses;
};

} // namespace

// One session binds the three shortcuts in one call, with their ids,
// descriptions and preferred triggers; each Activated is one press of its id.
TEST_F(PortalGlobalShortcutServiceTest, BindsTheThreeShortcutsInOneSessionAndTurnsEachActivationIntoOnePress)
{
    registerThree();

    const auto calls = portal->calls();
    // Three registrations cost just two portal calls: one session and one bind for all of them.
    ASSERT_EQ(methods(calls), (QStringList { QStringLiteral("CreateSession"), QStringLiteral("BindShortcuts") }));
    EXPECT_FALSE(calls[0].handleToken.isEmpty());
    EXPECT_FALSE(calls[1].handleToken.isEmpty());
    // Each request carries a handle token of its own.
    EXPECT_NE(calls[0].handleToken, calls[1].handleToken);
    EXPECT_FALSE(portal->sessionHandle().isEmpty());
    // The bind goes to the session that CreateSession opened.
    EXPECT_EQ(calls[1].sessionHandle, portal->sessionHandle());
    // The order follows registration order, and each trigger is built from the physical key with
    // Ctrl and Alt.
    const QList<FakeDesktopPortal::BoundShortcut> expected {
        { QStringLiteral("new-note"), QStringLiteral("New Note"), QStringLiteral("CTRL+ALT+n") },
        { QStringLiteral("all-notes"), QStringLiteral("All Notes"), QStringLiteral("CTRL+ALT+a") },
        { QStringLiteral("archive"), QStringLiteral("Archive"), QStringLiteral("CTRL+ALT+l") },
    };
    ASSERT_EQ(calls[1].shortcuts.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(calls[1].shortcuts[i].id, expected[i].id);
        EXPECT_EQ(calls[1].shortcuts[i].description, expected[i].description);
        EXPECT_EQ(calls[1].shortcuts[i].preferredTrigger, expected[i].preferredTrigger);
    }
    for (const auto registration : std::as_const(registrations)) {
        EXPECT_TRUE(service->isBound(registration));
    }

    const QString session = portal->sessionHandle();
    // Activations are checked in a different order than registration, so the mapping must go by
    // shortcut id, not by position.
    EXPECT_EQ(pressesFor(QStringLiteral("all-notes"), session), QList<quint32> { 2 });
    EXPECT_EQ(pressesFor(QStringLiteral("archive"), session), QList<quint32> { 3 });
    EXPECT_EQ(pressesFor(QStringLiteral("new-note"), session), QList<quint32> { 1 });
    // Ids the application never bound, and other sessions, press nothing.
    EXPECT_EQ(pressesFor(QStringLiteral("something-else"), session), QList<quint32> {});
    // The right shortcut id on a session path the service never opened presses nothing.
    EXPECT_EQ(pressesFor(QStringLiteral("archive"), QStringLiteral("/org/freedesktop/portal/desktop/session/x/y")),
        QList<quint32> {});
}

// A bind the portal refuses or fails, and a session it cannot open, leave the
// hot keys unregistered: their activations press nothing. A shortcut the user
// leaves out in the desktop's dialog is missing alone.
TEST_F(PortalGlobalShortcutServiceTest, ARefusedOrFailedBindIsAFailedRegistration)
{
    // bound[i] is the expected state of the registration for ids 1, 2 and 3, in order.
    struct Case {
        const char* name;
        FakeDesktopPortal::Answers answers;
        QStringList expectedMethods;
        bool bound[3];
    };
    const QStringList both { QStringLiteral("CreateSession"), QStringLiteral("BindShortcuts") };
    // The numbers are the portal's Response codes, 1 for the user cancelling and 2 for another
    // failure. The error flags make the fake answer the call with a D-Bus error instead. boundIds
    // makes the bind's results list only those shortcuts.
    const Case cases[] = {
        { "user cancelled", { .bindShortcuts = 1 }, both, { false, false, false } },
        { "portal failed", { .bindShortcuts = 2 }, both, { false, false, false } },
        { "bind error reply", { .bindShortcutsError = true }, both, { false, false, false } },
        { "session refused", { .createSession = 2 }, { QStringLiteral("CreateSession") }, { false, false, false } },
        { "session error reply", { .createSessionError = true }, { QStringLiteral("CreateSession") },
            { false, false, false } },
        { "all notes left out", { .boundIds = QStringList { QStringLiteral("new-note"), QStringLiteral("archive") } },
            both, { true, false, true } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new portal and service per case keep calls and sessions from an earlier case from
        // carrying over.
        portal = std::make_unique<FakeDesktopPortal>();
        portal->setAnswers(c.answers);
        service = std::make_unique<PortalGlobalShortcutService>(
            QDBusConnection::sessionBus(), portal->service(), GlobalShortcutChoice::portalShortcuts());
        registrations.clear();
        registerThree();
        // When the session fails, no BindShortcuts is sent at all.
        EXPECT_EQ(methods(portal->calls()), c.expectedMethods);
        const QString ids[] = { QStringLiteral("new-note"), QStringLiteral("all-notes"), QStringLiteral("archive") };
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(service->isBound(registrations[i]), c.bound[i]) << i;
        }
        // Only the last case binds anything. There, the left-out all-notes activation must press
        // nothing while archive still presses id 3.
        if (c.bound[0]) {
            EXPECT_EQ(pressesFor(QStringLiteral("all-notes"), portal->sessionHandle()), QList<quint32> {});
            EXPECT_EQ(pressesFor(QStringLiteral("archive"), portal->sessionHandle()), QList<quint32> { 3 });
        } else {
            // Nothing is bound, so a press of any of them reaches nobody.
            presses.clear();
            for (const QString& id : ids) {
                portal->activate(id, portal->sessionHandle());
            }
            settleBus();
            EXPECT_TRUE(presses.isEmpty());
        }
    }
}

// The portal's Response is read as untrusted input: results or shortcuts of
// another type, a missing or extra argument, a code of another type, each
// fails the request; none crashes, binds or presses anything.
TEST_F(PortalGlobalShortcutServiceTest, AMalformedResponseIsAFailedRequest)
{
    // Registers the type behind the a(ii) values so they can be sent on the bus.
    DBusIntPair::registerDBusTypes();
    const auto v = [](auto value) { return QVariant::fromValue(value); };
    // Builds a results dictionary with one entry, the a{sv} shape that a Response carries as its
    // second argument.
    const auto results = [](const char* key, const QVariant& value) {
        QVariantMap map;
        map.insert(QLatin1String(key), value);
        return QVariant(map);
    };
    const QVariant pairs = v(QList<DBusIntPair> { { 1, 2 } });
    const QVariant ints = v(QList<int> { 1, 2 });
    const QString handle = QStringLiteral("/org/freedesktop/portal/desktop/session/x/y");
    struct Case {
        const char* name;
        bool ofBind;
        QList<QVariant> response;
    };
    // Each case departs from a well-formed answer in one way. It may give the results, the
    // shortcuts or the session handle another D-Bus type, type the response code s or b instead of
    // u, or have too few or too many arguments.
    const Case cases[] = {
        { "bind results typed ai", true, { 0u, ints } },
        { "bind results typed a(ii)", true, { 0u, pairs } },
        { "shortcuts typed a(ii)", true, { 0u, results("shortcuts", pairs) } },
        { "shortcuts typed ai", true, { 0u, results("shortcuts", ints) } },
        { "shortcuts typed as", true, { 0u, results("shortcuts", QStringList { QStringLiteral("new-note") }) } },
        { "shortcuts typed s", true, { 0u, results("shortcuts", QStringLiteral("new-note")) } },
        { "bind code typed s", true, { QStringLiteral("0"), QVariantMap() } },
        { "bind without results", true, { 0u } },
        { "bind with an extra argument", true, { 0u, QVariantMap(), 0u } },
        { "session results typed ai", false, { 0u, ints } },
        { "session results typed a(ii)", false, { 0u, pairs } },
        { "session handle typed i", false, { 0u, results("session_handle", 5) } },
        { "session handle typed a(ii)", false, { 0u, results("session_handle", pairs) } },
        { "session code typed b", false, { false, results("session_handle", handle) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only one of the two responses is replaced; the other request is answered as usual.
        FakeDesktopPortal::Answers answers;
        (c.ofBind ? answers.bindShortcutsResponse : answers.createSessionResponse) = c.response;
        portal = std::make_unique<FakeDesktopPortal>();
        portal->setAnswers(answers);
        service = std::make_unique<PortalGlobalShortcutService>(
            QDBusConnection::sessionBus(), portal->service(), GlobalShortcutChoice::portalShortcuts());
        registrations.clear();
        registerThree();
        for (const auto registration : std::as_const(registrations)) {
            EXPECT_FALSE(service->isBound(registration));
        }
        presses.clear();
        // Activations on both the portal's session and the made-up path must reach no handler.
        for (const char* id : { "new-note", "all-notes", "archive" }) {
            portal->activate(QLatin1String(id), portal->sessionHandle());
            portal->activate(QLatin1String(id), handle);
        }
        settleBus();
        EXPECT_TRUE(presses.isEmpty());
    }
}

// A Response comes only from the portal: the same signal sent by another
// program of the session on the request's path is not heard.
TEST_F(PortalGlobalShortcutServiceTest, OnlyThePortalAnswersItsRequests)
{
    // The portal holds back its answer to BindShortcuts, so the request stays open for the forged
    // signal.
    portal->setAnswers({ .holdBindShortcutsResponse = true });
    ASSERT_TRUE(service->installHandler([this](quint32 id) {
        presses.append(id);
        return true;
    }));
    const auto registration = service->registerHotKey(1, keyN, ctrlAlt);
    ASSERT_TRUE(registration.has_value());
    ASSERT_TRUE(eventually([this] { return methods(portal->calls()).contains(QStringLiteral("BindShortcuts")); }));
    // The last recorded call is BindShortcuts, whose request path the service listens on.
    const QString request = portal->calls().constLast().requestPath;
    ASSERT_FALSE(request.isEmpty());

    QVariantMap bound;
    bound.insert(QStringLiteral("shortcuts"),
        QVariant::fromValue(QList<PortalShortcutEntry> { { QStringLiteral("new-note"), {} } }));
    const QString otherName = QStringLiteral("other-program");
    {
        // A second connection to the session bus, under the connection name other-program, so the
        // signal comes from a sender other than the portal.
        QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, otherName);
        QDBusMessage forged = QDBusMessage::createSignal(
            request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        forged.setArguments({ 0u, bound });
        ASSERT_TRUE(other.send(forged));
        // A round trip of the other program after its signal, then ours.
        PortalGlobalShortcutService::available(other, portal->service(), 10000);
    }
    // The connection is dropped by name after the QDBusConnection object in the block above has
    // gone out of scope.
    QDBusConnection::disconnectFromBus(otherName);
    settleBus();
    // The forged response was ignored: the request is still open and nothing is bound.
    EXPECT_FALSE(service->isSettled());
    EXPECT_FALSE(service->isBound(*registration));

    // The same arguments sent by the portal itself settle the request and bind new-note.
    portal->sendResponse(request, { 0u, bound });
    ASSERT_TRUE(eventually([this] { return service->isSettled(); }));
    EXPECT_TRUE(service->isBound(*registration));
    EXPECT_EQ(pressesFor(QStringLiteral("new-note"), portal->sessionHandle()), QList<quint32> { 1 });
}

// Unregistering every hot key closes the session, whose activations then press
// nothing; registering again opens a new session.
TEST_F(PortalGlobalShortcutServiceTest, UnregisteringEveryHotKeyClosesTheSession)
{
    registerThree();
    const QString first = portal->sessionHandle();
    for (const auto registration : std::as_const(registrations)) {
        // Unregistering all three leaves no hot key, which makes the service close the session.
        service->unregisterHotKey(registration);
    }
    ASSERT_TRUE(eventually([this] { return methods(portal->calls()).contains(QStringLiteral("Close")); }));
    // Close is the last call, and it goes to the first session.
    EXPECT_EQ(portal->calls().constLast().sessionHandle, first);

    registrations.clear();
    registerThree();
    const QString second = portal->sessionHandle();
    EXPECT_NE(second, first);
    // The full call history shows the second registration repeating CreateSession and
    // BindShortcuts after Close.
    EXPECT_EQ(methods(portal->calls()),
        (QStringList { QStringLiteral("CreateSession"), QStringLiteral("BindShortcuts"), QStringLiteral("Close"),
            QStringLiteral("CreateSession"), QStringLiteral("BindShortcuts") }));
    // Activations on the closed session press nothing, while archive on the new session presses id
    // 3.
    EXPECT_EQ(pressesFor(QStringLiteral("archive"), first), QList<quint32> {});
    EXPECT_EQ(pressesFor(QStringLiteral("archive"), second), QList<quint32> { 3 });
}

// Ids outside the table and a service without a handler register nothing.
TEST_F(PortalGlobalShortcutServiceTest, OnlyKnownIdsRegister)
{
    // Id 7 is not in the table, so registration fails even though no handler was ever installed.
    EXPECT_FALSE(service->registerHotKey(7, keyN, ctrlAlt).has_value());
    EXPECT_TRUE(service->isSettled());
    // The round trip makes sure no call to the portal was still on its way.
    settleBus();
    EXPECT_TRUE(portal->calls().isEmpty());
}

// Triggers in the freedesktop shortcut notation, from the physical key.
TEST(PortalGlobalShortcutTriggerTest, NamesThePhysicalKeyAndTheModifiers)
{
    struct Case {
        quint32 keyCode;
        Qt::KeyboardModifiers modifiers;
        const char* expected;
    };
    // Modifiers come first, in the order the expected strings show: CTRL before ALT, and SHIFT
    // before LOGO for the Meta key. The key's name follows, letters in lower case. No modifier
    // gives the bare name, and a key with no name gives an empty string.
    const Case cases[] = {
        { keyN, ctrlAlt, "CTRL+ALT+n" },
        { keyA, ctrlAlt, "CTRL+ALT+a" },
        { keyL, ctrlAlt, "CTRL+ALT+l" },
        { 16, Qt::ShiftModifier | Qt::MetaModifier, "SHIFT+LOGO+q" },
        { 2, Qt::ControlModifier, "CTRL+1" },
        { 11, Qt::NoModifier, "0" },
        { 50, ctrlAlt, "CTRL+ALT+m" },
        { 1, ctrlAlt, "" }, // Escape has no name here
        { 51, ctrlAlt, "" },
    };
    for (const Case& c : cases) {
        // The key code is printed so that a failing case can be identified.
        EXPECT_EQ(PortalGlobalShortcutService::trigger(c.keyCode, c.modifiers), QLatin1String(c.expected)) << c.keyCode;
    }
}

// The portal is used on a Wayland session whose portal offers global
// shortcuts; X key grabs everywhere else.
TEST(GlobalShortcutChoiceTest, ChoosesThePortalOnAWaylandSessionThatOffersIt)
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        GTEST_SKIP() << "no session bus (run inside scripts/session)";
    }
    FakeDesktopPortal offering(true);
    FakeDesktopPortal withoutShortcuts(false);
    // The Wayland environment also sets DISPLAY, so Wayland must win even though an X display is
    // present.
    QProcessEnvironment waylandSession;
    waylandSession.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-0"));
    waylandSession.insert(QStringLiteral("DISPLAY"), QStringLiteral(":1"));
    QProcessEnvironment x11Session;
    x11Session.insert(QStringLiteral("DISPLAY"), QStringLiteral(":0"));
    // No one owns this name, so there is no portal to ask.
    const QString nobody = QStringLiteral("org.pindory.test.NoPortal");

    using Service = GlobalShortcutChoice::Service;
    EXPECT_EQ(GlobalShortcutChoice::choose(waylandSession, bus, offering.service()), Service::desktopPortal);
    // A portal without global shortcuts, or no portal at all, leads to X key grabs even on
    // Wayland.
    EXPECT_EQ(GlobalShortcutChoice::choose(waylandSession, bus, withoutShortcuts.service()), Service::x11KeyGrabs);
    EXPECT_EQ(GlobalShortcutChoice::choose(waylandSession, bus, nobody), Service::x11KeyGrabs);
    // On an X11 session the portal is not chosen, even when it offers shortcuts.
    EXPECT_EQ(GlobalShortcutChoice::choose(x11Session, bus, offering.service()), Service::x11KeyGrabs);
    // Choosing leaves no recorded call on the offering portal, so it opens no session and binds
    // nothing.
    EXPECT_TRUE(offering.calls().isEmpty());
}
