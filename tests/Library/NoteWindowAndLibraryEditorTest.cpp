#include "LibraryEditorOverlay.h"
#include "LibraryViewFixture.h"
#include "NoteBodyTextView.h"
#include "NoteChromeView.h"
#include "NoteEditorSession.h"
#include "NotePanel.h"
#include "NoteTextView.h"
#include "NoteWindowController.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace pindory::test {
namespace {

// One note edited at once in its own window and in the All Notes editor.
class NoteWindowAndLibraryEditorTest : public LibraryViewFixture {
protected:
    void SetUp() override
    {
        LibraryViewFixture::SetUp();
        overlay = std::make_unique<LibraryEditorOverlay>(*model, workspace);
        overlay->resize(1000, 630);
        overlay->show();
        start();
    }

    void TearDown() override
    {
        overlay.reset();
        window.reset();
        LibraryViewFixture::TearDown();
    }

    // A note "Plan" / "milk", open in its window and in the library's editor.
    void start()
    {
        id = add(QStringLiteral("Plan"), NoteColor::green, QStringLiteral("milk"));
        window = std::make_unique<NoteWindowController>(id, store, settings, opener.get(), *screens, clock, workspace);
        window->reveal();
        model->setSelectedID(id);
        model->setEditorPresented(true);
    }

    NoteBodyTextView* windowBody() const { return window->chrome()->bodyEditor()->textView(); }
    QLineEdit* windowTitle() const { return window->chrome()->titleField(); }
    NoteBodyTextView* libraryBody() const { return overlay->bodyEditor()->textView(); }

    static void typeAtEnd(NoteBodyTextView* view, const QString& text)
    {
        view->moveCursor(QTextCursor::End);
        QTest::keyClicks(view, text);
    }

    // The roads by which a note window writes what it holds.
    struct WindowRoad {
        const char* name;
        std::function<void(NoteWindowController&)> run;
    };
    static std::vector<WindowRoad> windowRoads()
    {
        return {
            { "losing activation",
                [](NoteWindowController& c) {
                    QEvent deactivate(QEvent::WindowDeactivate);
                    QApplication::sendEvent(c.window(), &deactivate);
                } },
            { "close button",
                [](NoteWindowController& c) { QTest::mouseClick(c.chrome()->closeButton(), Qt::LeftButton); } },
            { "plain close", [](NoteWindowController& c) { c.close(); } },
        };
    }

