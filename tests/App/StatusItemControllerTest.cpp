/*
 * Tests StatusItemController in two ways: directly through its QMenu, and as a desktop panel sees
 * it over the session bus. The fixture builds an in-memory NoteStore and then the AppSettings that
 * depend on it. make() connects the controller's four request signals so that each one appends its
 * name to calls. The tray check is a ProbedStatusItem that reads and counts through references
 * into the fixture, so a test can switch the panel on or off and advance the ManualClock to drive
 * retries. The derived fixture adds a fake watcher and host, and sends DBusMenu and
 * StatusNotifierItem calls, including malformed ones, that must be refused without running any
 * row.
 */
#include "StatusItemController.h"
#include "AppSettings.h"
#include "BundleInfo.h"
#include "DBusIntPair.h"
#include "DBusMenuExporter.h"
#include "DesktopStatusItem.h"
#include "FakeLoginItemService.h"
#include "FakeSecretStore.h"
#include "FakeStatusNotifierHost.h"
#include "FakeStatusNotifierWatcher.h"
#include "ManualClock.h"
#include "NoteStore.h"
#include "ProductIcon.h"
#include "StatusItem.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace pindory::test {
namespace {

// Argument types to send to the menu: (isvu), which EventGroup takes a list
// of, and (sisu), which no method takes.
struct MenuEvent {
    // The fields stream in declaration order, which gives the D-Bus signature (isvu).
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};
// Holds the same four values as MenuEvent, but with the string first, giving (sisu). It is a
// well-formed struct of a type that no method accepts.
struct SwappedEvent {
    QString eventId;
    int id = 0;
    QString data;
    uint timestamp = 0;
};

// QDBusArgument writes the fields in the order they are streamed, so this order alone defines the
// (isvu) signature.
QDBusArgument& operator<<(QDBusArgument& argument, const MenuEvent& event)
{
    argument.beginStructure();
    argument << event.id << event.eventId << event.data << event.timestamp;
    argument.endStructure();
    return argument;
}
// qDBusRegisterMetaType needs a demarshaller as well as a marshaller, even though the test only
// sends these values.
const QDBusArgument& operator>>(const QDBusArgument& argument, MenuEvent& event)
{
    argument.beginStructure();
    argument >> event.id >> event.eventId >> event.data >> event.timestamp;
    argument.endStructure();
    return argument;
}
// Swapping the first two fields is the only difference from MenuEvent; it turns the signature into
// (sisu).
QDBusArgument& operator<<(QDBusArgument& argument, const SwappedEvent& event)
{
    argument.beginStructure();
    argument << event.eventId << event.id << event.data << event.timestamp;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, SwappedEvent& event)
{
    argument.beginStructure();
    argument >> event.eventId >> event.id >> event.data >> event.timestamp;
    argument.endStructure();
    return argument;
}

} // namespace
} // namespace pindory::test

// Q_DECLARE_METATYPE must be used at global scope, so the anonymous namespace is closed first.
// Without it, QVariant::fromValue and qDBusRegisterMetaType would not accept these types.
Q_DECLARE_METATYPE(pindory::test::MenuEvent)
Q_DECLARE_METATYPE(pindory::test::SwappedEvent)

namespace pindory::test {
namespace {

// The desktop's item, but whether a panel is there is the test's to say; each
// check counts.
class ProbedStatusItem : public DesktopStatusItem {
public:
    // Stores references to the fixture's flag and counter. This lets a test change availability
    // after construction and read the count later, but the fixture must outlive the item.
    ProbedStatusItem(const QString& id, const QString& watcherService, const bool& up, int& checks)
        : DesktopStatusItem(QDBusConnection::sessionBus(), id, QStringLiteral("Pindory"), watcherService)
        , m_up(up)
        , m_checks(checks)
    {
    }

    // Counts every availability check, even though the method is const, because the counter is
    // reached through a reference member.
    bool isAvailable() const override
    {
        ++m_checks;
        return m_up;
    }

private:
    const bool& m_up;
    int& m_checks;
};

class StatusItemControllerTest : public ::testing::Test {
protected:
    // The store is created first because AppSettings is built on top of it.
    void SetUp() override
    {
        store = std::make_shared<NoteStore>(NoteStore::inMemory, secrets, clock);
        settings = std::make_shared<AppSettings>(store, loginItems);
    }

