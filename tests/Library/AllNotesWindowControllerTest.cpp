/*
 * Drives AllNotesWindowController through real keyboard events, model calls and window grabs.
 * LibraryViewFixture supplies the note store, settings, clock and other collaborators, along with
 * `add` and `stored` helpers; `opener->calls` records each "openNote <id>" request. `make` builds
 * the controller over these; `editNote` brings the window up with the editor open on one note and
 * focus in its title; `tabTo` walks the focus with Tab. The tests check selection repair, which
 * window and widget a key reaches, Tab order and focus rings inside the editor, when drafts get
 * written, and what the saved screenshots show, by sampling their pixels.
 */
#include "AllNotesWindowController.h"
#include "LibraryCardGrid.h"
#include "LibraryEditorOverlay.h"
#include "LibraryRootView.h"
#include "LibraryStickyCard.h"
#include "LibraryToolbar.h"
#include "LibraryTransition.h"
#include "LibraryUndoToast.h"
#include "LibraryViewFixture.h"
#include "NoteBodyTextView.h"
#include "NoteTextView.h"
#include "Screenshots.h"
#include "WindowLevels.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <functional>

namespace pindory::test {
namespace {

class AllNotesWindowControllerTest : public LibraryViewFixture {
protected:
    // Replaces any existing controller. Tests that call `editNote` first let it create one lazily.
    AllNotesWindowController& make()
    {
        controller
            = std::make_unique<AllNotesWindowController>(store, settings, opener.get(), *screens, clock, workspace);
        return *controller;
    }

    QWidget* grid() const { return controller->rootView()->grid(); }
    QLineEdit* search() const { return controller->rootView()->toolbar()->searchField(); }
    LibraryEditorOverlay* overlay() const { return controller->rootView()->overlay(); }

    // The window shown and active with the editor on the note, its entrance finished.
    LibraryEditorOverlay& editNote(const QUuid& id)
    {
        if (!controller) {
            make();
        }
        controller->reveal();
        controller->window()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(controller->window()));
        controller->model().setSelectedID(id);
        controller->model().setEditorPresented(true);
        if (LibraryTransition* coming = LibraryTransition::of(overlay())) {
            coming->finish();
        }
        // Lets the layout and show events from presenting the editor arrive before the focus is
        // set.
        QCoreApplication::processEvents();
        // Focus starts in the title, so Tab sequences and `tabTo` always begin from a known
        // widget.
        overlay()->titleField()->setFocus(Qt::OtherFocusReason);
        return *overlay();
    }

    // Presses Tab (Ctrl+Tab in a text editor, where Tab types) until the
    // widget has the focus; false when it never comes.
    static bool tabTo(const QWidget* target)
    {
        // Capped at 20 presses, so a target that is outside the Tab cycle ends in false instead of
        // an endless loop.
        for (int press = 0; press < 20 && QApplication::focusWidget() != target; ++press) {
            QWidget* focus = QApplication::focusWidget();
            // In the body editor plain Tab types a tab character, so Ctrl is added there to move
            // the focus.
            const bool typesTabs = qobject_cast<QPlainTextEdit*>(focus) != nullptr;
            QTest::keyClick(focus, Qt::Key_Tab, typesTabs ? Qt::ControlModifier : Qt::NoModifier);
        }
        return QApplication::focusWidget() == target;
    }

    void TearDown() override
    {
        // The controller goes before the fixture's objects it was built over.
        controller.reset();
        LibraryViewFixture::TearDown();
    }

    std::unique_ptr<AllNotesWindowController> controller;
};

TEST_F(AllNotesWindowControllerTest, TheWindow)
{
    AllNotesWindowController& shown = make();
    QWidget* window = shown.window();
    // Building the controller creates the window hidden; only `reveal` shows it.
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("All Notes"));
    EXPECT_EQ(window->size(), QSize(1000, 680));
    EXPECT_EQ(window->minimumSize(), QSize(840, 640));
    EXPECT_EQ(WindowLevels::level(window), WindowLevels::utility);
    shown.reveal();
    EXPECT_TRUE(window->isVisible());
}

TEST_F(AllNotesWindowControllerTest, RevealSelectsTheFirstListedNoteAndRevealArchivedRepairsIt)
{
    // The archived note is added first and the active one last, so under the default filter only
    // the active note is listed.
    const QUuid archived = add(QStringLiteral("Archived"));
    store->archive(archived);
    const QUuid active = add(QStringLiteral("Active"));
    AllNotesWindowController& shown = make();
    shown.reveal();
    EXPECT_EQ(shown.model().selectedID(), active);
    // Revealing with the archived filter moves the selection to the archived note, the first one
    // listed there.
    shown.reveal(LibraryFilter::archived);
    EXPECT_EQ(shown.model().selectedID(), archived);
    // A plain `reveal` leaves the current filter and the still-listed selection as they are.
    shown.reveal();
    EXPECT_EQ(shown.model().selectedID(), archived);
    // Once the note is restored the archived list is empty, so no note can be selected and the id
    // is null.
    store->restore(archived);
    shown.reveal(LibraryFilter::archived);
    EXPECT_TRUE(shown.model().selectedID().isNull());
}

