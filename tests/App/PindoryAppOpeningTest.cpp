#include "AllNotesWindowController.h"
#include "CommitCounter.h"
#include "GeneralSettingsPane.h"
#include "HotKeyCenter.h"
#include "LibraryModel.h"
#include "NoteBodyTextView.h"
#include "NoteChromeView.h"
#include "NotePanel.h"
#include "NotePlacement.h"
#include "NoteTextView.h"
#include "NoteWindowController.h"
#include "SettingsLabeledToggle.h"
#include "SettingsRootView.h"
#include "SettingsSwitch.h"
#include "SettingsWindowController.h"
#include "ShellFixture.h"
#include "StatusItem.h"
#include "StatusItemController.h"

#include <QTest>
#include <QWidget>

#include <cmath>
#include <functional>
#include <vector>

namespace pindory::test {
namespace {

class PindoryAppOpeningTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // One active note so that the launch seeds nothing.
        existing = addNote(NoteColor::yellow, Rect { 400, 300, 280, 360 });
        launch();
    }

    std::optional<QString> row(const char* key) const { return store->setting(QLatin1String(key)); }

    QUuid existing;
};

TEST_F(PindoryAppOpeningTest, ANewNoteTakesTheNextColourAndTheNewNoteFrameAndIsRemembered)
{
    app->createAndOpenNote(screenB());

    ASSERT_EQ(app->noteWindows().size(), 1);
    NoteWindowController* controller = app->noteWindows().first();
    const Note note = *store->note(controller->noteID());
    // Yellow is taken by the existing note: the first free colour of the cycle.
    EXPECT_EQ(note.color, NoteColor::green);
    EXPECT_EQ(note.displayID, QStringLiteral("0000BEEF"));
    // The default frame on B's visible 1920 x 1080 from x = 1440: x = 3360 - 16 - 280 = 3064,
    // y = 1080 / 2 + 24 + 16 = 580; clear of the deck already, so opening keeps it.
    EXPECT_EQ(note.frame, (Rect { 3064, 580, 280, 360 }));
    EXPECT_EQ(controller->window()->frame(), note.frame);
    EXPECT_EQ(app->settings()->lastUsedColor(), NoteColor::green);
    EXPECT_EQ(app->settings()->lastUsedFrame(), std::optional<Rect>(note.frame));
    EXPECT_EQ(app->settings()->lastUsedDisplayID(), std::optional<QString>(QStringLiteral("0000BEEF")));
    EXPECT_TRUE(controller->window()->isVisible());
}

TEST_F(PindoryAppOpeningTest, AFixedDefaultColourOpensEveryNewNoteInThatPaperAndCycleKeepsTheCycle)
{
    app->settings()->setDefaultColor(DefaultNoteColor::orange);
    // The hot key, and the shell's own call that the deck's plus, the menus and the library use.
    ASSERT_TRUE(shortcuts.press(static_cast<quint32>(HotKeyCenter::HotKeyID::newNote)));
    runPending();
    app->createAndOpenNote(screenB());
    ASSERT_EQ(app->noteWindows().size(), 2);
    for (NoteWindowController* controller : app->noteWindows()) {
        EXPECT_EQ(store->note(controller->noteID())->color, NoteColor::orange);
    }
    EXPECT_EQ(app->settings()->lastUsedColor(), NoteColor::orange);

    // Yellow and orange are in use: the cycle gives green.
    app->settings()->setDefaultColor(DefaultNoteColor::cycle);
    app->createAndOpenNote(screenB());
    ASSERT_EQ(app->noteWindows().size(), 3);
    EXPECT_EQ(store->note(app->noteWindows().last()->noteID())->color, NoteColor::green);
}

TEST_F(PindoryAppOpeningTest, ASecondNoteOnTheSameScreenIsCascadedAwayFromTheFirst)
{
    app->createAndOpenNote(screenB());
    app->createAndOpenNote(screenB());
    ASSERT_EQ(app->noteWindows().size(), 2);
    const Rect first = app->noteWindows()[0]->window()->frame();
    const Rect second = app->noteWindows()[1]->window()->frame();
    EXPECT_NE(first, second);
    EXPECT_EQ(store->note(app->noteWindows()[1]->noteID())->color, NoteColor::blue);
    // The notes on the other screen do not count, nor does the frame remembered there: A's default
    // frame, x = 1440 - 16 - 280 = 1144, y = 875 / 2 + 24 + 16 = 477.5.
    app->createAndOpenNote(screenA());
    const Note onA = *store->note(app->noteWindows()[2]->noteID());
    EXPECT_EQ(onA.frame, (Rect { 1144, 477.5, 280, 360 }));
}

