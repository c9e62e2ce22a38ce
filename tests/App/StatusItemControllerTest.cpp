#include "AppSettings.h"
#include "FakeLoginItemService.h"
#include "FakeSecretStore.h"
#include "ManualClock.h"
#include "NoteStore.h"
#include "StatusItemController.h"

#include <QCoreApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace pindory::test {
namespace {

class StatusItemControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = std::make_shared<NoteStore>(true, secrets, clock);
        settings = std::make_shared<AppSettings>(store, loginItems);
    }

    std::unique_ptr<StatusItemController> make()
    {
        auto record = [this](const char* name) { return [this, name] { calls.append(QLatin1String(name)); }; };
        return std::make_unique<StatusItemController>(settings, record("newNote"), record("allNotes"),
                                                      record("settings"), record("quit"), clock,
                                                      [this] { ++trayChecks; return trayUp; });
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
    ASSERT_EQ(item->item()->contextMenu(), item->menu());
    const QList<QAction*> rows = item->menu()->actions();
    const struct {
        QString title;
        QString shortcut;
        const char* call;
    } expected[] = {
        {QStringLiteral("New Note"), QStringLiteral("Ctrl+Alt+N"), "newNote"},
        {QStringLiteral("All Notes"), QStringLiteral("Ctrl+Alt+A"), "allNotes"},
        {QString(), QString(), nullptr},
        {QStringLiteral("Settings…"), QStringLiteral("Ctrl+,"), "settings"},
        {QString(), QString(), nullptr},
        {QStringLiteral("Quit Pindory"), QStringLiteral("Ctrl+Q"), "quit"},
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
        EXPECT_EQ(calls, QStringList{QLatin1String(e.call)});
    }
    // "…" is the single character U+2026.
    EXPECT_EQ(rows[3]->text().size(), 9);
}

TEST_F(StatusItemControllerTest, TheShortcutsTheMenuShowsWorkWhileItIsOpen)
{
    const auto item = make();
    for (const auto& [key, call] : {std::pair{Qt::Key_Q, "quit"}, std::pair{Qt::Key_Comma, "settings"}}) {
        item->menu()->popup(QPoint(10, 10));
        ASSERT_TRUE(item->menu()->isVisible());
        calls.clear();
        QTest::keyClick(item->menu(), key, Qt::ControlModifier);
        EXPECT_EQ(calls, QStringList{QLatin1String(call)});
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

    for (const bool show : {false, true, false}) {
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

} // namespace
} // namespace pindory::test