    // The controller over the desktop's item (on the given watcher's panel),
    // whose panel is there while trayUp holds.
    std::unique_ptr<StatusItemController> make(const QString& id = BundleInfo::current().identifier,
        const QString& watcherService = StatusNotifierItem::defaultWatcherService)
    {
        // The controller takes ownership of the probed item.
        auto controller = std::make_unique<StatusItemController>(
            settings, clock, std::make_unique<ProbedStatusItem>(id, watcherService, trayUp, trayChecks));
        // record turns a signal name into a slot that appends that name to calls. The controller
        // is passed as the connection context, so the slots are disconnected when the controller
        // is destroyed.
        auto record = [this](const char* name) { return [this, name] { calls.append(QLatin1String(name)); }; };
        StatusItemController* source = controller.get();
        QObject::connect(source, &StatusItemController::newNoteRequested, source, record("newNote"));
        QObject::connect(source, &StatusItemController::allNotesRequested, source, record("allNotes"));
        QObject::connect(source, &StatusItemController::settingsRequested, source, record("settings"));
        QObject::connect(source, &StatusItemController::quitRequested, source, record("quit"));
        return controller;
    }

    // These are declared before store and settings, so they are destroyed after the objects that
    // use them.
    ManualClock clock;
    FakeSecretStore secrets;
    FakeLoginItemService loginItems;
    std::shared_ptr<NoteStore> store;
    std::shared_ptr<AppSettings> settings;
    QStringList calls;
    // The panel starts out present, so make() needs no retry unless a test sets this to false
    // first.
    bool trayUp = true;
    int trayChecks = 0;
};

TEST_F(StatusItemControllerTest, TheMenuHasTheSixRowsWithTheirShortcutsAndCallbacks)
{
    const auto item = make();
    // The controller's menu must be the same object as the item's menu, not a copy.
    ASSERT_EQ(item->item()->menu(), item->menu());
    const QList<QAction*> rows = item->menu()->actions();
    const struct {
        QString title;
        QString shortcut;
        const char* call;
    } expected[] = {
        { QStringLiteral("New Note"), QStringLiteral("Ctrl+Alt+N"), "newNote" },
        { QStringLiteral("All Notes"), QStringLiteral("Ctrl+Alt+A"), "allNotes" },
        { QString(), QString(), nullptr },
        { QStringLiteral("Settings…"), QStringLiteral("Ctrl+,"), "settings" },
        { QString(), QString(), nullptr },
        { QStringLiteral("Quit Pindory"), QStringLiteral("Ctrl+Q"), "quit" },
    };
    ASSERT_EQ(rows.size(), 6);
    for (int i = 0; i < 6; ++i) {
        const auto& e = expected[i];
        SCOPED_TRACE(i);
        // A row with no call is expected to be a separator, and its text is not checked.
        EXPECT_EQ(rows[i]->isSeparator(), e.call == nullptr);
        if (!e.call) {
            continue;
        }
        EXPECT_EQ(rows[i]->text(), e.title);
        // PortableText gives the same spelling, such as "Ctrl+Alt+N", whatever the platform's
        // display names are.
        EXPECT_EQ(rows[i]->shortcut().toString(QKeySequence::PortableText), e.shortcut);
        EXPECT_FALSE(rows[i]->icon().isNull());
        // calls is cleared before each trigger, so the check sees only the signal of this row.
        calls.clear();
        rows[i]->trigger();
        EXPECT_EQ(calls, QStringList { QLatin1String(e.call) });
    }
    // "…" is the single character U+2026.
    EXPECT_EQ(rows[3]->text().size(), 9);
}

TEST_F(StatusItemControllerTest, TheShortcutsTheMenuShowsWorkWhileItIsOpen)
{
    const auto item = make();
    for (const auto& [key, call] : { std::pair { Qt::Key_Q, "quit" }, std::pair { Qt::Key_Comma, "settings" } }) {
        // The menu is opened again for each key, because running a shortcut closes it.
        item->menu()->popup(QPoint(10, 10));
        ASSERT_TRUE(item->menu()->isVisible());
        calls.clear();
        QTest::keyClick(item->menu(), key, Qt::ControlModifier);
        EXPECT_EQ(calls, QStringList { QLatin1String(call) });
        EXPECT_FALSE(item->menu()->isVisible());
    }
}

TEST_F(StatusItemControllerTest, TheTitleFollowsThePreferenceInALaterTurn)
{
    const auto item = make();
    EXPECT_TRUE(item->showsTitle());
    EXPECT_EQ(item->title(), QStringLiteral("Pindory"));
    EXPECT_EQ(item->item()->toolTip(), QStringLiteral("Pindory"));
    EXPECT_FALSE(item->item()->icon().isNull());

    for (const bool show : { false, true, false }) {
        settings->setShowMenuBarTitle(show);
        // setShowMenuBarTitle does not update the controller at once. The change appears only
        // after the event loop turns, so the old value is still visible here. Running false, true,
        // false covers both directions of the change.
        EXPECT_EQ(item->showsTitle(), !show); // not yet
        QCoreApplication::processEvents();
        EXPECT_EQ(item->showsTitle(), show);
        EXPECT_EQ(item->title(), show ? QStringLiteral("Pindory") : QString());
        // The tooltip keeps the product name whether or not the title is shown.
        EXPECT_EQ(item->item()->toolTip(), QStringLiteral("Pindory"));
    }
}

TEST_F(StatusItemControllerTest, AnItemMadeWithTheTitleOffStartsWithout)
{
    settings->setShowMenuBarTitle(false);
    QCoreApplication::processEvents();
    // The preference is already off before the controller exists, so it must read the current
    // value when it is built.
    const auto item = make();
    EXPECT_FALSE(item->showsTitle());
}

TEST_F(StatusItemControllerTest, WithoutATrayItChecksAFewTimesUntilOneAppears)
{
    trayUp = false;
    const auto item = make();
    // Construction makes exactly one check, and no retry has been used yet.
    EXPECT_EQ(trayChecks, 1);
    EXPECT_EQ(item->retriesLeft(), StatusItemController::trayRetries);

    // Each retryInterval on the ManualClock runs one check. The counts go 1 at construction, 2
    // after the first interval, and 3 after the second, when the panel has appeared.
    clock.advance(StatusItemController::retryInterval);
    EXPECT_EQ(trayChecks, 2);
    trayUp = true;
    clock.advance(StatusItemController::retryInterval);
    EXPECT_EQ(trayChecks, 3);
    // Once the panel is found, no retries are left and later intervals run no more checks.
    EXPECT_EQ(item->retriesLeft(), 0);
    clock.advance(10 * StatusItemController::retryInterval);
    EXPECT_EQ(trayChecks, 3);
}

TEST_F(StatusItemControllerTest, WithoutATrayItGivesUpAfterItsRetries)
{
    trayUp = false;
    const auto item = make();
    clock.advance(100 * StatusItemController::retryInterval);
    // With the panel never present, there is one check at construction plus one per retry. After
    // that the controller leaves nothing scheduled on the clock.
    EXPECT_EQ(trayChecks, 1 + StatusItemController::trayRetries);
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST_F(StatusItemControllerTest, WithATrayThereIsNoRetry)
{
    const auto item = make();
    // When the panel is there at construction, nothing is scheduled and no retries are left.
    EXPECT_EQ(item->retriesLeft(), 0);
    EXPECT_EQ(clock.pendingCount(), 0);
}

// The item as a panel that hosts StatusNotifierItems sees it, on the private
// session bus: a watcher of the test's own and a host that reads the item.
class StatusItemOnThePanelTest : public StatusItemControllerTest {
protected:
    void SetUp() override
    {
        // GTEST_SKIP in SetUp skips the test body, so the tests that need the bus do not run
        // without one.
        if (!QDBusConnection::sessionBus().isConnected()) {
            GTEST_SKIP() << "no session bus (run inside scripts/session)";
        }
        StatusItemControllerTest::SetUp();
        watcher = std::make_unique<FakeStatusNotifierWatcher>();
        // The fake watcher must own its service name before any item tries to register with it.
        ASSERT_TRUE(watcher->ownsService());
    }

    // The controller over the desktop's item, and the bus name it registered.
    std::unique_ptr<StatusItemController> makeOnThePanel()
    {
        // Passes a test id and the fake watcher's service, so the item registers with this test's
        // watcher rather than the default one.
        auto controller = make(QStringLiteral("org.pindory.test"), watcher->service());
        // The static_cast is valid because make() always installs a ProbedStatusItem, which
        // derives from DesktopStatusItem.
        const StatusNotifierItem* notifier = static_cast<DesktopStatusItem*>(controller->item())->notifierItem();
        EXPECT_TRUE(notifier);
        if (notifier) {
            service = notifier->service();
            // Registration reaches the watcher asynchronously over the bus, so the check polls
            // until it appears.
            EXPECT_TRUE(
                FakeStatusNotifierHost::eventually([this] { return watcher->registrations().contains(service); }));
        }
        return controller;
    }

    std::unique_ptr<FakeStatusNotifierWatcher> watcher;
    FakeStatusNotifierHost host;
    QString service;
};

TEST_F(StatusItemOnThePanelTest, TheItemRegistersWithIconToolTipAndTheNameBesideTheIcon)
{
    const auto item = makeOnThePanel();
    ASSERT_FALSE(service.isEmpty());
    EXPECT_EQ(watcher->registrations(), QStringList { service });
    EXPECT_TRUE(item->item()->showsTitle());

    EXPECT_EQ(host.itemProperty(service, QStringLiteral("Id")).toString(), QStringLiteral("org.pindory.test"));
    EXPECT_EQ(host.itemProperty(service, QStringLiteral("Title")).toString(), QStringLiteral("Pindory"));
    EXPECT_EQ(host.itemProperty(service, QStringLiteral("Status")).toString(), QStringLiteral("Active"));
    // While the title is shown, both the label and its guide hold the product name.
    EXPECT_EQ(host.itemProperty(service, QStringLiteral("XAyatanaLabel")).toString(), QStringLiteral("Pindory"));
    EXPECT_EQ(host.itemProperty(service, QStringLiteral("XAyatanaLabelGuide")).toString(), QStringLiteral("Pindory"));
    EXPECT_TRUE(host.itemProperty(service, QStringLiteral("ItemIsMenu")).toBool());
    EXPECT_EQ(
        host.itemProperty(service, QStringLiteral("Menu")).value<QDBusObjectPath>().path(), QStringLiteral("/MenuBar"));
    EXPECT_EQ(host.toolTipTitle(service), QStringLiteral("Pindory"));

    // The panel draws the product icon from its pixels.
    const QImage icon = host.iconPixmap(service);
    ASSERT_FALSE(icon.isNull());
    // The product icon is rendered at the size the host received and converted to ARGB32, so the
    // comparison is pixel by pixel.
    const QImage drawn = ProductIcon::icon().pixmap(icon.size()).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(icon, drawn);
    // A centre pixel that is not fully transparent rules out the case where two blank images would
    // compare equal.
    EXPECT_GT(qAlpha(icon.pixel(icon.width() / 2, icon.height() / 2)), 0);
}

TEST_F(StatusItemOnThePanelTest, ThePanelReadsTheMenuRowsAndAClickRunsTheirCallbacks)
{
    const auto item = makeOnThePanel();
    const auto layout = host.menuLayout(service, QStringLiteral("/MenuBar"));
    ASSERT_TRUE(layout.has_value());
    // The root of the DBusMenu layout has id 0, and the six rows are its children.
    EXPECT_EQ(layout->id, 0);
    const struct {
        QString label;
        QList<QStringList> shortcut;
        const char* call;
    } expected[] = {
        { QStringLiteral("New Note"), { { QStringLiteral("Control"), QStringLiteral("Alt"), QStringLiteral("n") } },
            "newNote" },
        { QStringLiteral("All Notes"), { { QStringLiteral("Control"), QStringLiteral("Alt"), QStringLiteral("a") } },
            "allNotes" },
        { QString(), {}, nullptr },
        { QStringLiteral("Settings…"), { { QStringLiteral("Control"), QStringLiteral("comma") } }, "settings" },
        { QString(), {}, nullptr },
        { QStringLiteral("Quit Pindory"), { { QStringLiteral("Control"), QStringLiteral("q") } }, "quit" },
    };
    ASSERT_EQ(layout->children.size(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const auto& row = layout->children.at(i);
        const auto& e = expected[i];
        if (!e.call) {
            EXPECT_EQ(row.properties.value(QStringLiteral("type")).toString(), QStringLiteral("separator"));
            continue;
        }
        EXPECT_EQ(row.properties.value(QStringLiteral("label")).toString(), e.label);
        EXPECT_TRUE(row.properties.value(QStringLiteral("enabled")).toBool());
        EXPECT_FALSE(row.properties.value(QStringLiteral("icon-data")).toByteArray().isEmpty());
        EXPECT_EQ(qdbus_cast<QList<QStringList>>(row.properties.value(QStringLiteral("shortcut"))), e.shortcut);

        calls.clear();
        // A click sent over the bus runs its callback later, so the check waits until calls has
        // something in it.
        ASSERT_TRUE(host.menuEvent(service, QStringLiteral("/MenuBar"), row.id, QStringLiteral("clicked")));
        EXPECT_TRUE(FakeStatusNotifierHost::eventually([this] { return !calls.isEmpty(); }));
        EXPECT_EQ(calls, QStringList { QLatin1String(e.call) });
    }
}

TEST_F(StatusItemOnThePanelTest, TheNameBesideTheIconComesAndGoesWithThePreference)
{
    const auto item = makeOnThePanel();
    // The host subscribes to the item's signals. They are cleared before each change, so only that
    // change's label signal is examined.
    host.watch(service);
    for (const bool show : { false, true, false }) {
        SCOPED_TRACE(show);
        host.clearSignals();
        settings->setShowMenuBarTitle(show);
        const QString label = show ? QStringLiteral("Pindory") : QString();
        ASSERT_TRUE(FakeStatusNotifierHost::eventually([&] {
            for (const auto& signal : host.signalsReceived()) {
                if (signal.name == QLatin1String("XAyatanaNewLabel")) {
                    return true;
                }
            }
            return false;
        }));
        // Every label signal received for this change must carry the new label, and an empty label
        // when the title is hidden.
        for (const auto& signal : host.signalsReceived()) {
            if (signal.name == QLatin1String("XAyatanaNewLabel")) {
                EXPECT_EQ(signal.arguments.value(0).toString(), label);
            }
        }
        EXPECT_EQ(host.itemProperty(service, QStringLiteral("XAyatanaLabel")).toString(), label);
        EXPECT_EQ(item->title(), label);
        // The item stays where it is: only the label changes.
        EXPECT_EQ(watcher->registrations(), QStringList { service });
    }
}

// Any program of the session may call the menu and the item. Calls of the
// wrong signature, ids that name no row and lists longer than the menu are
// each answered with an error; none of them runs a row, and the menu still
// runs a well-formed click afterwards.
TEST_F(StatusItemOnThePanelTest, MalformedAndWronglyTypedCallsAnswerAnErrorAndRunNothing)
{
    // These registrations let QVariant::fromValue values be sent with the signatures under test:
    // a(ii), a{ii}, aai, (isvu), a(sisu), a{is} and ai.
    DBusIntPair::registerDBusTypes();
    qDBusRegisterMetaType<MenuEvent>();
    qDBusRegisterMetaType<QList<MenuEvent>>();
    qDBusRegisterMetaType<SwappedEvent>();
    qDBusRegisterMetaType<QList<SwappedEvent>>();
    qDBusRegisterMetaType<QMap<int, int>>();
    qDBusRegisterMetaType<QMap<int, QString>>();
    qDBusRegisterMetaType<QList<QList<int>>>();

    const auto item = makeOnThePanel();
    const auto layout = host.menuLayout(service, StatusNotifierItem::menuPath);
    ASSERT_TRUE(layout && !layout->children.isEmpty());
    // The first row is a real row, so if any refused call ran anything, calls would show
    // "newNote".
    const int newNote = layout->children.at(0).id;
    ASSERT_EQ(layout->children.at(0).properties.value(QStringLiteral("label")).toString(), QStringLiteral("New Note"));

    const auto v = [](auto value) { return QVariant::fromValue(value); };
    const QVariant noNames = QStringList();
    const QVariant pairs = v(QList<DBusIntPair> { { newNote, 1 }, { 2, 3 } });
    const QVariant variants = QVariantList { newNote, 2 };
    const QVariant intMap = v(QMap<int, int> { { newNote, 1 } });
    const QVariant nested = v(QList<QList<int>> { { newNote }, { 2 } });
    const QVariant click = v(QDBusVariant(QString()));
    const MenuEvent clickNewNote { newNote, QStringLiteral("clicked"), QDBusVariant(QString()), 0 };
    // This list is far longer than the menu's six rows, used to check that a long list is refused
    // without reading all of it.
    QList<int> manyIds(200000, newNote);
    // Fewer clicks than ids: each carries a variant, which takes the sender long to write.
    const QList<MenuEvent> manyClicks(20000, clickNewNote);

    struct Case {
        const char* name;
        QString path;
        QString interface;
        QString method;
        QList<QVariant> arguments;
    };
    const QString menu = StatusNotifierItem::menuPath;
    const QString menuInterface = DBusMenuExporter::interfaceName;
    const QString itemPath = StatusNotifierItem::itemPath;
    const QString itemInterface = StatusNotifierItem::itemInterface;
    const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
    const QString getGroup = QStringLiteral("GetGroupProperties");
    const QString eventGroup = QStringLiteral("EventGroup");
    const QString event = QStringLiteral("Event");
    const Case cases[] = {
        { "GetGroupProperties a(ii)", menu, menuInterface, getGroup, { pairs, noNames } },
        { "GetGroupProperties av", menu, menuInterface, getGroup, { variants, noNames } },
        { "GetGroupProperties a{ii}", menu, menuInterface, getGroup, { intMap, noNames } },
        { "GetGroupProperties aai", menu, menuInterface, getGroup, { nested, noNames } },
        { "GetGroupProperties without names", menu, menuInterface, getGroup, { v(QList<int> { newNote }) } },
        { "GetGroupProperties 200000 ids", menu, menuInterface, getGroup, { v(manyIds), noNames } },
        { "EventGroup ai", menu, menuInterface, eventGroup, { v(QList<int> { newNote }) } },
        { "EventGroup a(ii)", menu, menuInterface, eventGroup, { pairs } },
        { "EventGroup a(sisu)", menu, menuInterface, eventGroup,
            { v(QList<SwappedEvent> { { QStringLiteral("clicked"), newNote, QString(), 0 } }) } },
        { "EventGroup (isvu)", menu, menuInterface, eventGroup, { v(clickNewNote) } },
        { "EventGroup a{is}", menu, menuInterface, eventGroup,
            { v(QMap<int, QString> { { newNote, QStringLiteral("clicked") } }) } },
        { "EventGroup av", menu, menuInterface, eventGroup, { variants } },
        { "EventGroup 20000 clicks", menu, menuInterface, eventGroup, { v(manyClicks) } },
        { "AboutToShowGroup a(ii)", menu, menuInterface, QStringLiteral("AboutToShowGroup"), { pairs } },
        { "AboutToShowGroup 200000 ids", menu, menuInterface, QStringLiteral("AboutToShowGroup"), { v(manyIds) } },
        { "Event id as a string", menu, menuInterface, event,
            { QString::number(newNote), QStringLiteral("clicked"), click, 0u } },
        { "Event id as a double", menu, menuInterface, event,
            { double(newNote), QStringLiteral("clicked"), click, 0u } },
        { "Event id as a boolean", menu, menuInterface, event, { true, QStringLiteral("clicked"), click, 0u } },
        { "Event without data", menu, menuInterface, event, { newNote, QStringLiteral("clicked") } },
        { "Event of an unknown row", menu, menuInterface, event, { 99, QStringLiteral("clicked"), click, 0u } },
        { "Event of a negative row", menu, menuInterface, event, { -1, QStringLiteral("clicked"), click, 0u } },
        { "GetLayout depth as a string", menu, menuInterface, QStringLiteral("GetLayout"),
            { 0, QStringLiteral("-1"), noNames } },
        { "GetProperty id as a string", menu, menuInterface, QStringLiteral("GetProperty"),
            { QString::number(newNote), QStringLiteral("label") } },
        { "AboutToShow of an unknown row", menu, menuInterface, QStringLiteral("AboutToShow"), { 99 } },
        { "menu properties Get of an int", menu, properties, QStringLiteral("Get"), { menuInterface, 1 } },
        { "item properties Get of an int", itemPath, properties, QStringLiteral("Get"), { itemInterface, 1 } },
        { "item properties GetAll of nothing", itemPath, properties, QStringLiteral("GetAll"), {} },
        { "Activate with strings", itemPath, itemInterface, QStringLiteral("Activate"),
            { QStringLiteral("0"), QStringLiteral("0") } },
        { "ContextMenu with pairs", itemPath, itemInterface, QStringLiteral("ContextMenu"), { pairs } },
    };
    QSignalSpy activated(item->item(), &StatusItem::activated);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        QDBusMessage message = QDBusMessage::createMethodCall(service, c.path, c.interface, c.method);
        message.setArguments(c.arguments);
        QElapsedTimer elapsed;
        elapsed.start();
        const QDBusMessage reply = host.send(message);
        // Every case, whether the wrong signature, an unknown or negative row, or an oversized
        // list, must be answered with an error rather than a reply.
        ASSERT_EQ(reply.type(), QDBusMessage::ErrorMessage) << reply.arguments().size();
        // Each refusal uses the standard InvalidArgs error name.
        EXPECT_EQ(reply.errorName(), QDBusError::errorString(QDBusError::InvalidArgs))
            << reply.errorMessage().toStdString();
        // A backstop only: the menu reads one id more than it has rows, so a
        // long list is refused as quickly as a short one.
        EXPECT_LT(elapsed.elapsed(), 5000);
        // A row would run on the turn after the answer.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_TRUE(calls.isEmpty()) << calls.join(QLatin1Char(' ')).toStdString();
        // The activated spy covers the Activate and ContextMenu calls sent to the item path.
        EXPECT_TRUE(activated.isEmpty());
    }

    // The menu still works, and a well-formed group of clicks runs each row once.
    calls.clear();
    // After every refusal, a single well-formed click still runs its row.
    ASSERT_TRUE(host.menuEvent(service, menu, newNote, QStringLiteral("clicked")));
    EXPECT_TRUE(FakeStatusNotifierHost::eventually([this] { return !calls.isEmpty(); }));
    EXPECT_EQ(calls, QStringList { QStringLiteral("newNote") });
    calls.clear();
    QDBusMessage group = QDBusMessage::createMethodCall(service, menu, menuInterface, eventGroup);
    // Sends two clicks on the same row and one on the unknown row 99. The reply lists 99 as the
    // failed id, and the repeated row runs only once.
    group << v(
        QList<MenuEvent> { clickNewNote, clickNewNote, { 99, QStringLiteral("clicked"), QDBusVariant(QString()), 0 } });
    const QDBusMessage groupReply = host.send(group);
    ASSERT_EQ(groupReply.type(), QDBusMessage::ReplyMessage) << groupReply.errorMessage().toStdString();
    EXPECT_EQ(qdbus_cast<QList<int>>(groupReply.arguments().value(0)), QList<int> { 99 });
    EXPECT_TRUE(FakeStatusNotifierHost::eventually([this] { return !calls.isEmpty(); }));
    // An extra turn gives a second run of the row the chance to appear before the check.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, QStringList { QStringLiteral("newNote") });

    // A list of as many ids as the menu has rows is answered for the rows.
    QDBusMessage rows = QDBusMessage::createMethodCall(service, menu, menuInterface, getGroup);
    // Sends six ids, as many as the menu has rows, so the list is accepted. Of newNote (three
    // times), 99, 0 and -5, only one entry, newNote, comes back: repeats are merged, and ids that
    // name no row are left out.
    rows << v(QList<int> { newNote, newNote, 99, 0, -5, newNote }) << noNames;
    const QDBusMessage rowsReply = host.send(rows);
    ASSERT_EQ(rowsReply.type(), QDBusMessage::ReplyMessage) << rowsReply.errorMessage().toStdString();
    const QDBusArgument answered = rowsReply.arguments().value(0).value<QDBusArgument>();
    // The reply is an array of (id, property map) pairs, which is read element by element below.
    EXPECT_EQ(answered.currentSignature(), QStringLiteral("a(ia{sv})"));
    int answeredRows = 0;
    answered.beginArray();
    while (!answered.atEnd()) {
        int id = 0;
        QVariantMap values;
        answered.beginStructure();
        answered >> id >> values;
        answered.endStructure();
        // The only id that may be answered is the real row that was asked for.
        EXPECT_EQ(id, newNote);
        ++answeredRows;
    }
    answered.endArray();
    EXPECT_EQ(answeredRows, 1);
}

} // namespace
} // namespace pindory::test
