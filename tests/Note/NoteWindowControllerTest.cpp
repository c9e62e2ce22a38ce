/*
 * Tests the note window controller against the fixture's store, settings, screens, opener and
 * clock. The tests cover its keys, its right-click menu, saving the frame after a move, the size
 * it opens at, delete with undo, mark complete, and which ways of closing write to the store. Each
 * test makes a note with makeNote and opens it with open. It then drives the window with QTest
 * events or direct calls and reads the results back through stored(id), settings and the opener's
 * recorded calls. Debounced frame saves, autosave and toast expiry happen only when a test calls
 * clock.advance, so each test can check them at exact moments.
 */
#include "NoteWindowFixture.h"

#include "AllNotesAccessoryView.h"
#include "DeleteToastView.h"
#include "NoteEditorSession.h"
#include "NoteWindowFill.h"
#include "ScreenCoordinates.h"
#include "Screenshots.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <functional>

namespace pindory::test {
namespace {

// Records the key presses that reach an object (that is, that were passed on),
// leaving out the presses of the modifier keys themselves.
class KeyRecorder : public QObject {
public:
    // QTest::keyClick with modifiers also sends a press for each held modifier key, so dropping
    // those leaves only the key under test in keys.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt && key != Qt::Key_Meta) {
                keys.append(key);
            }
        }
        // Returning false lets the event go on to the watched object, so recording never changes
        // what the text view does with the key.
        return false;
    }
    // Non-modifier key codes in the order they arrived; an empty list means the window consumed
    // every key.
    QList<int> keys;
};

// Flattens a menu into its item texts, with "-" for each separator, so one comparison checks the
// items, their order and where the separators fall.
QStringList titles(const QMenu* menu)
{
    QStringList result;
    for (const QAction* action : menu->actions()) {
        result.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return result;
}

// Returns the first action whose text matches exactly, or nullptr; tests use the nullptr case to
// check that an item is not offered, such as "Pin" on a pinned note.
QAction* item(const QMenu* menu, const QString& title)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == title) {
            return action;
        }
    }
    return nullptr;
}

using NoteWindowControllerTest = NoteWindowFixture;

