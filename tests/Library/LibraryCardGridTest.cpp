/*
 * Drives the library's card grid inside a full LibraryRootView built on the fixture's model, and
 * checks the results through the model, the scroll bar, pixels of a grab and accessibility. The
 * keyboard tests go through model->selectedID() and grid().indexOf(). The accessibility tests
 * switch the platform's accessibility on and install catchAccessibilityEvent, which fills the
 * file-wide told vector. Each of those tests restores the previous handler and switches
 * accessibility off at its end. show() must come after notes are added and before any grid call,
 * because grid() dereferences root.
 */
#include "LibraryCardGrid.h"
#include "LibraryRootView.h"
#include "LibraryStickyCard.h"
#include "LibraryToolbar.h"
#include "LibraryViewFixture.h"
#include "NotePlacement.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <functional>
#include <vector>

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace pindory::test {
namespace {

// What the grid tells assistive technology, caught in place of a screen reader.
struct Told {
    // Kept as the event reported it, so later state changes cannot alter what was told.
    QAccessible::Event type;
    int child;
    QString name;
    QAccessible::Role role;
    QAccessible::State state;
};
// Shared by all tests. A test clears it before the step whose events it inspects.
std::vector<Told> told;

// Records only events sent by a LibraryCardGrid about one of its items. Events for the grid itself
// have a negative child and are dropped. The name, role and state are copied at once, and empty
// values are stored when the event has no interface.
void catchAccessibilityEvent(QAccessibleEvent* event)
{
    if (qobject_cast<LibraryCardGrid*>(event->object()) == nullptr || event->child() < 0) {
        return;
    }
    QAccessibleInterface* item = event->accessibleInterface();
    told.push_back({ event->type(), event->child(), item ? item->text(QAccessible::Name) : QString(),
        item ? item->role() : QAccessible::NoRole, item ? item->state() : QAccessible::State() });
}

class LibraryCardGridTest : public LibraryViewFixture {
protected:
    // The grid takes the focus by tab, so key clicks reach it and it draws its focus ring. The
    // active-window wait fails the test if the window never activates.
    LibraryRootView& show()
    {
        root = std::make_unique<LibraryRootView>(*model, LibraryGridColumns {}, *screens, clock, workspace);
        root->resize(1000, 680);
        root->show();
        root->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(root.get()));
        grid().setFocus(Qt::TabFocusReason);
        return *root;
    }

    LibraryCardGrid& grid() const { return *root->grid(); }

    // A negative result is taken to mean the selected note is not in the current listing.
    qsizetype selectedIndex() const { return grid().indexOf(model->selectedID()); }

    // True only when the whole card rectangle lies inside the viewport, not just part of it.
    bool inView(qsizetype index) const { return grid().viewport()->rect().contains(grid().noteRect(index)); }

    void TearDown() override
    {
        // The view goes first, while the model, screens, clock and workspace it was built from
        // still exist.
        root.reset();
        LibraryViewFixture::TearDown();
    }

    std::unique_ptr<LibraryRootView> root;
};

TEST_F(LibraryCardGridTest, KeysMoveTheSelectionAClickSetsAndKeepItInView)
{
    for (int i = 0; i < 40; ++i) {
        add(QStringLiteral("Note %1").arg(i));
    }
    show();
    const qsizetype columns = grid().columnCount();
    ASSERT_GE(columns, 3);
    // Whole 210 + 14 pixel steps that fit in the viewport height. PageDown is expected to move by
    // this many rows.
    const qsizetype rowsInView = static_cast<qsizetype>(grid().viewport()->height() / (210 + 14));
    const qsizetype last = 39;

    // A click on the third card selects it; the keys start from there.
    LibraryStickyCard* third = grid().card(grid().listed().at(2).id);
    ASSERT_NE(third, nullptr);
    QTest::mouseClick(third, Qt::LeftButton, {}, third->cardRect().center().toPoint());
    // Waiting out the double-click interval keeps the next input from counting as a double click.
    // The editor the click opened is then closed so it cannot take the keys.
    passDoubleClickInterval();
    model->closeEditor();
    ASSERT_EQ(selectedIndex(), 2);

    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        qsizetype index;
    };
    // Each step starts where the last one left off. With 4 columns and 2 rows in view, the
    // PageDown steps reach 8 and then min(39, 16) = 16, and PageUp returns to 8. Moves past an
    // edge stay put.
    const Step steps[] = {
        { Qt::Key_Right, {}, 3 },
        { Qt::Key_Left, {}, 2 },
        { Qt::Key_Down, {}, 2 + columns },
        { Qt::Key_Up, {}, 2 },
        { Qt::Key_Up, {}, 2 }, // the first row stays
        { Qt::Key_End, {}, last },
        { Qt::Key_Down, {}, last },
        { Qt::Key_Home, {}, 0 },
        { Qt::Key_Left, {}, 0 },
        { Qt::Key_End, Qt::ControlModifier, last },
        { Qt::Key_Home, Qt::ControlModifier, 0 },
        { Qt::Key_PageDown, {}, rowsInView * columns },
        { Qt::Key_PageDown, {}, std::min(last, 2 * rowsInView * columns) },
        { Qt::Key_PageUp, {}, std::min(last, 2 * rowsInView * columns) - rowsInView * columns },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(QTest::toString(QKeySequence(step.key | step.modifiers)));
        QTest::keyClick(&grid(), step.key, step.modifiers);
        EXPECT_EQ(selectedIndex(), step.index);
        EXPECT_TRUE(inView(step.index)) << "the selected card is scrolled into view";
        LibraryStickyCard* card = grid().card(model->selectedID());
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(card->isSelected());
    }
    EXPECT_FALSE(model->isEditorPresented());
    // No key in the list opens a note or calls the opener.
    EXPECT_TRUE(opener->calls.isEmpty());

    // Space opens the editor on the selection, as a click does.
    QTest::keyClick(&grid(), Qt::Key_Down);
    const QUuid selected = model->selectedID();
    QTest::keyClick(&grid(), Qt::Key_Space);
    EXPECT_TRUE(model->isEditorPresented());
    EXPECT_EQ(model->selectedID(), selected);
}

