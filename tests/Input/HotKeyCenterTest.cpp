/*
 * Checks that HotKeyCenter registers its three global hot keys with a FakeGlobalShortcutService
 * and turns presses into its three signals. Each signal is emitted on a later event-loop turn,
 * never inside the service's dispatch. The fixture connects every signal to a lambda that appends
 * a name to `calls`, so each test checks both which signals ran and in what order. The tests cover
 * repeated registration, a refused combination, a failed handler install, tear-down and destroying
 * the centre while a press is still queued. Assertions on `calls` always follow `runPending`,
 * because the signals arrive only after the event loop turns.
 */
#include "HotKeyCenter.h"
#include "FakeGlobalShortcutService.h"

#include <QCoreApplication>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace pindory::test {
namespace {

// `service` is declared before `centre`, so the centre is destroyed first while the service it
// talks to still exists.
class HotKeyCenterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A new centre per test, over the same fake service member, so no registration carries
        // over between tests.
        centre = std::make_unique<HotKeyCenter>(service);
        QObject::connect(centre.get(), &HotKeyCenter::newNoteRequested, centre.get(),
            [this] { calls.append(QStringLiteral("newNote")); });
        QObject::connect(centre.get(), &HotKeyCenter::allNotesRequested, centre.get(),
            [this] { calls.append(QStringLiteral("allNotes")); });
        QObject::connect(centre.get(), &HotKeyCenter::archiveRequested, centre.get(),
            [this] { calls.append(QStringLiteral("archive")); });
    }

    // One pass of the event loop runs the queued work that emits the centre's signals.
    static void runPending() { QCoreApplication::processEvents(); }

    FakeGlobalShortcutService service;
    std::unique_ptr<HotKeyCenter> centre;
    QStringList calls;
};

TEST_F(HotKeyCenterTest, RegistersTheThreeCombinationsInOrder)
{
    centre->registerHotKeys();

    ASSERT_TRUE(service.hasHandler());
    ASSERT_EQ(service.hotKeys().size(), 3);
    // Ids are handed out 1, 2 and 3 in registration order, matching the signal order newNote,
    // allNotes, archive.
    const quint32 ids[] = { 1, 2, 3 };
    const quint32 keyCodes[] = { 49, 30, 38 }; // the physical N, A and L keys
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(service.hotKeys()[i].id, ids[i]);
        EXPECT_EQ(service.hotKeys()[i].keyCode, keyCodes[i]);
        // Every combination uses the same Ctrl+Alt modifiers and differs only in key code.
        EXPECT_EQ(service.hotKeys()[i].modifiers, Qt::ControlModifier | Qt::AltModifier);
    }
    EXPECT_EQ(centre->serviceState().registrations().size(), 3);
    EXPECT_TRUE(centre->serviceState().handlerInstalled());
}

TEST_F(HotKeyCenterTest, RegisteringTwiceLeavesOneHandlerAndThreeKeys)
{
    centre->registerHotKeys();
    centre->registerHotKeys();

    // The second registration removes the first handler before installing a new one, so two
    // installs and one removal leave one handler.
    EXPECT_EQ(service.installCount, 2);
    EXPECT_EQ(service.removeCount, 1);
    // The keys are replaced, not added again: still ids 1 to 3 once each.
    EXPECT_EQ(service.registeredIDs(), (QList<quint32> { 1, 2, 3 }));
    EXPECT_EQ(centre->serviceState().registrations().size(), 3);

    ASSERT_TRUE(service.press(1));
    runPending();
    EXPECT_EQ(calls, QStringList { QStringLiteral("newNote") });
}

TEST_F(HotKeyCenterTest, EachPressEmitsItsSignalInALaterTurn)
{
    centre->registerHotKeys();
    const struct {
        quint32 id;
        QStringList expected;
    } cases[] = {
        { 1, { QStringLiteral("newNote") } },
        { 2, { QStringLiteral("allNotes") } },
        { 3, { QStringLiteral("archive") } },
        { 4, {} },
        { 0, {} },
    };
    for (const auto& c : cases) {
        calls.clear();
        // Every id is reported as handled, and nothing runs inside the dispatch.
        EXPECT_EQ(service.pressRaw(c.id), std::optional<bool>(true)) << c.id;
        // Empty right after the press shows that the signal is deferred and not emitted during
        // dispatch.
        EXPECT_TRUE(calls.isEmpty()) << c.id;
        runPending();
        EXPECT_EQ(calls, c.expected) << c.id;
    }
}

TEST_F(HotKeyCenterTest, APressWithoutAListenerDoesNothing)
{
    // With allNotesRequested disconnected, pressing id 2 must still be accepted and must not run
    // any other signal's lambda.
    QObject::disconnect(centre.get(), &HotKeyCenter::allNotesRequested, nullptr, nullptr);
    centre->registerHotKeys();
    EXPECT_TRUE(service.press(2));
    runPending();
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(HotKeyCenterTest, ARefusedCombinationLeavesTheOthersWorking)
{
    // Refusing the A key code fails only the second registration, and the remaining ids keep their
    // numbers 1 and 3.
    service.refusedKeyCodes.insert(HotKeyCenter::keyCodeA);
    centre->registerHotKeys();

    EXPECT_EQ(service.registeredIDs(), (QList<quint32> { 1, 3 }));
    EXPECT_EQ(centre->serviceState().registrations().size(), 2);
    EXPECT_TRUE(service.press(1));
    // The refused id was never registered, so the fake reports the press as not handled.
    EXPECT_FALSE(service.press(2));
    EXPECT_TRUE(service.press(3));
    runPending();
    EXPECT_EQ(calls, (QStringList { QStringLiteral("newNote"), QStringLiteral("archive") }));
}

TEST_F(HotKeyCenterTest, WithoutAHandlerNoCombinationIsRegistered)
{
    // If the handler cannot be installed, the centre does not attempt any key registration.
    service.failInstall = true;
    centre->registerHotKeys();
    EXPECT_TRUE(service.hotKeys().isEmpty());
    EXPECT_FALSE(centre->serviceState().handlerInstalled());
    EXPECT_TRUE(centre->serviceState().registrations().isEmpty());
}

TEST_F(HotKeyCenterTest, AfterTearDownNoPressArrives)
{
    centre->registerHotKeys();
    centre->tearDown();

    EXPECT_FALSE(service.hasHandler());
    EXPECT_TRUE(service.hotKeys().isEmpty());
    EXPECT_TRUE(centre->serviceState().registrations().isEmpty());
    EXPECT_FALSE(service.press(1));
    runPending();
    EXPECT_TRUE(calls.isEmpty());
    // A second tear-down changes nothing.
    centre->tearDown();
    // The second tear-down finds nothing to remove, so the removal count stays at 1.
    EXPECT_EQ(service.removeCount, 1);
}

TEST_F(HotKeyCenterTest, ACentreReleasedBeforeItsTaskRunsTurnsThePressIntoNothing)
{
    centre->registerHotKeys();
    ASSERT_TRUE(service.press(1));
    // Destroying the centre unregisters everything while the press's deferred work is still
    // pending; that work must then emit nothing.
    centre.reset();

    EXPECT_FALSE(service.hasHandler());
    EXPECT_TRUE(service.hotKeys().isEmpty());
    runPending();
    EXPECT_TRUE(calls.isEmpty());
}

} // namespace
} // namespace pindory::test
