#include "StatusItemController.h"
#include "AppSettings.h"
#include "BundleInfo.h"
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
#include <QDBusObjectPath>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace pindory::test {
namespace {

// The desktop's item, but whether a panel is there is the test's to say; each
// check counts.
class ProbedStatusItem : public DesktopStatusItem {
public:
    ProbedStatusItem(const QString& id, const QString& watcherService, const bool& up, int& checks)
        : DesktopStatusItem(QDBusConnection::sessionBus(), id, QStringLiteral("Pindory"), watcherService)
        , m_up(up)
        , m_checks(checks)
    {
    }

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
        auto controller = std::make_unique<StatusItemController>(
            settings, clock, std::make_unique<ProbedStatusItem>(id, watcherService, trayUp, trayChecks));
        auto record = [this](const char* name) { return [this, name] { calls.append(QLatin1String(name)); }; };
        StatusItemController* source = controller.get();
        QObject::connect(source, &StatusItemController::newNoteRequested, source, record("newNote"));
        QObject::connect(source, &StatusItemController::allNotesRequested, source, record("allNotes"));
        QObject::connect(source, &StatusItemController::settingsRequested, source, record("settings"));
        QObject::connect(source, &StatusItemController::quitRequested, source, record("quit"));
        return controller;
    }

    ManualClock clock;
    FakeSecretStore secrets;
    FakeLoginItemService loginItems;
    std::shared_ptr<NoteStore> store;
    std::shared_ptr<AppSettings> settings;
    QStringList calls;
    bool trayUp = true;
    int trayChecks = 0;
};

TEST_F(StatusItemControllerTest, TheMenuHasTheSixRowsWithTheirShortcutsAndCallbacks)
{
    const auto item = make();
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
        EXPECT_EQ(rows[i]->isSeparator(), e.call == nullptr);
        if (!e.call) {
            continue;
        }
        EXPECT_EQ(rows[i]->text(), e.title);
        EXPECT_EQ(rows[i]->shortcut().toString(QKeySequence::PortableText), e.shortcut);
        EXPECT_FALSE(rows[i]->icon().isNull());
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
        EXPECT_EQ(item->showsTitle(), !show); // not yet
        QCoreApplication::processEvents();
        EXPECT_EQ(item->showsTitle(), show);
        EXPECT_EQ(item->title(), show ? QStringLiteral("Pindory") : QString());
        EXPECT_EQ(item->item()->toolTip(), QStringLiteral("Pindory"));
    }
}

TEST_F(StatusItemControllerTest, AnItemMadeWithTheTitleOffStartsWithout)
{
    settings->setShowMenuBarTitle(false);
    QCoreApplication::processEvents();
    const auto item = make();
    EXPECT_FALSE(item->showsTitle());
}

TEST_F(StatusItemControllerTest, WithoutATrayItChecksAFewTimesUntilOneAppears)
{
    trayUp = false;
    const auto item = make();
    EXPECT_EQ(trayChecks, 1);
    EXPECT_EQ(item->retriesLeft(), StatusItemController::trayRetries);

    clock.advance(StatusItemController::retryInterval);
    EXPECT_EQ(trayChecks, 2);
    trayUp = true;
    clock.advance(StatusItemController::retryInterval);
    EXPECT_EQ(trayChecks, 3);
    EXPECT_EQ(item->retriesLeft(), 0);
    clock.advance(10 * StatusItemController::retryInterval);
    EXPECT_EQ(trayChecks, 3);
}

TEST_F(StatusItemControllerTest, WithoutATrayItGivesUpAfterItsRetries)
{
    trayUp = false;
    const auto item = make();
    clock.advance(100 * StatusItemController::retryInterval);
    EXPECT_EQ(trayChecks, 1 + StatusItemController::trayRetries);
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST_F(StatusItemControllerTest, WithATrayThereIsNoRetry)
{
    const auto item = make();
    EXPECT_EQ(item->retriesLeft(), 0);
    EXPECT_EQ(clock.pendingCount(), 0);
}

// The item as a panel that hosts StatusNotifierItems sees it, on the private
// session bus: a watcher of the test's own and a host that reads the item.
class StatusItemOnThePanelTest : public StatusItemControllerTest {
protected:
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected()) {
            GTEST_SKIP() << "no session bus (run inside scripts/session)";
        }
        StatusItemControllerTest::SetUp();
        watcher = std::make_unique<FakeStatusNotifierWatcher>();
        ASSERT_TRUE(watcher->ownsService());
    }

    // The controller over the desktop's item, and the bus name it registered.
    std::unique_ptr<StatusItemController> makeOnThePanel()
    {
        auto controller = make(QStringLiteral("org.pindory.test"), watcher->service());
        const StatusNotifierItem* notifier = static_cast<DesktopStatusItem*>(controller->item())->notifierItem();
        EXPECT_TRUE(notifier);
        if (notifier) {
            service = notifier->service();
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
    EXPECT_EQ(host.itemProperty(service, QStringLiteral("XAyatanaLabel")).toString(), QStringLiteral("Pindory"));
    EXPECT_EQ(host.itemProperty(service, QStringLiteral("XAyatanaLabelGuide")).toString(), QStringLiteral("Pindory"));
    EXPECT_TRUE(host.itemProperty(service, QStringLiteral("ItemIsMenu")).toBool());
    EXPECT_EQ(
        host.itemProperty(service, QStringLiteral("Menu")).value<QDBusObjectPath>().path(), QStringLiteral("/MenuBar"));
    EXPECT_EQ(host.toolTipTitle(service), QStringLiteral("Pindory"));

    // The panel draws the product icon from its pixels.
    const QImage icon = host.iconPixmap(service);
    ASSERT_FALSE(icon.isNull());
    const QImage drawn = ProductIcon::icon().pixmap(icon.size()).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(icon, drawn);
    EXPECT_GT(qAlpha(icon.pixel(icon.width() / 2, icon.height() / 2)), 0);
}

TEST_F(StatusItemOnThePanelTest, ThePanelReadsTheMenuRowsAndAClickRunsTheirCallbacks)
{
    const auto item = makeOnThePanel();
    const auto layout = host.menuLayout(service, QStringLiteral("/MenuBar"));
    ASSERT_TRUE(layout.has_value());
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
        ASSERT_TRUE(host.menuEvent(service, QStringLiteral("/MenuBar"), row.id, QStringLiteral("clicked")));
        EXPECT_TRUE(FakeStatusNotifierHost::eventually([this] { return !calls.isEmpty(); }));
        EXPECT_EQ(calls, QStringList { QLatin1String(e.call) });
    }
}

TEST_F(StatusItemOnThePanelTest, TheNameBesideTheIconComesAndGoesWithThePreference)
{
    const auto item = makeOnThePanel();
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

} // namespace
} // namespace pindory::test