TEST_F(LibraryCardGridTest, TheFocusedGridRingsItsSelectedCard)
{
    add(QStringLiteral("Second"));
    add(QStringLiteral("First"));
    show();
    const QRect card = grid().noteRect(0);
    // Just outside the card's edge, half way down its left side.
    const QPoint ring = grid().viewport()->mapTo(root.get(), QPoint(card.left() - 3, card.center().y()));
    auto lightness = [&] {
        const QImage picture = root->grab().toImage();
        // The grab is in device pixels, so the point is scaled by the device pixel ratio.
        return picture.pixelColor(ring * picture.devicePixelRatio()).lightness();
    };
    ASSERT_TRUE(grid().hasFocus());
    EXPECT_GT(lightness(), 150) << "a clear ring around the selected card";
    root->toolbar()->searchField()->setFocus();
    EXPECT_LT(lightness(), 80) << "no ring without the focus";
}

TEST_F(LibraryCardGridTest, TheGridIsAListOfEveryListedNoteWhateverCardsItHasBuilt)
{
    // The notes are put into the store directly. Every third one has no title, so its name comes
    // from the body. Only the last one is pinned.
    for (int i = 0; i < 10000; ++i) {
        Note note;
        note.id = QUuid::createUuid();
        note.title = i % 3 == 0 ? QString() : QStringLiteral("Note %1").arg(i);
        note.body = QStringLiteral("Body line of %1\nsecond").arg(i);
        note.pinned = i == 9999;
        note.createdAt = 1'700'000'000.0 + i;
        note.updatedAt = note.createdAt;
        note.frame = Rect { 100, 100, 280, 360 };
        note.displayID = QStringLiteral("0");
        store->reinsert(note);
    }
    QPlatformAccessibility* platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
    ASSERT_NE(platform, nullptr);
    // Without an active platform accessibility, no update events reach the handler.
    platform->setActive(true);
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(catchAccessibilityEvent);
    show();
    ASSERT_EQ(grid().listed().size(), 10000);
    // The accessible list still counts every listed note, though few cards exist.
    EXPECT_LT(grid().cards().size(), 40) << "the grid builds cards only for the notes in view";

    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&grid());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->childCount(), 10000);
    for (const int index : { 0, 1, 5000, 9999 }) {
        QAccessibleInterface* item = list->child(index);
        ASSERT_NE(item, nullptr);
        const Note& note = grid().listed().at(index);
        EXPECT_EQ(item->role(), QAccessible::Button);
        EXPECT_EQ(item->text(QAccessible::Name), NotePlacement::displayTitle(note.title, note.body));
        EXPECT_EQ(item->text(QAccessible::Description), note.pinned ? QStringLiteral("Pinned") : QString());
        EXPECT_EQ(item->parent(), list);
        EXPECT_EQ(list->indexOfChild(item), index);
        EXPECT_EQ(item->state().selected, index == 0);
        EXPECT_EQ(item->state().focused, index == 0);
        // Items from 5000 on are reported offscreen, although no card exists for most of them.
        EXPECT_EQ(item->state().offscreen, index >= 5000);
    }
    EXPECT_EQ(list->focusChild(), list->child(0));

    // Moving the selection reports the new item as selected and focused.
    told.clear();
    // End selects the last listed note, index 9999. Every event caught for that child must carry
    // its name, role and the selected and focused state.
    QTest::keyClick(&grid(), Qt::Key_End);
    const QString lastTitle = NotePlacement::displayTitle(grid().listed().last().title, grid().listed().last().body);
    bool selection = false;
    bool focus = false;
    for (const Told& event : told) {
        if (event.child != 9999) {
            continue;
        }
        EXPECT_EQ(event.name, lastTitle);
        EXPECT_EQ(event.role, QAccessible::Button);
        EXPECT_TRUE(event.state.selected);
        EXPECT_TRUE(event.state.focused);
        selection = selection || event.type == QAccessible::Selection;
        focus = focus || event.type == QAccessible::Focus;
    }
    EXPECT_TRUE(selection) << "a selection event for the last card";
    EXPECT_TRUE(focus) << "a focus event for the last card";
    EXPECT_FALSE(list->child(0)->state().selected);

    // Pressing an item acts as a click on its card.
    QAccessibleInterface* item = list->child(42);
    ASSERT_NE(item->actionInterface(), nullptr);
    // The press selects the note and opens the editor, as a click does.
    item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(model->selectedID(), grid().listed().at(42).id);
    EXPECT_TRUE(model->isEditorPresented());

    // The handler is restored before leaving, so later tests get no events in told.
    QAccessible::installUpdateHandler(previous);
    platform->setActive(false);
}

