/*
 * Checks the application-wide keys Ctrl+Q and Ctrl+Comma from every place that can hold the
 * keyboard: the focused widget of each window, and each popup menu while it is open. places lists
 * named steps; each opens its place and returns the widget the keys are sent to. Each test runs
 * these steps in order on one launched app with one note added before launch. exitCodes records
 * quit requests, and runPending clears deferred work between places.
 */
#include "AllNotesWindowController.h"
#include "DeckController.h"
#include "LibraryCardGrid.h"
#include "LibraryEditorOverlay.h"
#include "LibraryModel.h"
#include "LibraryRootView.h"
#include "LibraryStickyCard.h"
#include "LibraryToolbar.h"
#include "LibraryUndoToast.h"
#include "NoteBodyTextView.h"
#include "NoteChromeView.h"
#include "NoteDeleteToast.h"
#include "NotePanel.h"
#include "NoteTextView.h"
#include "NoteWindowController.h"
#include "SettingsRootView.h"
#include "SettingsSidebar.h"
#include "SettingsWindowController.h"
#include "ShellFixture.h"
#include "StatusItemController.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <functional>
#include <vector>

namespace pindory::test {
namespace {

class PindoryAppKeysTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // The note is added before launch, so it exists when the app starts and every place can
        // use it.
        existing = addNote(NoteColor::yellow, Rect { 400, 300, 280, 360 });
        launch();
    }

