/*
 * Checks DesktopStatusItem, which shows through a QSystemTrayIcon while no status notifier watcher
 * owns its watcher name, and through a StatusNotifierItem registered with that watcher once one
 * does. FakeStatusNotifierWatcher claims the test's watcher name and records registrations.
 * FakeStatusNotifierHost reads the item's properties and menu over the bus and sends it clicks and
 * menu events. makeItem sets the icon, tool tip, title and menu before show, so both tests start
 * from the same item.
 */
#include "DesktopStatusItem.h"
#include "DBusMenuExporter.h"
#include "FakeStatusNotifierHost.h"
#include "FakeStatusNotifierWatcher.h"
#include "StatusNotifierItem.h"
#include "SystemTrayStatusItem.h"

#include <QAction>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QMenu>
#include <QPixmap>
#include <QSignalSpy>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

#include <memory>

using namespace pindory;

namespace {

class DesktopStatusItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected()) {
            GTEST_SKIP() << "no session bus (run inside scripts/session)";
        }
        // A watcher name of this test's own, so that it is absent until the test starts one.
        watcherService = QStringLiteral("org.pindory.test.Watcher.p%1_%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(reinterpret_cast<quintptr>(this));
    }

    std::unique_ptr<DesktopStatusItem> makeItem()
    {
        auto item = std::make_unique<DesktopStatusItem>(QDBusConnection::sessionBus(),
            QStringLiteral("org.pindory.test"), QStringLiteral("Pindory"), watcherService);
        QPixmap picture(16, 16);
        picture.fill(Qt::yellow);
        item->setIcon(QIcon(picture));
        item->setToolTip(QStringLiteral("Pindory"));
        item->setTitle(QStringLiteral("Pindory"));
        item->setMenu(&menu);
        item->show();
        return item;
    }

    // The pid and the fixture's address make the name unique per process and fixture. For example,
    // process 1234 gives a name ending in p1234_ followed by the address. The leading p is needed
    // because a D-Bus name element may not start with a digit.
    QString watcherService;
    QMenu menu;
    FakeStatusNotifierHost host;
};

TEST_F(DesktopStatusItemTest, ItFollowsTheWatcherComingAndGoing)
{
    const auto item = makeItem();
    // The spy counts each switch of showsTitle, reaching 1, 2 and 3 as the watcher comes, goes and
    // comes back.
    QSignalSpy showsTitle(item.get(), &StatusItem::showsTitleChanged);
    // No watcher: the tray icon, which shows no title.
    EXPECT_FALSE(item->usesNotifierItem());
    EXPECT_FALSE(item->showsTitle());
    ASSERT_TRUE(item->trayItem());
    EXPECT_TRUE(item->trayItem()->trayIcon()->isVisible());
    EXPECT_EQ(item->trayItem()->toolTip(), QStringLiteral("Pindory"));
    EXPECT_EQ(item->trayItem()->menu(), &menu);

    auto watcher = std::make_unique<FakeStatusNotifierWatcher>(watcherService);
    ASSERT_TRUE(watcher->ownsService());
    // The switch to the notifier item happens over the bus after the watcher appears, so the test
    // polls for it.
    ASSERT_TRUE(FakeStatusNotifierHost::eventually([&] { return item->usesNotifierItem(); }));
    EXPECT_TRUE(item->showsTitle());
    EXPECT_EQ(showsTitle.size(), 1);
    EXPECT_FALSE(item->trayItem()->trayIcon()->isVisible());
    // The same service name is registered again when the watcher returns, as the later check
    // shows.
    const QString service = item->notifierItem()->service();
    ASSERT_TRUE(
        FakeStatusNotifierHost::eventually([&] { return watcher->registrations() == QStringList { service }; }));
    // What was set before carries over.
    EXPECT_EQ(host.itemProperty(service, QStringLiteral("XAyatanaLabel")).toString(), QStringLiteral("Pindory"));
    EXPECT_EQ(host.toolTipTitle(service), QStringLiteral("Pindory"));

    // Destroying the watcher drops its name from the bus, which sends the item back to the tray
    // icon.
    watcher.reset();
    ASSERT_TRUE(FakeStatusNotifierHost::eventually([&] { return !item->usesNotifierItem(); }));
    EXPECT_FALSE(item->showsTitle());
    EXPECT_EQ(showsTitle.size(), 2);
    EXPECT_TRUE(item->trayItem()->trayIcon()->isVisible());
    // The item gave its bus name up with the panel.
    EXPECT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(service));

    // A panel that comes back gets the item again, with what changed meanwhile.
    item->setTitle(QString());
    watcher = std::make_unique<FakeStatusNotifierWatcher>(watcherService);
    ASSERT_TRUE(
        FakeStatusNotifierHost::eventually([&] { return watcher->registrations() == QStringList { service }; }));
    EXPECT_EQ(host.itemProperty(service, QStringLiteral("XAyatanaLabel")).toString(), QString());
    // The count rises to 3 even with an empty title, so showsTitle follows which way is in use,
    // not the title's text.
    EXPECT_EQ(showsTitle.size(), 3);
}