    QUuid id;
    std::unique_ptr<NoteWindowController> window;
    std::unique_ptr<LibraryEditorOverlay> overlay;
};

TEST_F(NoteWindowAndLibraryEditorTest, TheWindowShowsTheLibrarysEditAndNeverWritesItsOldTextBack)
{
    for (const WindowRoad& road : windowRoads()) {
        SCOPED_TRACE(road.name);
        start();
        typeAtEnd(libraryBody(), QStringLiteral(" and eggs"));
        overlay->titleField()->selectAll();
        QTest::keyClicks(overlay->titleField(), QStringLiteral("Shop"));
        clock.advance(0.25);
        ASSERT_EQ(stored(id).body, QStringLiteral("milk and eggs"));

        // The window held nothing unsaved: it shows the library's texts.
        EXPECT_EQ(windowBody()->toPlainText(), QStringLiteral("milk and eggs"));
        EXPECT_EQ(windowTitle()->text(), QStringLiteral("Shop"));

        road.run(*window);
        clock.advance(1);
        EXPECT_EQ(stored(id).title, QStringLiteral("Shop"));
        EXPECT_EQ(stored(id).body, QStringLiteral("milk and eggs"));
    }
}

TEST_F(NoteWindowAndLibraryEditorTest, TheLibraryShowsTheWindowsEditAndNeverWritesItsOldTextBack)
{
    QTest::keyClicks(windowTitle(), QStringLiteral(" B"));
    typeAtEnd(windowBody(), QStringLiteral(", bread"));
    clock.advance(0.25);
    ASSERT_EQ(stored(id).title, QStringLiteral("Plan B"));
    ASSERT_EQ(stored(id).body, QStringLiteral("milk, bread"));

    EXPECT_EQ(overlay->titleField()->text(), QStringLiteral("Plan B"));
    EXPECT_EQ(libraryBody()->toPlainText(), QStringLiteral("milk, bread"));

    // Closing the editor, choosing another card, archiving: each writes the drafts.
    const double updated = stored(id).updatedAt;
    clock.advance(1);
    model->closeEditor();
    model->setSelectedID(add(QStringLiteral("Other")));
    EXPECT_EQ(stored(id).title, QStringLiteral("Plan B"));
    EXPECT_EQ(stored(id).body, QStringLiteral("milk, bread"));
    EXPECT_EQ(stored(id).updatedAt, updated);
}

TEST_F(NoteWindowAndLibraryEditorTest, EachEditorWritesOnlyTheTextItsUserChanged)
{
    // The user types a title in the window and, before it is written, a body
    // in the library, which is written first.
    QTest::keyClicks(windowTitle(), QStringLiteral(" B"));
    typeAtEnd(libraryBody(), QStringLiteral(" and eggs"));
    model->flush();
    ASSERT_EQ(stored(id).body, QStringLiteral("milk and eggs"));

    // The window keeps its unsaved title and takes up the body.
    EXPECT_EQ(windowTitle()->text(), QStringLiteral("Plan B"));
    EXPECT_EQ(windowBody()->toPlainText(), QStringLiteral("milk and eggs"));

    clock.advance(0.25);
    EXPECT_EQ(stored(id).title, QStringLiteral("Plan B"));
    EXPECT_EQ(stored(id).body, QStringLiteral("milk and eggs"));
    // And the library shows the window's title.
    EXPECT_EQ(overlay->titleField()->text(), QStringLiteral("Plan B"));

    window->close();
    model->closeEditor();
    EXPECT_EQ(stored(id).title, QStringLiteral("Plan B"));
    EXPECT_EQ(stored(id).body, QStringLiteral("milk and eggs"));
}

// A note open in its window while the library deletes it, undoes that, or
// archives it: the window never stays on screen for a note that is gone or
// put away, and comes back with the note.
TEST_F(NoteWindowAndLibraryEditorTest, TheLibrarysDeleteHidesTheWindowItsUndoShowsItAgainAndExpiryClosesIt)
{
    QSignalSpy closes(window.get(), &NoteWindowController::windowWillClose);
    ASSERT_TRUE(window->window()->isVisible());

    model->deleteNote(id);
    EXPECT_FALSE(window->window()->isVisible()) << "a window for a deleted note stays on screen";
    EXPECT_EQ(closes.count(), 0);

    clock.advance(LibraryModel::undoPeriod - 1);
    model->undoDelete();
    ASSERT_TRUE(store->note(id).has_value());
    EXPECT_TRUE(window->window()->isVisible()) << "the library's Undo leaves the note's window away";
    EXPECT_EQ(windowBody()->toPlainText(), QStringLiteral("milk"));
    EXPECT_EQ(closes.count(), 0);

    // What is typed in the window after the undo is written to the note.
    typeAtEnd(windowBody(), QStringLiteral(", tea"));
    clock.advance(0.25);
    EXPECT_EQ(stored(id).body, QStringLiteral("milk, tea"));

    // Without an undo the window closes when the offer ends, and only then.
    model->deleteNote(id);
    clock.advance(LibraryModel::undoPeriod - 0.5);
    EXPECT_EQ(closes.count(), 0);
    clock.advance(1);
    EXPECT_EQ(closes.count(), 1);
    EXPECT_FALSE(window->window()->isVisible());
    EXPECT_FALSE(store->note(id).has_value());
}

TEST_F(NoteWindowAndLibraryEditorTest, ArchivingFromTheLibraryClosesTheWindowOnceAndKeepsItsText)
{
    QSignalSpy closes(window.get(), &NoteWindowController::windowWillClose);
    typeAtEnd(windowBody(), QStringLiteral(", tea"));

    model->archiveOrRestore(id);
    EXPECT_EQ(closes.count(), 1);
    EXPECT_FALSE(window->window()->isVisible()) << "a window for an archived note stays on screen";
    EXPECT_EQ(stored(id).state, NoteState::archived);
    EXPECT_EQ(stored(id).body, QStringLiteral("milk, tea"));

    // An archived note opened as a sticky stays open; restoring it and
    // archiving it again from the window's own control closes it once.
    window = std::make_unique<NoteWindowController>(id, store, settings, opener.get(), *screens, clock, workspace);
    window->reveal();
    QSignalSpy reopenedCloses(window.get(), &NoteWindowController::windowWillClose);
    model->archiveOrRestore(id);
    EXPECT_TRUE(window->window()->isVisible());
    model->archiveOrRestore(id);
    EXPECT_EQ(reopenedCloses.count(), 1);
    EXPECT_FALSE(window->window()->isVisible());

    window = std::make_unique<NoteWindowController>(id, store, settings, opener.get(), *screens, clock, workspace);
    window->reveal();
    QSignalSpy completedCloses(window.get(), &NoteWindowController::windowWillClose);
    model->archiveOrRestore(id);
    ASSERT_EQ(stored(id).state, NoteState::active);
    QTest::mouseClick(window->chrome()->markCompleteButton(), Qt::LeftButton);
    EXPECT_EQ(stored(id).state, NoteState::archived);
    EXPECT_EQ(completedCloses.count(), 1);
    EXPECT_FALSE(window->window()->isVisible());
}

} // namespace
} // namespace pindory::test