TEST_F(PindoryAppOpeningTest, OpeningAnOpenNoteOnlyRevealsItsWindow)
{
    app->openNote(existing);
    ASSERT_EQ(app->noteWindows().size(), 1);
    NoteWindowController* controller = app->noteWindows().first();
    const Note before = *store->note(existing);
    const auto lastFrame = app->settings()->lastUsedFrame();
    controller->window()->hide();

    app->openNote(existing);

    EXPECT_EQ(app->noteWindows(), QList<NoteWindowController*> { controller });
    EXPECT_TRUE(controller->window()->isVisible());
    EXPECT_EQ(*store->note(existing), before);
    EXPECT_EQ(app->settings()->lastUsedFrame(), lastFrame);
}

TEST_F(PindoryAppOpeningTest, OpeningAnUnknownNoteDoesNothing)
{
    app->openNote(QUuid::createUuid());
    EXPECT_TRUE(app->noteWindows().isEmpty());
    EXPECT_FALSE(row("lastColor"));
}

TEST_F(PindoryAppOpeningTest, AStoredFrameIsEnlargedLiftedAndWrittenBackWithItsScreen)
{
    const struct {
        const char* name;
        Rect frame;
        QString displayID;
        QPointF pointer;
        Rect placed;
        QString expectedDisplayID;
    } cases[] = {
        // On A, raised to the minimum 240 x 220 where it stands (far from the docked x of 1184).
        { "too small", Rect { 500, 500, 200, 100 }, QStringLiteral("00000001"), QPointF(10, 10),
            Rect { 500, 500, 240, 220 }, QStringLiteral("00000001") },
        // On B, under the pointer: moved right onto B's visible frame, which starts at x = 1440.
        { "display gone", Rect { 600, 400, 280, 360 }, QStringLiteral("DEADBEEF"), QPointF(2000, 500),
            Rect { 1440, 400, 280, 360 }, QStringLiteral("0000BEEF") },
    };
    for (const auto& c : cases) {
        screens->setMouseLocation(c.pointer);
        const QUuid id = addNote(NoteColor::pink, c.frame, c.displayID);
        const Rect& placed = c.placed;
        app->openNote(id);
        const Note note = *store->note(id);
        EXPECT_EQ(note.frame, placed) << c.name;
        EXPECT_GE(note.frame.width, 240) << c.name;
        EXPECT_GE(note.frame.height, 220) << c.name;
        EXPECT_EQ(note.displayID, c.expectedDisplayID) << c.name;
        EXPECT_EQ(app->noteWindow(id)->window()->frame(), placed) << c.name;
        EXPECT_EQ(app->settings()->lastUsedFrame(), std::optional<Rect>(placed)) << c.name;
        app->noteWindow(id)->close();
    }
}

TEST_F(PindoryAppOpeningTest, AFrameThatNeedsNoPlacingIsNotWrittenEvenOnAnotherScreen)
{
    // Far from the deck and from other windows: the frame stays as stored.
    const Rect frame { 300, 100, 280, 360 };
    ASSERT_EQ(NotePlacement::frameForOpening(frame, screenA().visibleFrame, EdgeSide::right, {}), frame);
    const QUuid id = addNote(NoteColor::pink, frame, QStringLiteral("DEADBEEF"));
    screens->setMouseLocation(QPointF(10, 10));
    const Note before = *store->note(id);

    app->openNote(id);

    EXPECT_EQ(*store->note(id), before);
    // The window was built on the pointer's screen and remembered so.
    EXPECT_EQ(app->settings()->lastUsedDisplayID(), std::optional<QString>(QStringLiteral("00000001")));
}