TEST_F(AllNotesWindowControllerTest, CtrlDeleteDeletesTheSelectionEvenFromTheSearchField)
{
    add(QStringLiteral("Stays"));
    const QUuid gone = add(QStringLiteral("Gone"));
    AllNotesWindowController& shown = make();
    shown.reveal();
    // "o" matches both notes, so the selection remains the note to be deleted.
    QTest::keyClicks(search(), QStringLiteral("o"));
    // With the caret before the "o", a plain Delete reaching the field would erase it; the
    // unchanged text shows Ctrl+Delete was taken by the window.
    search()->home(false);
    QTest::keyClick(search(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_FALSE(store->note(gone).has_value());
    EXPECT_EQ(search()->text(), QStringLiteral("o"));
    // With Shift or Alt it reaches the field.
    QTest::keyClick(search(), Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(search(), Qt::Key_Delete, Qt::ControlModifier | Qt::AltModifier);
    // Neither modified press deleted the remaining note; only plain Ctrl+Delete deletes a note.
    EXPECT_EQ(store->notes().size(), 1);
    // With nothing selected it is swallowed.
    search()->setText(QStringLiteral("abc"));
    // With the selection cleared, Ctrl+Delete is neither passed to the field (the text stays
    // "abc") nor deletes anything.
    shown.model().setSelectedID(QUuid());
    search()->home(false);
    QTest::keyClick(search(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(search()->text(), QStringLiteral("abc"));
    EXPECT_EQ(store->notes().size(), 1);
}

TEST_F(AllNotesWindowControllerTest, CtrlBackspaceInTheSearchFieldDeletesTheWordAndNoNote)
{
    const QUuid selected = add(QStringLiteral("Milk"));
    AllNotesWindowController& shown = make();
    shown.reveal();
    ASSERT_EQ(shown.model().selectedID(), selected);
    QTest::keyClicks(search(), QStringLiteral("mi zzz"));
    // Ctrl+Backspace stays the field's delete-word key and removes "zzz"; the selected note is
    // untouched.
    QTest::keyClick(search(), Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(search()->text(), QStringLiteral("mi "));
    EXPECT_TRUE(store->note(selected).has_value());
}

TEST_F(AllNotesWindowControllerTest, ASearchThatHidesTheSelectionMovesItAndCtrlDeleteSparesTheHiddenNote)
{
    const QUuid hidden = add(QStringLiteral("Open elsewhere"));
    const QUuid listed = add(QStringLiteral("Tea"));
    AllNotesWindowController& shown = make();
    shown.reveal();
    // The hidden note is selected first, so typing "tea" has to move the selection off it.
    shown.model().setSelectedID(hidden);
    QTest::keyClicks(search(), QStringLiteral("tea"));
    // The selection follows the listing.
    EXPECT_EQ(shown.model().selectedID(), listed);
    // "teax" matches nothing, leaving an empty listing and a null selection, so Ctrl+Delete has
    // nothing to delete.
    QTest::keyClicks(search(), QStringLiteral("x"));
    EXPECT_TRUE(shown.model().filteredNotes().isEmpty());
    EXPECT_TRUE(shown.model().selectedID().isNull());
    QTest::keyClick(search(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(store->notes().size(), 2);

    // A selection the listing does not show is never deleted, however it came about.
    search()->clear();
    // Setting the query and selection on the model directly bypasses the repair that typing
    // triggers, so a hidden note stays selected.
    shown.model().setQuery(QStringLiteral("tea"));
    shown.model().setSelectedID(hidden);
    QTest::keyClick(search(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(store->note(hidden).has_value());
    EXPECT_TRUE(store->note(listed).has_value());
}

TEST_F(AllNotesWindowControllerTest, AFilterThatHidesTheSelectionSelectsTheFirstListedNoteForTheKeys)
{
    const QUuid older = add(QStringLiteral("Older archived"));
    const QUuid newer = add(QStringLiteral("Newer archived"));
    // The clock moves between the two archive calls, so the newer note is archived later and is
    // listed first under the archived filter.
    store->archive(older);
    clock.advance(1);
    store->archive(newer);
    const QUuid active = add(QStringLiteral("Active"));
    AllNotesWindowController& shown = make();
    shown.reveal();
    ASSERT_EQ(shown.model().selectedID(), active);

    shown.rootView()->toolbar()->filterButton(LibraryFilter::archived)->click();
    // Switching the filter hid the active selection, so the first archived note becomes selected.
    EXPECT_EQ(shown.model().selectedID(), newer);
    grid()->setFocus();
    QTest::keyClick(grid(), Qt::Key_Return);
    EXPECT_EQ(opener->calls, QStringList { QStringLiteral("openNote ") + newer.toString(QUuid::WithoutBraces) });
    QTest::keyClick(grid(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_FALSE(store->note(newer).has_value());
    // After the delete the selection moves to the next listed note.
    EXPECT_EQ(shown.model().selectedID(), older);
}

TEST_F(AllNotesWindowControllerTest, EscapeClosesTheEditorAndWritesTheDrafts)
{
    const QUuid id = add(QStringLiteral("Title"));
    AllNotesWindowController& shown = make();
    shown.reveal();
    shown.model().setEditorPresented(true);
    LibraryEditorOverlay* overlay = shown.rootView()->overlay();
    // Select all, then type: the title becomes exactly "Typed".
    overlay->titleField()->selectAll();
    QTest::keyClicks(overlay->titleField(), QStringLiteral("Typed"));
    QTest::keyClick(overlay->titleField(), Qt::Key_Escape);
    EXPECT_FALSE(shown.model().isEditorPresented());
    // Escape stores the draft at once, without waiting for the autosave delay.
    EXPECT_EQ(stored(id).title, QStringLiteral("Typed"));
}

TEST_F(AllNotesWindowControllerTest, ReturnOpensTheSelectedNoteOutsideTextInput)
{
    const QUuid id = add(QStringLiteral("Open me"));
    AllNotesWindowController& shown = make();
    shown.reveal();
    search()->setFocus();
    // Return in the search field belongs to the field and opens nothing.
    QTest::keyClick(search(), Qt::Key_Return);
    EXPECT_TRUE(opener->calls.isEmpty());
    grid()->setFocus();
    QTest::keyClick(grid(), Qt::Key_Return);
    // Keypad Enter, sent with KeypadModifier as a real keypad does, opens the note just like
    // Return.
    QTest::keyClick(grid(), Qt::Key_Enter, Qt::KeypadModifier);
    const QString call = QStringLiteral("openNote ") + id.toString(QUuid::WithoutBraces);
    EXPECT_EQ(opener->calls, (QStringList { call, call }));
    // Opening the note as a sticky does not hide this window.
    EXPECT_TRUE(shown.window()->isVisible());

    shown.model().setEditorPresented(true);
    // While the editor is presented, Return on the grid opens nothing; the count stays at 2.
    QTest::keyClick(grid(), Qt::Key_Return);
    EXPECT_EQ(opener->calls.size(), 2);
}

TEST_F(AllNotesWindowControllerTest, ReturnPressesAFocusedToolbarButtonInsteadOfOpeningTheNote)
{
    add(QStringLiteral("Open me"));
    AllNotesWindowController& shown = make();
    shown.reveal();
    QAbstractButton* archived = shown.rootView()->toolbar()->filterButton(LibraryFilter::archived);
    archived->setFocus(Qt::TabFocusReason);
    // Return on a focused toolbar button clicks the button; it does not open the selected note.
    QTest::keyClick(archived, Qt::Key_Return);
    EXPECT_EQ(shown.model().filter(), LibraryFilter::archived);
    QAbstractButton* all = shown.rootView()->toolbar()->filterButton(LibraryFilter::all);
    all->setFocus(Qt::TabFocusReason);
    QTest::keyClick(all, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(shown.model().filter(), LibraryFilter::all);
    EXPECT_TRUE(opener->calls.isEmpty());
}

TEST_F(AllNotesWindowControllerTest, EscapeFromTheEditorLeavesTheFocusOnTheGridSoReturnOpensTheNote)
{
    // "First" is added last, so it is listed first and is the note the grid selects.
    add(QStringLiteral("Second"));
    const QUuid first = add(QStringLiteral("First"));
    AllNotesWindowController& shown = make();
    shown.reveal();
    shown.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(shown.window()));
    grid()->setFocus(Qt::TabFocusReason);
    // Space on the grid presents the editor for the selection.
    QTest::keyClick(grid(), Qt::Key_Space);
    LibraryEditorOverlay* overlay = shown.rootView()->overlay();
    ASSERT_TRUE(overlay->isVisible());
    overlay->titleField()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(overlay->titleField(), Qt::Key_Escape);
    EXPECT_FALSE(shown.model().isEditorPresented());
    // After Escape the focus goes back to the grid, not to the search field or nowhere.
    EXPECT_EQ(QApplication::focusWidget(), grid());
    EXPECT_EQ(shown.model().selectedID(), first);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(opener->calls, QStringList { QStringLiteral("openNote ") + first.toString(QUuid::WithoutBraces) });
    // None of the keys pressed above leaked into the search field.
    EXPECT_EQ(search()->text(), QString());
}

TEST_F(AllNotesWindowControllerTest, TheEditorKeepsTheFocusAndTabCyclesItsFieldsAndButtons)
{
    const QUuid id = add(QStringLiteral("Cycle"), NoteColor::yellow, QStringLiteral("body"));
    LibraryEditorOverlay& editor = editNote(id);
    QWidget* title = editor.titleField();
    QWidget* tags = editor.tagsField();
    QWidget* body = editor.bodyEditor()->textView();
    QWidget* pin = editor.pinButton();
    QWidget* yellow = editor.colorDot(NoteColor::yellow);
    QWidget* grey = editor.colorDot(NoteColor::grey);
    QWidget* archive = editor.archiveButton();
    QWidget* close = editor.closeButton();
    QWidget* open = editor.openButton();

    struct Case {
        const char* what;
        QWidget* start;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QWidget* focused;
    };
    // Taken together, the cases give the forward cycle: title, tags, body, archive then delete,
    // later close then open, the dots from yellow to grey, the pin, and back to title.
    const Case cases[] = {
        { "title Tab", title, Qt::Key_Tab, {}, tags },
        { "title Shift+Tab", title, Qt::Key_Backtab, Qt::ShiftModifier, pin },
        { "tags Tab", tags, Qt::Key_Tab, {}, body },
        { "tags Shift+Tab", tags, Qt::Key_Backtab, Qt::ShiftModifier, title },
        { "body Tab types", body, Qt::Key_Tab, {}, body },
        { "body Ctrl+Tab", body, Qt::Key_Tab, Qt::ControlModifier, archive },
        { "body Ctrl+Shift+Tab", body, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, tags },
        { "body Ctrl+Shift+Tab as Tab", body, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier, tags },
        { "archive Tab", archive, Qt::Key_Tab, {}, editor.deleteButton() },
        { "archive Shift+Tab", archive, Qt::Key_Backtab, Qt::ShiftModifier, body },
        { "close Tab", close, Qt::Key_Tab, {}, open },
        { "open Tab", open, Qt::Key_Tab, {}, yellow },
        { "yellow Shift+Tab", yellow, Qt::Key_Backtab, Qt::ShiftModifier, open },
        { "yellow Tab", yellow, Qt::Key_Tab, {}, editor.colorDot(NoteColor::green) },
        { "grey Tab", grey, Qt::Key_Tab, {}, pin },
        { "pin Tab", pin, Qt::Key_Tab, {}, title },
        { "pin Shift+Tab", pin, Qt::Key_Backtab, Qt::ShiftModifier, grey },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.start->setFocus(Qt::OtherFocusReason);
        // The start widget must really hold the focus; otherwise the check below would test the
        // wrong move.
        ASSERT_EQ(QApplication::focusWidget(), c.start);
        QTest::keyClick(c.start, c.key, c.modifiers);
        EXPECT_EQ(QApplication::focusWidget(), c.focused) << QApplication::focusWidget()->objectName().toStdString();
        // No Tab press closes the editor.
        EXPECT_TRUE(controller->model().isEditorPresented());
    }
    // The "body Tab types" case inserted a tab character into the body.
    EXPECT_TRUE(editor.bodyEditor()->text().contains(QLatin1Char('\t'))) << "Tab in the body types a tab";

    // Round and round, either way (Ctrl with it to leave the body): never a
    // widget behind the editor.
    for (const bool forward : { true, false }) {
        title->setFocus(Qt::OtherFocusReason);
        QList<QWidget*> visited;
        // 40 presses go around the 15-widget cycle more than twice in each direction.
        for (int press = 0; press < 40; ++press) {
            QWidget* from = QApplication::focusWidget();
            Qt::KeyboardModifiers modifiers = forward ? Qt::NoModifier : Qt::ShiftModifier;
            if (from == body) {
                modifiers |= Qt::ControlModifier;
            }
            QTest::keyClick(from, forward ? Qt::Key_Tab : Qt::Key_Backtab, modifiers);
            QWidget* focus = QApplication::focusWidget();
            // Fails at the first press that moves the focus outside the editor card, naming the
            // press and the widget.
            ASSERT_TRUE(editor.card()->isAncestorOf(focus)) << press << " " << focus->objectName().toStdString();
            if (!visited.contains(focus)) {
                visited << focus;
            }
        }
        // Seven dots, the pin, three fields and four buttons.
        EXPECT_EQ(visited.size(), 15);
    }
    EXPECT_TRUE(controller->model().isEditorPresented());
}

TEST_F(AllNotesWindowControllerTest, SpaceAndReturnPressEachEditorButtonReachedByTab)
{
    struct Case {
        const char* what;
        std::function<QAbstractButton*(LibraryEditorOverlay&)> button;
        std::function<bool(const QUuid&)> done;
    };
    // Each case pairs a way to find a button with a check of the store or model after that button
    // is pressed.
    const Case cases[] = {
        { "pink dot", [](LibraryEditorOverlay& e) { return e.colorDot(NoteColor::pink); },
            [this](const QUuid& id) { return stored(id).color == NoteColor::pink; } },
        { "pin", [](LibraryEditorOverlay& e) { return e.pinButton(); },
            [this](const QUuid& id) { return stored(id).pinned; } },
        { "archive", [](LibraryEditorOverlay& e) { return e.archiveButton(); },
            [this](const QUuid& id) {
                // Archiving keeps the editor open on the now archived note.
                return stored(id).state == NoteState::archived && controller->model().isEditorPresented();
            } },
        { "delete", [](LibraryEditorOverlay& e) { return e.deleteButton(); },
            [this](const QUuid& id) { return !store->note(id) && controller->rootView()->toast() != nullptr; } },
        { "close", [](LibraryEditorOverlay& e) { return e.closeButton(); },
            [this](const QUuid&) { return !controller->model().isEditorPresented(); } },
        { "open as sticky", [](LibraryEditorOverlay& e) { return e.openButton(); },
            [this](const QUuid& id) {
                return opener->calls.contains(QStringLiteral("openNote ") + id.toString(QUuid::WithoutBraces));
            } },
    };
    // Every button must answer Space, Return and keypad Enter alike.
    for (const Qt::Key key : { Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " " + QTest::toString(QKeySequence(key)));
            // A new note for each press, so earlier archives and deletes don't affect later cases.
            const QUuid id = add(QStringLiteral("Press"));
            LibraryEditorOverlay& editor = editNote(id);
            QAbstractButton* button = c.button(editor);
            // The button is reached by Tab, as a keyboard user would reach it, not focused
            // directly.
            ASSERT_TRUE(tabTo(button)) << "Tab reaches the button";
            QTest::keyClick(button, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            EXPECT_TRUE(c.done(id));
            // Closing the editor here lets the next `editNote` start from a closed editor.
            controller->model().closeEditor();
        }
    }
}

TEST_F(AllNotesWindowControllerTest, AFocusedEditorButtonWearsTheRing)
{
    const QUuid id = add(QStringLiteral("Ring"), NoteColor::blue, QStringLiteral("body"));
    LibraryEditorOverlay& editor = editNote(id);
    QWidget* window = controller->window();
    const QColor ink = NoteColors::ink(NoteColor::blue);
    const QColor paper = NoteColors::fill(NoteColor::blue);
    // Sums the per-channel differences, giving a value from 0 to 765.
    auto distance = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    // Where each ring shows: just inside a text button's or the pin's bounds,
    // above a dot clear of the ring that marks the note's colour.
    struct Case {
        const char* what;
        QWidget* button;
        QPoint ring;
        QColor colour;
    };
    QWidget* dot = editor.colorDot(NoteColor::green);
    // Each point is where the ring shows: one pixel inside the left edge at mid height, the pin's
    // top edge, or one pixel above the dot.
    const Case cases[] = {
        { "archive", editor.archiveButton(), QPoint(1, editor.archiveButton()->height() / 2), ink },
        { "open as sticky", editor.openButton(), QPoint(1, editor.openButton()->height() / 2), paper },
        { "pin", editor.pinButton(), QPoint(editor.pinButton()->width() / 2, 1), ink },
        // The dot's ring is centred 1 outside its bounds.
        { "dot", dot, QPoint(dot->width() / 2, -1), ink },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QPoint at = c.button->mapTo(window, c.ring);
        editor.titleField()->setFocus(Qt::OtherFocusReason);
        // With the focus in the title, the sample point shows what lies there without a ring.
        const QColor before = window->grab().toImage().pixelColor(at);
        ASSERT_TRUE(tabTo(c.button));
        const QImage picture = window->grab().toImage();
        const QColor ring = picture.pixelColor(at);
        // Within 60 of the expected colour means the ring is painted at that point.
        EXPECT_LT(distance(ring, c.colour), 60) << ring.name().toStdString();
        // More than 90 away from the unfocused pixel shows that the ring is drawn only when the
        // button has focus.
        EXPECT_GT(distance(ring, before), 90) << "the ring shows only with the focus";
    }
    editor.titleField()->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(tabTo(editor.archiveButton()));
    const QImage shot(saveScreenshot(window, QStringLiteral("library-editor-focused-button")));
    const QPoint at = editor.archiveButton()->mapTo(window, QPoint(1, editor.archiveButton()->height() / 2));
    // The saved image may be scaled by the device pixel ratio, so the logical point is scaled to
    // match before sampling.
    EXPECT_LT(distance(shot.pixelColor(at * shot.devicePixelRatio()), ink), 60);
}

TEST_F(AllNotesWindowControllerTest, CtrlDeleteDeletesTheNoteTheEditorShowsThoughItLeftTheListing)
{
    struct Case {
        const char* what;
        std::function<void(LibraryModel&)> before;
        std::function<void(LibraryModel&, const QUuid&)> away;
    };
    // Each case first narrows the listing so the note is listed, then changes the note so it drops
    // out while its editor stays open.
    const Case cases[] = {
        { "search no longer matches", [](LibraryModel& m) { m.setQuery(QStringLiteral("one")); },
            [this](LibraryModel& m, const QUuid&) {
                // Once the autosave delay has passed, the body no longer contains "one", so the
                // query stops matching.
                m.setDraftBody(QStringLiteral("pear"));
                m.scheduleAutosave();
                clock.advance(LibraryModel::autosaveDelay);
            } },
        { "archived in its own window", [](LibraryModel& m) { m.setFilter(LibraryFilter::active); },
            [this](LibraryModel&, const QUuid& id) { store->archive(id); } },
        { "recoloured under a colour filter", [](LibraryModel& m) { m.toggleColor(NoteColor::yellow); },
            [this](LibraryModel&, const QUuid& id) { store->updateColor(id, NoteColor::blue); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QUuid other = add(QStringLiteral("other one"));
        // An untitled yellow note whose body matches "one", as does the other note's title.
        const QUuid id = add(QString(), NoteColor::yellow, QStringLiteral("apple one"));
        if (!controller) {
            make();
        }
        LibraryModel& library = controller->model();
        c.before(library);
        // The case is valid only if the note is listed before the change.
        ASSERT_GE(library.listed().indexOf(id), 0);
        LibraryEditorOverlay& editor = editNote(id);
        c.away(library, id);
        ASSERT_LT(library.listed().indexOf(id), 0) << "the note has left the listing";
        ASSERT_TRUE(editor.isVisible());
        QWidget* body = editor.bodyEditor()->textView();
        body->setFocus(Qt::OtherFocusReason);
        // Ctrl+Delete in the body deletes the note the editor shows, although the listing no
        // longer has it.
        QTest::keyClick(body, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_FALSE(store->note(id).has_value());
        EXPECT_TRUE(store->note(other).has_value());
        EXPECT_FALSE(library.isEditorPresented());
        ASSERT_NE(controller->rootView()->toast(), nullptr) << "the undo toast";
        ASSERT_TRUE(library.pendingDeleted().has_value());
        EXPECT_EQ(library.pendingDeleted()->id, id);
        // Undo brings the note back, showing the delete went through the undoable path.
        library.undoDelete();
        EXPECT_TRUE(store->note(id).has_value());
        // The next case starts afresh.
        library.setQuery(QString());
        library.setFilter(LibraryFilter::all);
        library.setColorFilter({});
        store->deleteNote(id);
        store->deleteNote(other);
    }
}

TEST_F(AllNotesWindowControllerTest, EachFieldIsNamedByWhatItHolds)
{
    const QUuid id = add(QStringLiteral("Named"));
    LibraryEditorOverlay& editor = editNote(id);
    const std::pair<QWidget*, const char*> fields[] = {
        { search(), "Search" },
        { editor.titleField(), "Title" },
        { editor.tagsField(), "Tags" },
        { editor.bodyEditor()->textView(), "Body" },
    };
    for (const auto& [field, name] : fields) {
        // Each field must have an accessible interface whose name says what it holds.
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(field);
        ASSERT_NE(element, nullptr) << name;
        EXPECT_EQ(element->text(QAccessible::Name), QLatin1String(name));
    }
}

TEST_F(AllNotesWindowControllerTest, KeysOfOtherWindowsAreLeftAlone)
{
    const QUuid id = add(QStringLiteral("Other"));
    AllNotesWindowController& shown = make();
    shown.reveal();
    QLineEdit elsewhere;
    elsewhere.show();
    // Keys sent to another top-level window reach neither the delete nor the open handling.
    QTest::keyClick(&elsewhere, Qt::Key_Delete, Qt::ControlModifier);
    QTest::keyClick(&elsewhere, Qt::Key_Return);
    EXPECT_TRUE(store->note(id).has_value());
    EXPECT_TRUE(opener->calls.isEmpty());
}

TEST_F(AllNotesWindowControllerTest, ClosingWritesTheDraftsAndKeepsTheModel)
{
    const QUuid id = add(QStringLiteral("Title"));
    AllNotesWindowController& shown = make();
    shown.reveal();
    shown.model().setEditorPresented(true);
    // A query and an unsaved, scheduled draft are set up before closing.
    shown.model().setQuery(QStringLiteral("Ti"));
    shown.model().setDraftTitle(QStringLiteral("Unsaved"));
    shown.model().scheduleAutosave();
    shown.window()->close();
    EXPECT_FALSE(shown.window()->isVisible());
    // Closing writes the draft without waiting for the autosave delay.
    EXPECT_EQ(stored(id).title, QStringLiteral("Unsaved"));
    EXPECT_FALSE(shown.model().isEditorPresented());
    shown.reveal();
    // Reopening keeps the model: the query and the selection survive the close.
    EXPECT_EQ(shown.model().query(), QStringLiteral("Ti"));
    EXPECT_EQ(shown.model().selectedID(), id);
}

TEST_F(AllNotesWindowControllerTest, LosingActivationWritesTheDrafts)
{
    const QUuid id = add(QStringLiteral("Title"));
    AllNotesWindowController& shown = make();
    shown.reveal();
    shown.model().setEditorPresented(true);
    shown.model().setDraftTitle(QStringLiteral("Typed"));
    shown.model().scheduleAutosave();
    // A bare ActivationChange event stands for the window losing activation.
    QEvent deactivated(QEvent::ActivationChange);
    QApplication::sendEvent(shown.window(), &deactivated);
    EXPECT_EQ(stored(id).title, QStringLiteral("Typed"));
    // Unlike closing, losing activation writes the draft but leaves the editor open.
    EXPECT_TRUE(shown.model().isEditorPresented());
}

TEST_F(AllNotesWindowControllerTest, Screenshots)
{
    settings->setTextSize(14);
    const QUuid groceries = add(QString(), NoteColor::yellow,
        QStringLiteral("Groceries\n- [x] Milk\n- [ ] Eggs\n- [ ] Bread and butter\n- [x] Coffee beans"),
        { QStringLiteral("home"), QStringLiteral("errands") });
    add(QStringLiteral("Quarterly plan"), NoteColor::green,
        QStringLiteral("Draft the roadmap for the next quarter and share it with the team before Friday."),
        { QStringLiteral("work") });
    const QUuid pinned = add(QStringLiteral("Call Sam"), NoteColor::blue, QStringLiteral("About the trip in May"));
    store->setPinned(pinned, true);
    const QUuid old = add(QStringLiteral("Old ideas"), NoteColor::purple,
        QStringLiteral("A garden journal\nBook club notes"), { QStringLiteral("ideas") });
    store->archive(old);
    add(QStringLiteral("Birthday"), NoteColor::pink, QStringLiteral("Gift for Ana\nCake at 6"));
    add(QStringLiteral("Reading list"), NoteColor::orange, QStringLiteral("- [ ] The long book\n- [x] The short one"),
        { QStringLiteral("books"), QStringLiteral("later") });
    add(QStringLiteral("Wi-Fi"), NoteColor::grey, QStringLiteral("Guest network: garden-5G"));
    clock.advance(3 * 3600);

    AllNotesWindowController& shown = make();
    shown.reveal();
    shown.model().setSelectedID(groceries);
    QWidget* window = shown.window();
    LibraryRootView* root = shown.rootView();
    // Where a widget of the window stands in a picture of the window.
    auto at = [window](const QWidget* widget, QPoint point) { return widget->mapTo(window, point); };
    LibraryStickyCard* hovered = root->grid()->card(pinned);
    ASSERT_NE(hovered, nullptr);
    hovered->setHovered(true);
    // Waits up to 2000 ms for the hover lift to finish before the picture is taken.
    QTRY_COMPARE_WITH_TIMEOUT(hovered->liftProgress(), 1.0, 2000);
    const QImage grid(saveScreenshot(window, QStringLiteral("library-all-notes")));
    // Every listed note is a card of its own paper; the archived note's card is dimmed.
    for (const QUuid& id : { groceries, pinned }) {
        const LibraryStickyCard* card = root->grid()->card(id);
        ASSERT_NE(card, nullptr);
        // Sampled 30 pixels above the card's bottom, inside the paper; the paper's hue must be
        // within 12 of the note's fill and its saturation above 40.
        const QColor paper = grid.pixelColor(at(card, QPoint(card->width() / 2, card->height() - 30)));
        const QColor fill = NoteColors::fill(stored(id).color);
        EXPECT_LT(std::abs(paper.hue() - fill.hue()), 12) << paper.name().toStdString();
        EXPECT_GT(paper.saturation(), 40) << paper.name().toStdString();
    }
    const LibraryStickyCard* archived = root->grid()->card(old);
    ASSERT_NE(archived, nullptr);
    // The archived card's grey level is at least 40 below that of an undimmed purple fill.
    EXPECT_LT(qGray(grid.pixel(at(archived, QPoint(archived->width() / 2, archived->height() - 30)))),
        qGray(NoteColors::fill(NoteColor::purple).rgb()) - 40);

    shown.model().setEditorPresented(true);
    // The entrance is finished at once so the screenshot shows the editor in place.
    if (LibraryTransition* coming = LibraryTransition::of(root->overlay())) {
        coming->finish();
    }
    QCoreApplication::processEvents();
    const QImage editor(saveScreenshot(window, QStringLiteral("library-editor-overlay")));
    // The editor's card shows the selected note's paper over a dimmed grid.
    ASSERT_TRUE(root->overlay()->isVisible());
    const QRect editorCard = root->overlay()->cardRect();
    const QColor editorPaper
        = editor.pixelColor(at(root->overlay(), QPoint(editorCard.center().x(), editorCard.bottom() - 12)));
    EXPECT_LT(std::abs(editorPaper.hue() - NoteColors::fill(NoteColor::yellow).hue()), 12)
        << editorPaper.name().toStdString();
    // Halfway between the overlay's left edge and the card, a point beside the card that must be
    // darker than in the grid picture.
    const QPoint besideEditor = at(root->overlay(), QPoint(editorCard.left() / 2, editorCard.center().y()));
    EXPECT_LT(qGray(editor.pixel(besideEditor)), qGray(grid.pixel(besideEditor)));

    shown.model().setEditorPresented(false);
    shown.model().deleteNote(pinned);
    // The overlay's exit and the toast's entrance both run to their end before the picture.
    for (QWidget* widget : { static_cast<QWidget*>(root->overlay()), static_cast<QWidget*>(root->toast()) }) {
        if (LibraryTransition* running = LibraryTransition::of(widget)) {
            running->finish();
        }
    }
    QCoreApplication::processEvents();
    const QImage toast(saveScreenshot(window, QStringLiteral("library-undo-toast")));
    // The toast with its Undo button stands over the list, and the deleted note's card is gone.
    ASSERT_TRUE(root->toast()->isVisible());
    QAbstractButton* undo = root->toast()->undoButton();
    // Four pixels into the Undo button, where its colour shows.
    const QColor undoColour = toast.pixelColor(at(undo, QPoint(4, undo->height() / 2)));
    EXPECT_GT(undoColour.saturation(), 150) << undoColour.name().toStdString();
    EXPECT_EQ(root->grid()->card(pinned), nullptr);

    QList<QUuid> added;
    // The clock moves between notes so each is newer than the last; prepending puts the newest at
    // index 0, and colours cycle through the seven cases.
    for (int i = 0; i < 12; ++i) {
        clock.advance(1);
        added.prepend(add(QStringLiteral("Note %1").arg(i + 1), NoteColors::allCases.at(static_cast<size_t>(i % 7)),
            QStringLiteral("Line one\nLine two")));
    }
    // Down to the window's minimum size, where the grid is expected to fit three cards per row.
    window->resize(840, 640);
    QCoreApplication::processEvents();
    const QImage full(saveScreenshot(window, QStringLiteral("library-full-grid")));
    EXPECT_EQ(full.width(), 840);
    // The newest notes come first, three cards a row in the narrower window.
    QList<QRect> frames;
    for (int index = 0; index < 4; ++index) {
        const LibraryStickyCard* card = root->grid()->card(added.at(index));
        ASSERT_NE(card, nullptr) << "card " << index;
        frames.append(QRect(at(card, QPoint(0, 0)), card->size()));
    }
    // The first three cards share a row and run left to right without overlap; the fourth starts a
    // new row under the first.
    EXPECT_EQ(frames.at(1).top(), frames.at(0).top());
    EXPECT_EQ(frames.at(2).top(), frames.at(0).top());
    EXPECT_LT(frames.at(0).right(), frames.at(1).left());
    EXPECT_LT(frames.at(1).right(), frames.at(2).left());
    EXPECT_EQ(frames.at(3).left(), frames.at(0).left());
    EXPECT_GT(frames.at(3).top(), frames.at(0).bottom());
    EXPECT_LE(frames.at(2).right(), 840);
}

TEST_F(AllNotesWindowControllerTest, ScreenshotOfAnEmptyArchive)
{
    add(QStringLiteral("Active"));
    AllNotesWindowController& shown = make();
    shown.reveal(LibraryFilter::archived);
    saveScreenshot(shown.window(), QStringLiteral("library-empty-archive"));
    // The archived filter has no notes, so the grid shows the empty message.
    EXPECT_EQ(shown.rootView()->emptyMessage()->text(), QStringLiteral("No archived notes."));
}

} // namespace
} // namespace pindory::test