    void TearDown() override
    {
        // Popups that a place opened and a key did not close are closed one at a time until none
        // is active.
        while (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
        ShellFixture::TearDown();
    }

    NoteWindowController* openNoteWindow()
    {
        app->openNote(existing);
        return app->noteWindow(existing);
    }

    AllNotesWindowController* openLibrary()
    {
        app->openAllNotes();
        // Lets queued events run, so the toolbar, grid and cards exist before they are looked up.
        QCoreApplication::processEvents();
        return app->allNotesWindow();
    }

    // The open menu, which takes the keys while it shows.
    static QWidget* openMenu()
    {
        QWidget* popup = QApplication::activePopupWidget();
        // Returns null when no popup is open or the popup is not a menu, so the ASSERT on the
        // target catches a menu that failed to open.
        return qobject_cast<QMenu*>(popup) ? popup : nullptr;
    }

    // Where the keys go in each window, and with each menu of the application open.
    struct Place {
        const char* name;
        // Opens the place and returns the widget that takes its keys, or nullptr when it could not
        // be reached.
        std::function<QWidget*()> open;
    };

    std::vector<Place> places()
    {
        return {
            { "a note window's body",
                [this] { return static_cast<QWidget*>(openNoteWindow()->chrome()->bodyEditor()->textView()); } },
            { "All Notes' search field",
                [this] { return static_cast<QWidget*>(openLibrary()->rootView()->toolbar()->searchField()); } },
            { "All Notes' editor",
                [this] {
                    AllNotesWindowController* library = openLibrary();
                    // The editor overlay shows only when a note is selected and the editor is
                    // presented.
                    library->model().setSelectedID(existing);
                    library->model().setEditorPresented(true);
                    QCoreApplication::processEvents();
                    return static_cast<QWidget*>(library->rootView()->overlay()->titleField());
                } },
            { "Settings",
                [this] {
                    app->openSettings();
                    return app->settingsWindow()->rootView()->sidebar();
                } },
            { "a note's delete toast",
                [this] {
                    NoteWindowController* note = openNoteWindow();
                    note->toast().show(note->window()->frame());
                    return note->toast().panel();
                } },
            { "a note's menu",
                [this] {
                    // A right click in the body opens the note's context menu.
                    QTest::mouseClick(openNoteWindow()->chrome()->bodyEditor()->textView()->viewport(), Qt::RightButton,
                        {}, QPoint(20, 20));
                    return openMenu();
                } },
            { "the sort menu",
                [this] {
                    openLibrary()->rootView()->toolbar()->sortMenu()->popup(QPoint(100, 100));
                    return openMenu();
                } },
            { "a card's menu",
                [this] {
                    LibraryStickyCard* card = openLibrary()->rootView()->grid()->card(existing);
                    // A missing card yields nullptr, which the test's ASSERT then reports.
                    if (!card) {
                        return static_cast<QWidget*>(nullptr);
                    }
                    // The context-menu event goes straight to the card, with its centre given in
                    // both local and global coordinates.
                    QContextMenuEvent click(
                        QContextMenuEvent::Mouse, card->rect().center(), card->mapToGlobal(card->rect().center()));
                    QCoreApplication::sendEvent(card, &click);
                    return openMenu();
                } },
            { "the pill menu",
                [this] {
                    app->decks().first()->showPillMenu(QPoint(10, 10));
                    return openMenu();
                } },
            { "the tray menu",
                [this] {
                    app->statusItem()->menu()->popup(QPoint(10, 10));
                    return openMenu();
                } },
            // Last: the note is deleted (for now).
            { "All Notes' undo toast",
                [this] {
                    AllNotesWindowController* library = openLibrary();
                    library->model().deleteNote(existing);
                    QCoreApplication::processEvents();
                    return static_cast<QWidget*>(library->rootView()->toast());
                } },
        };
    }

    QUuid existing;
};

TEST_F(PindoryAppKeysTest, CtrlQAsksToQuitFromEveryWindowAndEveryMenu)
{
    for (const Place& place : places()) {
        SCOPED_TRACE(place.name);
        // Cleared every round, so each place must ask to quit exactly once.
        exitCodes.clear();
        QWidget* target = place.open();
        ASSERT_TRUE(target);
        ASSERT_TRUE(target->isVisible());
        QTest::keyClick(target, Qt::Key_Q, Qt::ControlModifier);
        EXPECT_EQ(exitCodes, QList<int> { 0 });
        // A menu closes as it does when one of its rows is chosen.
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        // Runs the deferred work this place left behind before the next place opens.
        runPending();
    }
}

TEST_F(PindoryAppKeysTest, CtrlCommaOpensSettingsFromInsideEveryMenu)
{
    for (const Place& place : places()) {
        SCOPED_TRACE(place.name);
        // Closed first, so a visible window after the key proves that this place opened it.
        if (app->settingsWindow()) {
            app->settingsWindow()->window()->close();
        }
        QWidget* target = place.open();
        ASSERT_TRUE(target);
        QTest::keyClick(target, Qt::Key_Comma, Qt::ControlModifier);
        ASSERT_TRUE(app->settingsWindow());
        EXPECT_TRUE(app->settingsWindow()->window()->isVisible());
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        runPending();
    }
    // Opening settings from any place must never ask to quit.
    EXPECT_TRUE(exitCodes.isEmpty());
}

TEST_F(PindoryAppKeysTest, OnlyCtrlQAloneAndOnlyOncePerPressQuits)
{
    QWidget* body = openNoteWindow()->chrome()->bodyEditor()->textView();
    // Ctrl together with another modifier, or Q with no modifier, must not quit.
    for (const Qt::KeyboardModifiers others : { Qt::ControlModifier | Qt::ShiftModifier,
             Qt::ControlModifier | Qt::AltModifier, Qt::KeyboardModifiers(Qt::NoModifier) }) {
        QTest::keyClick(body, Qt::Key_Q, others);
    }
    EXPECT_TRUE(exitCodes.isEmpty());

    // A held key repeats its press; the program is asked once.
    QTest::keyPress(body, Qt::Key_Q, Qt::ControlModifier);
    // The last argument marks this press as an auto-repeat of the held key.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier, QStringLiteral("q"), true);
    QCoreApplication::sendEvent(body, &repeat);
    QTest::keyRelease(body, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(exitCodes, QList<int> { 0 });
}

} // namespace
} // namespace pindory::test