TEST_F(LibraryCardGridTest, AfterASearchTheEventsNameTheNewSelectionInTheNewListing)
{
    for (int i = 1; i <= 6; ++i) {
        add(QStringLiteral("Note %1").arg(i));
    }
    QPlatformAccessibility* platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
    ASSERT_NE(platform, nullptr);
    platform->setActive(true);
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(catchAccessibilityEvent);
    show();
    // Newest first: Note 6 to Note 1; Right selects the second card, Note 5.
    QTest::keyClick(&grid(), Qt::Key_Right);
    ASSERT_EQ(selectedIndex(), 1);

    struct Search {
        QString query;
        int index;
        QString name;
    };
    // A search that lists one note, then one that lists them all again with
    // the selection kept (now further down).
    const Search searches[] = {
        { QStringLiteral("Note 2"), 0, QStringLiteral("Note 2") },
        { QString(), 4, QStringLiteral("Note 2") },
    };
    for (const Search& search : searches) {
        SCOPED_TRACE(search.query.toStdString());
        told.clear();
        model->setQuery(search.query);
        ASSERT_EQ(selectedIndex(), search.index);
        bool selection = false;
        bool focus = false;
        for (const Told& event : told) {
            // Only selection and focus events are checked. Each must name the new index and note,
            // not the note selected before.
            if (event.type != QAccessible::Selection && event.type != QAccessible::Focus) {
                continue;
            }
            EXPECT_EQ(event.child, search.index);
            EXPECT_EQ(event.name, search.name);
            EXPECT_TRUE(event.state.selected);
            selection = selection || event.type == QAccessible::Selection;
            focus = focus || event.type == QAccessible::Focus;
        }
        EXPECT_TRUE(selection) << "the new selection is announced";
        EXPECT_TRUE(focus) << "and focused, as the grid has the focus";
    }

    QAccessible::installUpdateHandler(previous);
    platform->setActive(false);
}