TEST_F(PindoryAppOpeningTest, ANoteWhoseMonitorGoesAwayComesBackWholeOnTheMainScreenAndIsStored)
{
    // On B, and on A but hanging over onto B (its top band on neither alone), and wholly on A.
    const QUuid onB = addNote(NoteColor::blue, Rect { 2000, 300, 410, 360 }, QStringLiteral("0000BEEF"));
    const QUuid straddling = addNote(NoteColor::green, Rect { 1000, 100, 410, 360 }, QStringLiteral("00000001"));
    const QUuid onA = addNote(NoteColor::pink, Rect { 100, 100, 280, 360 }, QStringLiteral("00000001"));
    for (const QUuid& id : { onB, straddling, onA }) {
        app->openNote(id);
    }
    // Dragged over the border after it opened.
    app->noteWindow(straddling)->window()->setFrame(Rect { 1300, 100, 410, 360 });
    const Note aBefore = *store->note(onA);

    screens->setScreens({ screenA() });

    // Cut into A's visible frame (0, 0, 1440, 875): x = 1440 - 410 = 1030. That
    // is beside A's deck, so the note from B stands above the deck's top line,
    // as an opening there puts it: closed and opened again, it stays where it
    // is stored. The one that hung over is cascaded away from it.
    const Rect visibleA = screenA().visibleFrame;
    const Rect stored = store->note(onB)->frame;
    EXPECT_EQ(app->noteWindow(onB)->window()->frame(), stored);
    EXPECT_EQ(stored.x, 1030);
    EXPECT_EQ(stored.width, 410);
    EXPECT_GE(stored.minY(), visibleA.midY() + NotePlacement::deckTopOffset);
    EXPECT_LE(stored.maxY(), visibleA.maxY());
    EXPECT_EQ(store->note(onB)->displayID, QStringLiteral("00000001"));
    const Rect hungOver = store->note(straddling)->frame;
    EXPECT_EQ(app->noteWindow(straddling)->window()->frame(), hungOver);
    EXPECT_TRUE(NotePlacement::isGrabbable(hungOver, { screenA().frame }));
    app->noteWindow(onB)->close();
    app->openNote(onB);
    EXPECT_EQ(app->noteWindow(onB)->window()->frame(), stored);
    EXPECT_EQ(store->note(onB)->frame, stored);
    EXPECT_EQ(app->noteWindow(onA)->window()->frame(), aBefore.frame);
    EXPECT_EQ(*store->note(onA), aBefore);
}

TEST_F(PindoryAppOpeningTest, TheScreenUnderThePointerCountsTopAndLeftEdgesIn)
{
    const struct {
        QPointF pointer;
        QString expected;
    } cases[] = {
        { QPointF(0, 900), QStringLiteral("A") }, // top-left corner of A
        { QPointF(100, 0), QStringLiteral("A") }, // bottom edge of A: outside, no other screen, main screen
        { QPointF(1440, 10), QStringLiteral("B") }, // right edge of A is B's left edge
        { QPointF(1500, 1080), QStringLiteral("B") }, // top edge of B
        { QPointF(1500, 0), QStringLiteral("A") }, // bottom edge of B: outside, falls back to the main screen
        { QPointF(-50, -50), QStringLiteral("A") }, // off every screen
    };
    for (const auto& c : cases) {
        screens->setMouseLocation(c.pointer);
        const std::optional<Screen> found = app->screenContainingPointer();
        ASSERT_TRUE(found);
        EXPECT_EQ(found->name, c.expected) << c.pointer.x() << "," << c.pointer.y();
    }
    screens->setScreens({});
    EXPECT_FALSE(app->screenContainingPointer());
}

TEST_F(PindoryAppOpeningTest, TheSettingsWindowIsMadeOnceAndCentredOnEveryCall)
{
    app->openNote(existing);
    app->openSettings();
    SettingsWindowController* settingsWindow = app->settingsWindow();
    ASSERT_TRUE(settingsWindow && settingsWindow->window());
    EXPECT_TRUE(settingsWindow->window()->isVisible());
    const QPoint centred = settingsWindow->window()->pos();
    settingsWindow->window()->move(centred + QPoint(100, 50));

    app->openSettings();
    EXPECT_EQ(app->settingsWindow(), settingsWindow);
    // Back in the middle (give or take the window frame's few pixels).
    EXPECT_LE((settingsWindow->window()->pos() - centred).manhattanLength(), 4);

    // Closing it leaves the note windows registered.
    settingsWindow->window()->close();
    EXPECT_EQ(app->noteWindows().size(), 1);
}