// Escape closes the window whatever modifiers are held; Ctrl+W closes it alone or with Shift, but
// not with Alt or Meta; every other key passes through to the text view.
TEST_F(NoteWindowControllerTest, KeysOfTheWindow)
{
    struct Row {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool closes;
    };
    const Row rows[] = {
        { "Escape", Qt::Key_Escape, Qt::NoModifier, true },
        { "Escape with Shift", Qt::Key_Escape, Qt::ShiftModifier, true },
        { "Escape with Ctrl+Alt+Meta", Qt::Key_Escape, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier, true },
        { "Ctrl+W", Qt::Key_W, Qt::ControlModifier, true },
        { "Shift+Ctrl+W", Qt::Key_W, Qt::ShiftModifier | Qt::ControlModifier, true },
        { "Alt+Ctrl+W", Qt::Key_W, Qt::AltModifier | Qt::ControlModifier, false },
        { "Meta+Ctrl+W", Qt::Key_W, Qt::MetaModifier | Qt::ControlModifier, false },
        { "W alone", Qt::Key_W, Qt::NoModifier, false },
        { "Ctrl+Q", Qt::Key_Q, Qt::ControlModifier, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh note and window for each row, so a window closed by one row does not affect the
        // next.
        const QUuid id = makeNote(NoteColor::green);
        NoteWindowController& controller = open(id);
        QSignalSpy closing(&controller, &NoteWindowController::windowWillClose);
        KeyRecorder reached;
        // The filter sits on the text view, so it sees only the keys the window let through.
        bodyOf(controller)->installEventFilter(&reached);

        QTest::keyClick(bodyOf(controller), row.key, row.modifiers);
        // A closing key must emit windowWillClose exactly once and hide the window; any other key
        // must do neither.
        EXPECT_EQ(closing.count(), row.closes ? 1 : 0);
        EXPECT_EQ(controller.window()->isVisible(), !row.closes);
        // What the window does not take reaches the text view.
        EXPECT_EQ(reached.keys, row.closes ? QList<int>() : QList<int> { row.key });
        // None of these keys may change the colour, even though Ctrl with another key recolours
        // the note.
        EXPECT_EQ(stored(id).color, NoteColor::green);
    }
}

// Ctrl+Period moves the note to the next colour and repaints the window's paper. The three rows
// follow the order of the Colour submenu below, wrapping from its last entry, Grey, to its first,
// Yellow.
TEST_F(NoteWindowControllerTest, CtrlPeriodCyclesTheColour)
{
    struct Row {
        NoteColor from;
        NoteColor to;
        QColor paper;
    };
    for (const Row& row : { Row { NoteColor::grey, NoteColor::yellow, QColor(0xF6E59B) },
             Row { NoteColor::blue, NoteColor::purple, QColor(0xD7C6F0) },
             Row { NoteColor::yellow, NoteColor::green, QColor(0xC8E3B0) } }) {
        const QUuid id = makeNote(row.from);
        NoteWindowController& controller = open(id);
        KeyRecorder reached;
        bodyOf(controller)->installEventFilter(&reached);
        QTest::keyClick(bodyOf(controller), Qt::Key_Period, Qt::ControlModifier);
        EXPECT_EQ(stored(id).color, row.to);
        // The shortcut is consumed, so the text view never sees a period.
        EXPECT_TRUE(reached.keys.isEmpty());
        EXPECT_EQ(NoteWindowFill::color(controller.window()), row.paper);
    }
}

// Escape and Ctrl+Period sent to an unrelated widget must neither close nor recolour the note; the
// note's keys act only on presses aimed at its own window.
TEST_F(NoteWindowControllerTest, KeysOfOtherWindowsPass)
{
    const QUuid id = makeNote(NoteColor::blue);
    NoteWindowController& controller = open(id);
    QWidget other;
    other.show();
    QSignalSpy closing(&controller, &NoteWindowController::windowWillClose);
    QTest::keyClick(&other, Qt::Key_Escape);
    QTest::keyClick(&other, Qt::Key_Period, Qt::ControlModifier);
    EXPECT_EQ(closing.count(), 0);
    EXPECT_EQ(stored(id).color, NoteColor::blue);
}

// A pinned note with the edge set to left offers Unpin instead of Pin, and its Edge submenu marks
// Left. Every item acts on the store, the settings or the opener, and a second right-click builds
// a menu that reflects the changes.
TEST_F(NoteWindowControllerTest, TheRightClickMenuOfAPinnedYellowNote)
{
    const QUuid id = makeNote(NoteColor::yellow);
    store->setPinned(id, true);
    settings->setEdge(EdgeSide::left);
    NoteWindowController& controller = open(id);

    // A right-click on the text view's viewport opens the controller's menu, which the test then
    // reaches through contextMenu().
    QTest::mouseClick(bodyOf(controller)->viewport(), Qt::RightButton, {}, QPoint(20, 20));
    QMenu* menu = controller.contextMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(titles(menu),
        (QStringList { QStringLiteral("Colour"), QStringLiteral("Unpin"), QStringLiteral("Mark Complete"),
            QStringLiteral("All Notes"), QStringLiteral("Settings…"), QStringLiteral("-"), QStringLiteral("Edge"),
            QStringLiteral("-"), QStringLiteral("Delete") }));
    for (QAction* action : menu->actions()) {
        // Every item except a separator must carry an icon; the streamed text names the failing
        // item.
        EXPECT_TRUE(action->isSeparator() || !action->icon().isNull()) << action->text().toStdString();
    }
    // Shortcuts are compared as the text the menu displays for them.
    EXPECT_EQ(item(menu, QStringLiteral("All Notes"))->shortcut().toString(QKeySequence::NativeText),
        QStringLiteral("Ctrl+Alt+A"));
    EXPECT_EQ(item(menu, QStringLiteral("Settings…"))->shortcut().toString(QKeySequence::NativeText),
        QStringLiteral("Ctrl+,"));
    EXPECT_EQ(item(menu, QStringLiteral("Delete"))->shortcut().toString(QKeySequence::NativeText),
        QStringLiteral("Ctrl+Del"));
    // A pinned note offers only Unpin.
    EXPECT_TRUE(item(menu, QStringLiteral("Pin")) == nullptr);

    QMenu* colours = item(menu, QStringLiteral("Colour"))->menu();
    ASSERT_NE(colours, nullptr);
    // The colour submenu is popped up only so it can be captured, then closed before its items are
    // checked.
    saveScreenshot(menu, QStringLiteral("note-context-menu"));
    colours->popup(QPoint(300, 300));
    saveScreenshot(colours, QStringLiteral("note-context-menu-colour"));
    colours->close();
    EXPECT_EQ(titles(colours),
        (QStringList { QStringLiteral("Yellow"), QStringLiteral("Green"), QStringLiteral("Blue"),
            QStringLiteral("Purple"), QStringLiteral("Pink"), QStringLiteral("Orange"), QStringLiteral("Grey") }));
    for (const QAction* action : colours->actions()) {
        // Exactly one colour is checked, the note's current one.
        EXPECT_EQ(action->isChecked(), action->text() == QStringLiteral("Yellow")) << action->text().toStdString();
        EXPECT_FALSE(action->icon().isNull());
    }
    QMenu* edges = item(menu, QStringLiteral("Edge"))->menu();
    ASSERT_NE(edges, nullptr);
    EXPECT_EQ(titles(edges), (QStringList { QStringLiteral("Left"), QStringLiteral("Right") }));
    EXPECT_TRUE(item(edges, QStringLiteral("Left"))->isChecked());
    EXPECT_FALSE(item(edges, QStringLiteral("Right"))->isChecked());

    // The items do what they say.
    item(colours, QStringLiteral("Pink"))->trigger();
    // Triggering a colour writes it to the stored note straight away.
    EXPECT_EQ(stored(id).color, NoteColor::pink);
    item(menu, QStringLiteral("Unpin"))->trigger();
    EXPECT_FALSE(stored(id).pinned);
    item(edges, QStringLiteral("Right"))->trigger();
    EXPECT_EQ(settings->edge(), EdgeSide::right);
    item(menu, QStringLiteral("All Notes"))->trigger();
    item(menu, QStringLiteral("Settings…"))->trigger();
    // The opener records each call in order, so this checks both that the two calls were made and
    // their sequence.
    EXPECT_EQ(opener->calls, (QStringList { QStringLiteral("openAllNotes"), QStringLiteral("openSettings") }));

    // A fresh menu follows the new state.
    menu->close();
    // After the unpin, a new right-click must now offer Pin.
    QTest::mouseClick(bodyOf(controller)->viewport(), Qt::RightButton, {}, QPoint(20, 20));
    ASSERT_NE(controller.contextMenu(), nullptr);
    EXPECT_NE(item(controller.contextMenu(), QStringLiteral("Pin")), nullptr);
    controller.contextMenu()->close();

    // The text view never gets to show its own menu in a note window.
    QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(5, 5), QPoint(5, 5));
    // The keyboard request is accepted by a handler (sendEvent returns true), and no popup of any
    // kind opens.
    EXPECT_TRUE(QApplication::sendEvent(bodyOf(controller)->viewport(), &request));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// The frame is written once, 80 ms after the last change. Ten moves 50 ms apart each come before
// the wait runs out, and the final resize at t = 0.5 s is written at 0.58 s, not at 0.579 s. That
// single write also updates the settings' last-used frame, display and colour.
TEST_F(NoteWindowControllerTest, ADragWritesTheFrameOnce80msAfterItStops)
{
    const QUuid id = makeNote(NoteColor::orange, Rect { 100, 200, 280, 360 });
    NoteWindowController& controller = open(id);
    NotePanel* panel = controller.window();
    QSignalSpy writes(store.get(), &NoteStore::notesChanged);

    // Each step advances 50 ms, which is less than 80 ms, so every move restarts the wait before
    // it can fire.
    for (int step = 1; step <= 10; ++step) {
        panel->setFrame(Rect { 100.0 + step * 5, 200.0 - step * 3, 280, 360 });
        clock.advance(0.05);
    }
    panel->setFrame(Rect { 160, 170, 300, 380 }); // ends with a resize
    EXPECT_EQ(writes.count(), 0);
    // 79 ms after the last change nothing is written; the extra 1 ms reaches 80 ms exactly and
    // triggers the single write.
    clock.advance(0.079);
    EXPECT_EQ(writes.count(), 0);
    clock.advance(0.001);
    EXPECT_EQ(writes.count(), 1);

    const Rect expected { 160, 170, 300, 380 };
    EXPECT_EQ(stored(id).frame, expected);
    // The display identifier is the one the fixture's screens give for a frame lying on them.
    EXPECT_EQ(stored(id).displayID, QStringLiteral("00000001"));
    EXPECT_EQ(settings->lastUsedFrame(), expected);
    EXPECT_EQ(settings->lastUsedDisplayID(), QStringLiteral("00000001"));
    EXPECT_EQ(settings->lastUsedColor(), NoteColor::orange);

    // Off every screen the display identifier is "0".
    screens->setScreens({});
    // With no screens at all, the next debounced write records "0" as the display.
    panel->setFrame(Rect { 170, 170, 300, 380 });
    clock.advance(0.08);
    EXPECT_EQ(stored(id).displayID, QStringLiteral("0"));
}

// A left-button drag that starts on the top band moves the window by the pointer's travel, unless
// the press lands on the close control or the All Notes button. After each drag, the new frame is
// written by the same 80 ms save as any other move.
TEST_F(NoteWindowControllerTest, DraggingTheTopBandMovesTheWindowLikeATitleBar)
{
    const QUuid id = makeNote(NoteColor::green, Rect { 100, 200, 280, 360 });
    NoteWindowController& controller = open(id);
    NotePanel* panel = controller.window();
    QWindow* window = panel->windowHandle();
    ASSERT_NE(window, nullptr);
    const QWidget* accessory = panel->findChild<QWidget*>(QStringLiteral("allNotesAccessoryHost"));
    ASSERT_NE(accessory, nullptr);
    // The vertical middle of the band, so each press falls inside it.
    const int middle = NotePanel::titlebarHeight / 2;

    // Presses go where a user's would: to whatever lies under the pointer.
    struct Case {
        const char* name;
        QPoint press;
        bool moves;
    };
    const Case cases[] = {
        { "beside the All Notes button", QPoint(accessory->geometry().right() + 12, middle), true },
        { "the middle of the band", QPoint(panel->width() / 2, middle), true },
        { "near the right end", QPoint(panel->width() - 24, 8), true },
        { "the close control", panel->closeButton()->geometry().center(), false },
        { "the All Notes button", accessory->geometry().center(), false },
    };
    for (const Case& c : cases) {
        const QPoint before = panel->pos();
        QTest::mousePress(window, Qt::LeftButton, {}, c.press);
        // The target is fixed in global coordinates before the move, because the window may shift
        // under the pointer during the drag.
        const QPoint target = window->mapToGlobal(c.press + QPoint(40, 25));
        QTest::mouseMove(window, c.press + QPoint(40, 25));
        // The button goes up where the pointer is, over the window wherever it went.
        QTest::mouseRelease(window, Qt::LeftButton, {}, window->mapFromGlobal(target));
        clock.advance(0.08);
        // A moving case shifts the window by exactly the pointer's (40, 25) travel; a case that
        // lands on a control leaves it where it was.
        EXPECT_EQ(panel->pos(), c.moves ? before + QPoint(40, 25) : before) << c.name;
        EXPECT_TRUE(panel->isVisible()) << c.name;
        // The moved frame is written as any move is.
        EXPECT_EQ(stored(id).frame, panel->frame()) << c.name;
    }
    // Three of the five cases move the window 40 to the right: 100 + 3 × 40 = 220.
    EXPECT_EQ(stored(id).frame.x, 100 + 3 * 40);
    // A press on the All Notes button that is released elsewhere opens nothing.
    EXPECT_TRUE(opener->calls.isEmpty());
    EXPECT_EQ(settings->lastUsedFrame(), panel->frame());
}

// A stored side below the minimum (240 wide, 220 high) opens at the default (280, 360) rather than
// at the minimum. A side at or above the minimum is kept: 300×200 opens at 300×360, 239×500 at
// 280×500, and 240×220 unchanged.
TEST_F(NoteWindowControllerTest, OpensAtTheStoredFrameWithSmallSidesWidened)
{
    struct Row {
        Rect stored;
        Rect opened;
    };
    const Row rows[] = {
        { Rect { 50, 60, 200, 200 }, Rect { 50, 60, 280, 360 } },
        { Rect { 50, 60, 300, 200 }, Rect { 50, 60, 300, 360 } },
        { Rect { 50, 60, 239, 500 }, Rect { 50, 60, 280, 500 } },
        { Rect { 50, 60, 240, 220 }, Rect { 50, 60, 240, 220 } },
    };
    for (const Row& row : rows) {
        const QUuid id = makeNote(NoteColor::yellow, row.stored);
        NoteWindowController& controller = open(id);
        EXPECT_EQ(controller.window()->frame(), row.opened);
        EXPECT_EQ(controller.window()->minimumSize(), QSize(240, 220));
    }
    // A fresh UUID names no stored note, so the window falls back to (0, 0), the default size and
    // the application title.
    NoteWindowController& missing = open(QUuid::createUuid());
    EXPECT_EQ(missing.window()->frame(), (Rect { 0, 0, 280, 360 }));
    EXPECT_EQ(missing.window()->windowTitle(), QStringLiteral("Pindory"));
}

// Typing still waiting for autosave goes into the deleted snapshot, so pendingDeleted holds "abc"
// even though the stored body was "a". Delete hides the window without emitting windowWillClose
// and shows the undo toast. Undo restores the note with a later updatedAt and shows the same panel
// again.
TEST_F(NoteWindowControllerTest, DeleteWritesPendingTypingHidesTheWindowAndUndoBringsItBack)
{
    const QUuid id
        = makeNote(NoteColor::green, Rect { 100, 400, 280, 360 }, QStringLiteral("Plan"), QStringLiteral("a"));
    NoteWindowController& controller = open(id);
    NotePanel* panel = controller.window();
    QSignalSpy closing(&controller, &NoteWindowController::windowWillClose);

    bodyOf(controller)->moveCursor(QTextCursor::End);
    QTest::keyClicks(bodyOf(controller), QStringLiteral("bc"));
    EXPECT_EQ(stored(id).body, QStringLiteral("a")); // still waiting for the autosave
    // Advancing the clock before the delete lets the restored note's updatedAt be checked as later
    // than the value read here.
    clock.advance(1);
    const double updatedBefore = stored(id).updatedAt;

    QTest::keyClick(bodyOf(controller), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_FALSE(store->note(id).has_value());
    ASSERT_TRUE(controller.pendingDeleted().has_value());
    EXPECT_EQ(controller.pendingDeleted()->body, QStringLiteral("abc"));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(closing.count(), 0);
    ASSERT_TRUE(controller.toast().isShown());
    // Centred below the window, 12 under it: x = 100 + 140 - 236 / 2 = 122, y = 400 - 12 - 48 = 340.
    EXPECT_EQ((Rect { 122, 340, 236, 48 }), ScreenCoordinates::fromQt(QRectF(controller.toast().panel()->geometry())));

    // 9.5 s falls inside the 10 s a deleted note waits before its window closes.
    clock.advance(9.5);
    auto* toastView = controller.toast().panel()->findChild<DeleteToastView*>();
    ASSERT_NE(toastView, nullptr);
    QTest::mouseClick(toastView->undoButton(), Qt::LeftButton);
    EXPECT_FALSE(controller.toast().isShown());
    EXPECT_FALSE(controller.pendingDeleted().has_value());
    ASSERT_TRUE(store->note(id).has_value());
    EXPECT_EQ(stored(id).title, QStringLiteral("Plan"));
    EXPECT_EQ(stored(id).body, QStringLiteral("abc"));
    EXPECT_GT(stored(id).updatedAt, updatedBefore);
    // Undo reuses the same panel object instead of opening a new window.
    EXPECT_EQ(controller.window(), panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(controller.session().body(), QStringLiteral("abc"));
    EXPECT_EQ(bodyOf(controller)->toPlainText(), QStringLiteral("abc"));

    clock.advance(20); // the undone delete never expires
    EXPECT_EQ(closing.count(), 0);
    EXPECT_TRUE(store->note(id).has_value());
}

// While the context menu is open it has the keyboard, but its item shortcuts still act: Ctrl+,
// opens Settings and closes the menu, and Ctrl+Del deletes the note.
TEST_F(NoteWindowControllerTest, TheContextMenusShortcutsWorkWhileItIsOpen)
{
    const QUuid id = makeNote(NoteColor::green);
    NoteWindowController& controller = open(id);
    QTest::mouseClick(bodyOf(controller)->viewport(), Qt::RightButton, {}, QPoint(20, 20));
    QMenu* menu = controller.contextMenu();
    ASSERT_NE(menu, nullptr);
    QTest::keyClick(menu, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(opener->calls, QStringList { QStringLiteral("openSettings") });
    EXPECT_FALSE(menu->isVisible());

    // Ctrl+, closed the first menu, so a second right-click is needed for the delete check.
    QTest::mouseClick(bodyOf(controller)->viewport(), Qt::RightButton, {}, QPoint(20, 20));
    QTest::keyClick(controller.contextMenu(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_FALSE(store->note(id).has_value());
    EXPECT_TRUE(controller.toast().isShown());
}

// Ctrl+Backspace deletes the word before the cursor in both the body and the title, keeping the
// space before it ("milk and bread" becomes "milk and "). It is never taken as the note-delete
// shortcut, so no toast appears and the note stays.
TEST_F(NoteWindowControllerTest, CtrlBackspaceDeletesThePreviousWordInTheBodyAndTheTitleAndTheNoteStays)
{
    const QUuid id = makeNote(NoteColor::green, Rect { 100, 400, 280, 360 }, QStringLiteral("Shopping list"),
        QStringLiteral("milk and bread"));
    NoteWindowController& controller = open(id);
    QLineEdit* title = controller.chrome()->titleField();
    struct Case {
        QWidget* field;
        std::function<QString()> text;
        QString expected;
    };
    // Both cursors start at the end, so the previous word is the last one in each field.
    bodyOf(controller)->moveCursor(QTextCursor::End);
    title->end(false);
    const Case cases[] = {
        { bodyOf(controller), [&] { return bodyOf(controller)->toPlainText(); }, QStringLiteral("milk and ") },
        { title, [&] { return title->text(); }, QStringLiteral("Shopping ") },
    };
    for (const Case& c : cases) {
        c.field->setFocus();
        QTest::keyClick(c.field, Qt::Key_Backspace, Qt::ControlModifier);
        EXPECT_EQ(c.text(), c.expected);
    }
    EXPECT_FALSE(controller.toast().isShown());
    EXPECT_TRUE(controller.window()->isVisible());
    // One second lets autosave write both edited fields.
    clock.advance(1);
    ASSERT_TRUE(store->note(id).has_value());
    EXPECT_EQ(stored(id).body, QStringLiteral("milk and "));
    EXPECT_EQ(stored(id).title, QStringLiteral("Shopping "));
}

// A delete requested through the session hides the window at once. Exactly 10 s later
// windowWillClose fires, the toast goes and the pending snapshot is dropped, while the note stays
// out of the store.
TEST_F(NoteWindowControllerTest, AfterTenSecondsTheDeletedNotesWindowCloses)
{
    const QUuid id = makeNote(NoteColor::pink, Rect { 100, 400, 280, 360 }, QStringLiteral("Gone"));
    NoteWindowController& controller = open(id);
    QSignalSpy closing(&controller, &NoteWindowController::windowWillClose);
    controller.session().requestDelete();
    EXPECT_FALSE(controller.window()->isVisible());

    clock.advance(9.99);
    EXPECT_EQ(closing.count(), 0);
    clock.advance(0.01);
    EXPECT_EQ(closing.count(), 1);
    EXPECT_FALSE(controller.toast().isShown());
    EXPECT_FALSE(controller.pendingDeleted().has_value());
    EXPECT_FALSE(store->note(id).has_value());
}

// A typed title is not stored until Mark Complete. That click writes the title, archives the note,
// emits windowWillClose once and hides the window.
TEST_F(NoteWindowControllerTest, MarkCompleteWritesTypingArchivesAndCloses)
{
    const QUuid id = makeNote(NoteColor::yellow);
    NoteWindowController& controller = open(id);
    QSignalSpy closing(&controller, &NoteWindowController::windowWillClose);
    QTest::keyClicks(controller.chrome()->titleField(), QStringLiteral("Done"));
    // Keystrokes alone wait for autosave, so the stored title is still empty.
    EXPECT_EQ(stored(id).title, QString());

    QTest::mouseClick(controller.chrome()->markCompleteButton(), Qt::LeftButton);
    EXPECT_EQ(stored(id).title, QStringLiteral("Done"));
    EXPECT_EQ(stored(id).state, NoteState::archived);
    EXPECT_EQ(closing.count(), 1);
    EXPECT_FALSE(controller.window()->isVisible());
}

// Both the close button and a plain close() write text set on the session and a frame change still
// inside its 80 ms wait, instead of dropping them.
TEST_F(NoteWindowControllerTest, BothRoadsOfClosingWriteTextAndAWaitingFrameSave)
{
    const QUuid first = makeNote(NoteColor::blue, Rect { 100, 200, 280, 360 });
    NoteWindowController& byButton = open(first);
    // The body is set on the session directly, with no keystrokes, and stays unsaved until the
    // close.
    byButton.session().setBody(QStringLiteral("typed"));
    byButton.window()->setFrame(Rect { 120, 200, 280, 360 });
    QTest::mouseClick(byButton.chrome()->closeButton(), Qt::LeftButton);
    EXPECT_EQ(stored(first).body, QStringLiteral("typed"));
    EXPECT_EQ(stored(first).frame, (Rect { 120, 200, 280, 360 }));

    // The plain close of termination: a move still inside its 0.08 s is kept.
    const QUuid second = makeNote(NoteColor::blue, Rect { 100, 200, 280, 360 });
    NoteWindowController& plain = open(second);
    plain.session().setBody(QStringLiteral("typed too"));
    plain.window()->setFrame(Rect { 140, 200, 280, 360 });
    QSignalSpy closing(&plain, &NoteWindowController::windowWillClose);
    plain.close();
    EXPECT_EQ(closing.count(), 1);
    EXPECT_EQ(stored(second).body, QStringLiteral("typed too"));
    EXPECT_EQ(stored(second).frame, (Rect { 140, 200, 280, 360 }));
    EXPECT_EQ(settings->lastUsedFrame(), (Rect { 140, 200, 280, 360 }));
    // Written once: nothing is left waiting to write it again.
    QSignalSpy writes(store.get(), &NoteStore::notesChanged);
    // One second is well past the 80 ms wait, so any save still left running would show up as a
    // write here.
    clock.advance(1);
    EXPECT_EQ(writes.count(), 0);
}

// Every way of closing, deactivating or moving a window and back, on an unchanged note, must leave
// the store without a single write. The stored record, including updatedAt, must stay as it was,
// for both whole and fractional frames.
TEST_F(NoteWindowControllerTest, OpeningAndClosingANoteUnchangedWritesNothing)
{
    struct Road {
        const char* name;
        std::function<void(NoteWindowController&)> run;
    };
    const Road roads[] = {
        { "close button",
            [](NoteWindowController& c) { QTest::mouseClick(c.chrome()->closeButton(), Qt::LeftButton); } },
        { "Escape", [](NoteWindowController& c) { QTest::keyClick(bodyOf(c), Qt::Key_Escape); } },
        { "Ctrl+W", [](NoteWindowController& c) { QTest::keyClick(bodyOf(c), Qt::Key_W, Qt::ControlModifier); } },
        { "plain close", [](NoteWindowController& c) { c.close(); } },
        { "losing activation",
            [](NoteWindowController& c) {
                QEvent deactivate(QEvent::WindowDeactivate);
                QApplication::sendEvent(c.window(), &deactivate);
            } },
        { "moved away and back",
            [this](NoteWindowController& c) {
                const Rect frame = c.window()->frame();
                c.window()->setFrame(Rect { frame.x + 30, frame.y, frame.width, frame.height });
                c.window()->setFrame(frame);
                clock.advance(1);
            } },
        { "moved away and back, then closed",
            [](NoteWindowController& c) {
                const Rect frame = c.window()->frame();
                c.window()->setFrame(Rect { frame.x + 30, frame.y, frame.width, frame.height });
                c.window()->setFrame(frame);
                c.close();
            } },
    };
    // Whole and fractional stored frames: the window stands where they put it.
    for (const Rect& frame : { Rect { 100, 200, 280, 360 }, Rect { 100.25, 199.5, 280.5, 360 } }) {
        for (const Road& road : roads) {
            SCOPED_TRACE(road.name);
            const QUuid id = makeNote(NoteColor::green, frame, QStringLiteral("Plan"), QStringLiteral("milk"));
            // Moving the clock on means any write would stamp a different updatedAt, which the
            // equality check on the whole note would catch.
            clock.advance(5);
            const Note before = stored(id);
            NoteWindowController& controller = open(id);
            // The spy starts after open, so only what the road does is counted.
            QSignalSpy writes(store.get(), &NoteStore::notesChanged);
            road.run(controller);
            clock.advance(1);
            EXPECT_EQ(writes.count(), 0);
            EXPECT_EQ(stored(id), before);
        }
    }
}

// Deactivation writes pending text at once, without the clock moving.
TEST_F(NoteWindowControllerTest, LosingActivationWritesPendingText)
{
    const QUuid id = makeNote(NoteColor::grey);
    NoteWindowController& controller = open(id);
    controller.session().setTitle(QStringLiteral("Quick"));
    EXPECT_EQ(stored(id).title, QString());
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(controller.window(), &deactivate);
    EXPECT_EQ(stored(id).title, QStringLiteral("Quick"));
}

// While the opener exists, a click on the All Notes accessory reaches it. After the fixture drops
// the opener, the same click and the menu items do nothing visible, and the window stays open.
TEST_F(NoteWindowControllerTest, AWindowWhoseOpenerIsGoneIgnoresAllNotesAndSettings)
{
    const QUuid id = makeNote(NoteColor::purple);
    NoteWindowController& controller = open(id);
    auto* accessory = controller.window()->findChild<AllNotesAccessoryView*>();
    ASSERT_NE(accessory, nullptr);
    QTest::mouseClick(accessory, Qt::LeftButton);
    EXPECT_EQ(opener->calls, QStringList { QStringLiteral("openAllNotes") });

    // Releases the fixture's opener, so later calls have nowhere to be recorded.
    opener.reset();
    QTest::mouseClick(accessory, Qt::LeftButton);
    QMenu menu;
    // Fills a menu of the test's own, so its items can be triggered without showing a popup.
    controller.populateMenu(&menu);
    item(&menu, QStringLiteral("All Notes"))->trigger();
    item(&menu, QStringLiteral("Settings…"))->trigger();
    EXPECT_TRUE(controller.window()->isVisible());
}

} // namespace
} // namespace pindory::test