TEST_F(LibraryCardGridTest, AFilterColourOrSortChangeStartsAtTheTopWithTheSelectionInView)
{
    for (int i = 0; i < 60; ++i) {
        // Zero-padded titles keep title order the same as number order. Colours alternate, so the
        // colour toggle hides half the notes.
        add(QStringLiteral("Note %1").arg(i, 2, 10, QLatin1Char('0')),
            i % 2 == 0 ? NoteColor::yellow : NoteColor::blue);
    }
    show();
    QScrollBar* bar = grid().verticalScrollBar();
    const qsizetype secondRow = grid().columnCount();
    // Each change with the place of the selected card before it; each such
    // card stands in the first screenful of the new listing.
    struct Change {
        const char* what;
        qsizetype selected;
        std::function<void()> apply;
    };
    // Before each change, the first card of the second row is selected and the bar is moved to its
    // maximum. The last change toggles blue back on and selects the first card.
    const Change changes[] = {
        { "filter", secondRow, [&] { model->setFilter(LibraryFilter::active); } },
        { "colour", secondRow, [&] { model->toggleColor(NoteColor::blue); } },
        { "sort", secondRow, [&] { model->setSortOrder(LibrarySortOrder::created); } },
        { "colour again", 0, [&] { model->toggleColor(NoteColor::blue); } },
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        model->setSelectedID(grid().listed().at(change.selected).id);
        bar->setValue(bar->maximum());
        ASSERT_GT(bar->value(), 0);
        change.apply();
        EXPECT_EQ(bar->value(), 0) << "the new listing shows from its first row";
        // A filter may hide the selected note, and then there is no card to keep in view.
        if (selectedIndex() >= 0) {
            EXPECT_TRUE(inView(selectedIndex()));
        }
    }

    // A selection further down the new listing is brought into view.
    model->setSortOrder(LibrarySortOrder::updated);
    const QUuid oldest = grid().listed().last().id;
    model->setSelectedID(oldest);
    bar->setValue(0);
    // Sorting by title and back to updated lists the oldest note last again, with the bar at 0. It
    // must still be selected and scrolled into view.
    model->setSortOrder(LibrarySortOrder::title);
    model->setSortOrder(LibrarySortOrder::updated);
    EXPECT_EQ(model->selectedID(), oldest);
    EXPECT_TRUE(inView(selectedIndex()));
}

TEST_F(LibraryCardGridTest, TheHoverFollowsTheRestingPointerAsTheWheelScrolls)
{
    for (int i = 0; i < 30; ++i) {
        add(QStringLiteral("Note %1").arg(i));
    }
    show();
    LibraryStickyCard* before = grid().card(grid().listed().at(0).id);
    ASSERT_NE(before, nullptr);
    const QPoint pointer = before->cardRect().center().toPoint();
    QTest::mouseMove(before, pointer);
    ASSERT_TRUE(before->isHovered());
    const QUuid liftedNote = before->note().id;

    // Turning the wheel with the pointer at rest: four notches, more than a row.
    const QPoint inViewport = before->mapToParent(pointer);
    // Each notch is sent to the viewport at the pointer's place with an angle delta of -120. Four
    // of them must scroll further than 210 + 14 pixels.
    for (int notch = 0; notch < 4; ++notch) {
        // The card under the pointer passes the wheel on to the viewport.
        QWheelEvent wheel(inViewport, grid().viewport()->mapToGlobal(inViewport), QPoint(), QPoint(0, -120),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid().viewport(), &wheel);
    }
    ASSERT_GT(grid().verticalScrollBar()->value(), 210 + 14);
    int hovered = 0;
    for (LibraryStickyCard* card : grid().cards()) {
        // The pointer must fall inside the card widget and also inside the card rectangle drawn
        // within it.
        const bool underPointer
            = card->geometry().contains(inViewport) && card->cardRect().contains(card->mapFromParent(inViewport));
        EXPECT_EQ(card->isHovered(), underPointer) << card->displayTitle().toStdString();
        hovered += card->isHovered() ? 1 : 0;
        if (card->note().id == liftedNote) {
            EXPECT_FALSE(card->isHovered()) << "the card scrolled away is no longer lifted";
        }
    }
    // After the scroll, exactly one card, the one now under the resting pointer, counts as
    // hovered.
    EXPECT_EQ(hovered, 1) << "the card now under the pointer is lifted";
}

} // namespace
} // namespace pindory::test