TEST_F(PindoryAppOpeningTest, CtrlCommaOpensSettingsFromEveryWindowAndBringsItForward)
{
    app->openNote(existing);
    QWidget* noteBody = app->noteWindow(existing)->chrome()->bodyEditor()->textView();
    QTest::keyClick(noteBody, Qt::Key_Comma, Qt::ControlModifier);
    ASSERT_TRUE(app->settingsWindow());
    QWidget* settingsWindow = app->settingsWindow()->window();
    EXPECT_TRUE(settingsWindow->isVisible());

    // From Settings itself: back in the middle; from All Notes: shown again after a close.
    const QPoint centred = settingsWindow->pos();
    settingsWindow->move(centred + QPoint(100, 50));
    QTest::keyClick(settingsWindow, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_LE((settingsWindow->pos() - centred).manhattanLength(), 4);
    settingsWindow->close();
    app->openAllNotes();
    QTest::keyClick(app->allNotesWindow()->window(), Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_TRUE(settingsWindow->isVisible());

    // With Shift it is another key.
    settingsWindow->close();
    QTest::keyClick(noteBody, Qt::Key_Comma, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(settingsWindow->isVisible());
}

TEST_F(PindoryAppOpeningTest, TheGeneralPaneAsksTheStatusItemWhetherThePanelShowsTheName)
{
    app->openSettings();
    auto* general = qobject_cast<GeneralSettingsPane*>(app->settingsWindow()->rootView()->paneView());
    ASSERT_TRUE(general);
    const bool panelShowsName = app->statusItem()->item()->showsTitle();
    EXPECT_EQ(general->menuBarTitleToggle()->toggle()->isEnabled(), panelShowsName);
    // A panel that changes under the item reaches the open pane.
    Q_EMIT app->statusItem()->item()->showsTitleChanged(!panelShowsName);
    EXPECT_EQ(general->menuBarTitleToggle()->toggle()->isEnabled(), !panelShowsName);
}

TEST_F(PindoryAppOpeningTest, AllNotesIsMadeOnceAndTheArchiveSwitchesItsFilter)
{
    EXPECT_FALSE(app->allNotesWindow());
    app->openAllNotes();
    AllNotesWindowController* library = app->allNotesWindow();
    ASSERT_TRUE(library && library->window());
    EXPECT_TRUE(library->window()->isVisible());
    EXPECT_EQ(library->model().filter(), LibraryFilter::all);

    app->openArchive();
    EXPECT_EQ(app->allNotesWindow(), library);
    EXPECT_EQ(library->model().filter(), LibraryFilter::archived);
    EXPECT_TRUE(library->window()->isVisible());

    // The hot keys reach the same window.
    library->window()->hide();
    ASSERT_TRUE(shortcuts.press(2));
    runPending();
    EXPECT_EQ(app->allNotesWindow(), library);
    EXPECT_TRUE(library->window()->isVisible());

    // Closing it leaves the note registry alone, and termination leaves it be.
    app->openNote(existing);
    library->window()->close();
    EXPECT_EQ(app->noteWindows().size(), 1);
    app->applicationWillTerminate();
    EXPECT_EQ(app->allNotesWindow(), library);
}

// The desktop may minimise any of these windows (a window manager's button or
// key); asking for the window again must bring it back, not leave it hidden.
TEST_F(PindoryAppOpeningTest, AMinimisedWindowComesBackWhenItIsAskedForAgain)
{
    struct Case {
        const char* name;
        std::function<void()> ask;
        std::function<QWidget*()> window;
    };
    const std::vector<Case> cases = {
        { "Settings", [this] { app->openSettings(); },
            [this] { return app->settingsWindow() ? app->settingsWindow()->window() : nullptr; } },
        { "All Notes from its hot key",
            [this] {
                ASSERT_TRUE(shortcuts.press(static_cast<quint32>(HotKeyCenter::HotKeyID::allNotes)));
                runPending();
            },
            [this] { return app->allNotesWindow() ? app->allNotesWindow()->window() : nullptr; } },
        { "the archive", [this] { app->openArchive(); },
            [this] { return app->allNotesWindow() ? app->allNotesWindow()->window() : nullptr; } },
        { "an open note", [this] { app->openNote(existing); },
            [this] { return app->noteWindows().isEmpty() ? nullptr : app->noteWindows().first()->window(); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.ask();
        QWidget* window = c.window();
        ASSERT_TRUE(window);
        ASSERT_TRUE(window->isVisible());
        window->setWindowState(window->windowState() | Qt::WindowMinimized);
        ASSERT_TRUE(window->isMinimized());

        c.ask();
        EXPECT_EQ(c.window(), window);
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(window->isMinimized());
    }
}

TEST_F(PindoryAppOpeningTest, TheArchiveHotKeyOpensAllNotesOnTheArchive)
{
    ASSERT_TRUE(shortcuts.press(3));
    EXPECT_FALSE(app->allNotesWindow());
    runPending();
    ASSERT_TRUE(app->allNotesWindow());
    EXPECT_EQ(app->allNotesWindow()->model().filter(), LibraryFilter::archived);
}

TEST_F(PindoryAppOpeningTest, RememberedFrameRowsThatAreNotNumbersGiveANewNoteAFiniteFrameThatIsWritten)
{
    for (const char* key : { "lastPosY", "lastWidth", "lastHeight" }) {
        SCOPED_TRACE(key);
        app->createAndOpenNote(screenB());
        clock.advance(0);
        store->setSetting(QLatin1String(key), QStringLiteral("nan"));
        clock.advance(0);

        ASSERT_TRUE(shortcuts.press(static_cast<quint32>(HotKeyCenter::HotKeyID::newNote)));
        runPending();
        clock.advance(0);
        const std::optional<Note> note = store->note(app->noteWindows().last()->noteID());
        ASSERT_TRUE(note);
        const Rect& frame = note->frame;
        EXPECT_TRUE(std::isfinite(frame.x) && std::isfinite(frame.y) && std::isfinite(frame.width)
            && std::isfinite(frame.height))
            << frame.x << " " << frame.y << " " << frame.width << " " << frame.height;
        EXPECT_FALSE(store->hasPendingWrites());
    }
}

// The shell over a store whose commits are counted.
class PindoryAppCommitsTest : public ShellFixture {
protected:
    CommitCounter commits;
};

TEST_F(PindoryAppCommitsTest, ANewNoteByTheHotKeyIsOneCommitHoldingTheNoteAndTheRememberedValues)
{
    addNote(NoteColor::yellow, Rect { 400, 300, 280, 360 });
    launch();
    runPending();
    clock.advance(0);
    const int before = commits.count();

    ASSERT_TRUE(shortcuts.press(static_cast<quint32>(HotKeyCenter::HotKeyID::newNote)));
    runPending();
    ASSERT_EQ(app->noteWindows().size(), 1);
    const Note note = *store->note(app->noteWindows().first()->noteID());
    EXPECT_EQ(commits.count(), before) << "written when the turn ends";
    clock.advance(0);
    EXPECT_EQ(commits.count(), before + 1);
    EXPECT_FALSE(store->hasPendingWrites());
    EXPECT_EQ(app->settings()->lastUsedFrame(), std::optional<Rect>(note.frame));
    EXPECT_EQ(app->settings()->lastUsedColor(), note.color);
}

TEST_F(PindoryAppOpeningTest, DisplayIdentifiersAreEightUpperCaseHexDigits)
{
    const struct {
        std::optional<quint32> number;
        QString expected;
    } cases[] = {
        { std::nullopt, QStringLiteral("0") },
        { 0u, QStringLiteral("00000000") },
        { 1u, QStringLiteral("00000001") },
        { 0xabcdefu, QStringLiteral("00ABCDEF") },
        { 0xFFFFFFFFu, QStringLiteral("FFFFFFFF") },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PindoryApp::displayID(Screen { QStringLiteral("X"), {}, {}, c.number }), c.expected);
    }
}

} // namespace
} // namespace pindory::test
