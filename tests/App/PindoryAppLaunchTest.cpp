/*
 * Tests the shell's launch and running life against fixture screens, store and shortcut service.
 * It covers seeding a note on first run, opening the store before the notice, a store that fails
 * to open, reopening pinned notes, and decks made and retired as the screens change. It also
 * covers hot keys and status-menu rows, closing note windows, and teardown on termination. launch
 * starts the shell, and runPending lets deferred work run, such as deck deletion and note creation
 * after a hot key.
 */
#include "DeckController.h"
#include "DeckModel.h"
#include "DeckPanel.h"
#include "DisplayCatalog.h"
#include "HotKeyCenter.h"
#include "NoteEditorSession.h"
#include "NotePanel.h"
#include "NoteWindowController.h"
#include "ShellFixture.h"
#include "StatusItemController.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>

namespace pindory::test {
namespace {

using PindoryAppLaunchTest = ShellFixture;

TEST_F(PindoryAppLaunchTest, AFirstRunSeedsOneYellowNoteAndStartsEverythingBeforeTheNotice)
{
    // Runs at the moment the notice would show, so these checks see the state at that point.
    onNotice = [this] {
        // By the time the notice shows, the workspace is up.
        ASSERT_TRUE(app->statusItem());
        EXPECT_TRUE(app->workspaceStarted());
        EXPECT_EQ(app->decks().size(), 2);
        // The three hot-key ids must already be registered when the notice shows.
        EXPECT_EQ(shortcuts.registeredIDs(), (QList<quint32> { 1, 2, 3 }));
    };
    // Set to true first, so the last check proves that launch turns it off and the app lives on
    // with no window open.
    QApplication::setQuitOnLastWindowClosed(true);
    PindoryApp& shell = launch();

    // The store opens before the notice, and these are the only two events.
    EXPECT_EQ(events, (QStringList { QStringLiteral("openStore"), QStringLiteral("notice") }));
    ASSERT_EQ(store->notes().size(), 1);
    const Note seeded = store->notes().first();
    EXPECT_EQ(seeded.color, NoteColor::yellow);
    EXPECT_EQ(seeded.state, NoteState::active);
    EXPECT_EQ(seeded.displayID, QStringLiteral("00000001"));
    // Docked on the right of A's visible 1440 x 875: x = 1440 - 16 - 280 = 1144; bottom 16 above the deck's
    // top line, y = 875 / 2 + 24 + 16 = 477.5.
    EXPECT_EQ(seeded.frame, (Rect { 1144, 477.5, 280, 360 }));
    // It shows in the decks, but no window is opened for it.
    EXPECT_TRUE(shell.noteWindows().isEmpty());
    EXPECT_TRUE(exitCodes.isEmpty());
    EXPECT_TRUE(logLines.isEmpty());
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
}

TEST_F(PindoryAppLaunchTest, SeedingDependsOnActiveNotesOnly)
{
    const struct {
        const char* name;
        int active;
        int archived;
        int expectedNotes;
    } cases[] = {
        { "empty", 0, 0, 1 },
        { "all archived", 0, 2, 3 },
        { "one active", 1, 0, 1 },
        { "active and archived", 1, 1, 2 },
    };
    for (const auto& c : cases) {
        // Each case needs a fresh fixture, so SetUp and TearDown are called by hand around each
        // launch.
        SetUp();
        for (int i = 0; i < c.active; ++i) {
            addNote(NoteColor::blue, Rect { 100, 100, 280, 360 });
        }
        for (int i = 0; i < c.archived; ++i) {
            store->archive(addNote(NoteColor::green, Rect { 100, 100, 280, 360 }));
        }
        launch();
        EXPECT_EQ(store->notes().size(), c.expectedNotes) << c.name;
        // A note is seeded only when no active note exists: 0 active and 2 archived gives 3 notes,
        // while 1 active and 1 archived stays at 2.
        EXPECT_EQ(store->activeNotes().size(), std::max(1, c.active)) << c.name;
        TearDown();
    }
}

TEST_F(PindoryAppLaunchTest, WithoutScreensTheSeededNoteGetsTheFixedFrame)
{
    // With no screens there is no visible frame to dock to, so the note gets a frame at the origin
    // and no deck is made.
    screens->setScreens({});
    PindoryApp& shell = launch();

    ASSERT_EQ(store->notes().size(), 1);
    EXPECT_EQ(store->notes().first().frame, (Rect { 0, 0, 280, 360 }));
    EXPECT_EQ(store->notes().first().displayID, QStringLiteral("0"));
    EXPECT_TRUE(shell.decks().isEmpty());
}

TEST_F(PindoryAppLaunchTest, AStoreThatFailsToOpenIsLoggedAndNothingStarts)
{
    // The store is made to fail on opening; launch must log the error, exit with 1 and start
    // nothing after it.
    storeFailure = CryptoBoxError::keychainStatus(-26002);
    PindoryApp& shell = launch();

    EXPECT_EQ(logLines,
        QStringList {
            QStringLiteral("Pindory: NoteStore failed to open: no keyring is running (a Secret Service such as "
                           "GNOME Keyring or KeePassXC): start one and start Pindory again "
                           "(CryptoBoxError.keychainStatus(-26002))") });
    EXPECT_EQ(exitCodes, QList<int> { 1 });
    EXPECT_EQ(events, QStringList { QStringLiteral("openStore") });
    EXPECT_FALSE(shell.store());
    EXPECT_FALSE(shell.settings());
    EXPECT_FALSE(shell.statusItem());
    EXPECT_FALSE(shell.workspaceStarted());
    EXPECT_TRUE(shell.decks().isEmpty());
    EXPECT_FALSE(shell.hotKeys());
    EXPECT_FALSE(shortcuts.hasHandler());
    // Termination after the failure has nothing to tear down.
    shell.applicationWillTerminate();
}

TEST_F(PindoryAppLaunchTest, PinnedActiveNotesReopenInSortOrder)
{
    const QUuid first = addNote(NoteColor::green, Rect { 300, 300, 280, 360 });
    const QUuid unpinned = addNote(NoteColor::blue, Rect { 360, 300, 280, 360 });
    const QUuid second = addNote(NoteColor::pink, Rect { 420, 300, 280, 360 });
    const QUuid archived = addNote(NoteColor::grey, Rect { 480, 300, 280, 360 });
    // The archived note is pinned as well, to show that archiving keeps it closed despite the pin.
    for (const QUuid& id : { first, second, archived }) {
        store->setPinned(id, true);
    }
    store->archive(archived);

    PindoryApp& shell = launch();

    // The newest note sorts first.
    QList<QUuid> opened;
    for (NoteWindowController* controller : shell.noteWindows()) {
        opened.append(controller->noteID());
    }
    EXPECT_EQ(opened, (QList<QUuid> { second, first }));
    EXPECT_FALSE(shell.noteWindow(unpinned));
    EXPECT_FALSE(shell.noteWindow(archived));
}

TEST_F(PindoryAppLaunchTest, DecksFollowTheScreens)
{
    PindoryApp& shell = launch();
    ASSERT_EQ(shell.decks().size(), 2);
    EXPECT_EQ(shell.decks()[0]->screen(), screenA());
    EXPECT_EQ(shell.decks()[1]->screen(), screenB());
    // Kept so the test can check that every deck of the first set is torn down, including the one
    // for B, which is replaced.
    const QList<DeckController*> before = shell.decks();

    screens->setScreens({ screenB() });
    ASSERT_EQ(shell.decks().size(), 1);
    EXPECT_EQ(shell.decks()[0]->screen(), screenB());
    for (DeckController* old : before) {
        EXPECT_TRUE(old->isTornDown());
    }
    // The torn-down decks are deleted later; this lets that happen.
    runPending();

    screens->setScreens({});
    EXPECT_TRUE(shell.decks().isEmpty());

    // Decks follow the order the screens are given in, here B before A.
    screens->setScreens({ screenB(), screenA() });
    ASSERT_EQ(shell.decks().size(), 2);
    EXPECT_EQ(shell.decks()[0]->screen(), screenB());
    EXPECT_EQ(shell.decks()[1]->screen(), screenA());
    // One hot-key registration for the whole run.
    EXPECT_EQ(shortcuts.installCount, 1);
}

// The shell owns its decks: a deck the displays retired goes on the next turn,
// and the shell takes the others along when it goes.
TEST_F(PindoryAppLaunchTest, TheShellOwnsItsDecks)
{
    PindoryApp& shell = launch();
    QList<QPointer<DeckController>> before;
    for (DeckController* deck : shell.decks()) {
        // Each deck is parented to the shell, so deleting the shell deletes every deck it still
        // holds.
        EXPECT_EQ(deck->parent(), &shell);
        before.append(deck);
    }
    ASSERT_EQ(before.size(), 2);

    screens->setScreens({ screenB() });
    ASSERT_EQ(shell.decks().size(), 1);
    const QPointer<DeckController> kept = shell.decks().first();
    runPending();
    for (const QPointer<DeckController>& retired : std::as_const(before)) {
        // A QPointer clears when its object is deleted, so every retired deck must be gone after
        // the pending turn.
        EXPECT_FALSE(retired);
    }

    // Destroying the shell must take the kept deck with it.
    app.reset();
    EXPECT_FALSE(kept);
}

// Each deck hears of the pointer and of full-screen windows from the monitors
// the shell was given: the pointer over one deck fans that deck only, and a
// full-screen window over one deck covers that deck only (the preference is
// off at first).
TEST_F(PindoryAppLaunchTest, DecksFollowThePointerAndFullScreenWindowsThroughTheShellsMonitors)
{
    using Stacking = FloatingWindow::FullScreenStacking;
    PindoryApp& shell = launch();
    ASSERT_EQ(shell.decks().size(), 2);
    DeckController* onA = shell.decks()[0];
    DeckController* onB = shell.decks()[1];
    ASSERT_TRUE(onA->panel()->isVisible());
    ASSERT_TRUE(onB->panel()->isVisible());

    // The pointer over A's panel fans A's deck, while B's stays dormant.
    pointer.moveTo(onA->panel()->geometry().center());
    EXPECT_EQ(onA->model().presentation(), DeckPresentation::fan);
    EXPECT_EQ(onB->model().presentation(), DeckPresentation::dormant);

    // A full-screen window covering A's panel stacks A's panel below it, while B's panel keeps
    // ordinary stacking.
    fullScreens.setFrames({ onA->panel()->geometry() });
    EXPECT_EQ(onA->panel()->fullScreenStacking(), Stacking::below);
    EXPECT_EQ(onB->panel()->fullScreenStacking(), Stacking::ordinary);
}

TEST_F(PindoryAppLaunchTest, HotKeysAndStatusRowsReachTheShell)
{
    PindoryApp& shell = launch();
    // The mouse location decides where a new note is placed, and so its display id.
    screens->setMouseLocation(QPointF(2000, 500));

    ASSERT_TRUE(shortcuts.press(static_cast<quint32>(HotKeyCenter::HotKeyID::newNote)));
    EXPECT_EQ(store->notes().size(), 1); // nothing inside the dispatch
    // The hot key only schedules the new note; after this turn the note exists and its window is
    // open.
    runPending();
    ASSERT_EQ(store->notes().size(), 2);
    ASSERT_EQ(shell.noteWindows().size(), 1);
    const Note created = *store->note(shell.noteWindows().first()->noteID());
    EXPECT_EQ(created.displayID, QStringLiteral("0000BEEF"));

    const QList<QAction*> rows = shell.statusItem()->menu()->actions();
    // The status menu has six rows; the first makes a new note and the last asks to quit.
    ASSERT_EQ(rows.size(), 6);
    screens->setMouseLocation(QPointF(10, 10));
    rows[0]->trigger();
    ASSERT_EQ(shell.noteWindows().size(), 2);
    EXPECT_EQ(store->note(shell.noteWindows().last()->noteID())->displayID, QStringLiteral("00000001"));

    EXPECT_TRUE(exitCodes.isEmpty());
    rows[5]->trigger();
    EXPECT_EQ(exitCodes, QList<int> { 0 });
}

TEST_F(PindoryAppLaunchTest, ClosingANoteWindowRemovesOnlyItsEntry)
{
    const QUuid a = addNote(NoteColor::green, Rect { 300, 300, 280, 360 });
    const QUuid b = addNote(NoteColor::blue, Rect { 700, 300, 280, 360 });
    PindoryApp& shell = launch();
    shell.openNote(a);
    shell.openNote(b);
    ASSERT_EQ(shell.noteWindows().size(), 2);

    // A deck panel closing is no note window.
    shell.decks().first()->panel()->close();
    EXPECT_EQ(shell.noteWindows().size(), 2);

    // Closing a note window removes only that note's controller from the list.
    shell.noteWindow(a)->window()->close();
    ASSERT_EQ(shell.noteWindows().size(), 1);
    EXPECT_EQ(shell.noteWindows().first()->noteID(), b);
    runPending();

    // Opening it again makes a new window.
    shell.openNote(a);
    EXPECT_EQ(shell.noteWindows().size(), 2);
}

TEST_F(PindoryAppLaunchTest, TerminationTearsDownHotKeysDecksAndWindowsAndWritesPendingEdits)
{
    const QUuid a = addNote(NoteColor::green, Rect { 300, 300, 280, 360 });
    const QUuid b = addNote(NoteColor::blue, Rect { 700, 300, 280, 360 });
    PindoryApp& shell = launch();
    shell.openNote(a);
    shell.openNote(b);
    // An edit typed into the session but not yet written to the store.
    shell.noteWindow(a)->session().setBody(QStringLiteral("typed just now"));
    // Moved a moment before the quit: its frame save is still waiting.
    const Rect was = shell.noteWindow(b)->window()->frame();
    const Rect moved { was.x - 40, was.y + 25, was.width, was.height };
    shell.noteWindow(b)->window()->setFrame(moved);
    const QList<DeckController*> decks = shell.decks();

    // Termination must write both the pending body and the pending frame before the windows go.
    shell.applicationWillTerminate();

    EXPECT_FALSE(shortcuts.hasHandler());
    EXPECT_TRUE(shortcuts.hotKeys().isEmpty());
    EXPECT_TRUE(shell.decks().isEmpty());
    for (DeckController* deck : decks) {
        EXPECT_TRUE(deck->isTornDown());
    }
    EXPECT_TRUE(shell.noteWindows().isEmpty());
    EXPECT_EQ(store->note(a)->body, QStringLiteral("typed just now"));
    EXPECT_EQ(store->note(b)->frame, moved);
    // The status item stays.
    EXPECT_TRUE(shell.statusItem());
    // Lets the deferred deletions run before the test ends.
    runPending();
}

} // namespace
} // namespace pindory::test