TEST_F(DesktopStatusItemTest, ClicksAndMenuChangesReachThePanel)
{
    // The watcher exists before the item, so the item uses the notifier item at once and no
    // polling is needed.
    const FakeStatusNotifierWatcher watcher(watcherService);
    // The row is added before makeItem, so the first layout the host reads already holds it.
    QAction* first = menu.addAction(QStringLiteral("First"));
    const auto item = makeItem();
    ASSERT_TRUE(item->usesNotifierItem());
    const QString service = item->notifierItem()->service();
    host.watch(service);
    const QString path = StatusNotifierItem::menuPath;

    int triggered = 0;
    QObject::connect(first, &QAction::triggered, first, [&] { ++triggered; });
    auto layout = host.menuLayout(service, path);
    ASSERT_TRUE(layout && layout->children.size() == 1);
    const int firstId = layout->children.at(0).id;
    // Other events and unknown rows run nothing.
    EXPECT_TRUE(host.menuEvent(service, path, firstId, QStringLiteral("hovered")));
    EXPECT_FALSE(host.menuEvent(service, path, 99, QStringLiteral("clicked")));
    EXPECT_TRUE(host.menuEvent(service, path, firstId, QStringLiteral("clicked")));
    EXPECT_TRUE(FakeStatusNotifierHost::eventually([&] { return triggered == 1; }));

    // A plain click on the icon, where the panel leaves it to the item.
    QSignalSpy activated(item.get(), &StatusItem::activated);
    // The two zeros are the click's coordinates.
    EXPECT_TRUE(host.callItem(service, QStringLiteral("Activate"), { 0, 0 }));
    EXPECT_TRUE(FakeStatusNotifierHost::eventually([&] { return activated.size() == 1; }));

    // Polls until a signal of that name is among those received since the host began watching. The
    // list is never cleared, so each check only shows that such a signal arrived at some point.
    const auto sawSignal = [&](const char* name) {
        return FakeStatusNotifierHost::eventually([&] {
            for (const auto& signal : host.signalsReceived()) {
                if (signal.name == QLatin1String(name)) {
                    return true;
                }
            }
            return false;
        });
    };
    first->setText(QStringLiteral("Renamed"));
    // Renaming a row changes only its properties, while adding a separator below changes the
    // layout.
    EXPECT_TRUE(sawSignal("ItemsPropertiesUpdated"));
    menu.addSeparator();
    EXPECT_TRUE(sawSignal("LayoutUpdated"));
    layout = host.menuLayout(service, path);
    ASSERT_TRUE(layout && layout->children.size() == 2);
    EXPECT_EQ(layout->children.at(0).properties.value(QStringLiteral("label")).toString(), QStringLiteral("Renamed"));
    EXPECT_EQ(layout->children.at(1).properties.value(QStringLiteral("type")).toString(), QStringLiteral("separator"));
}

} // namespace
