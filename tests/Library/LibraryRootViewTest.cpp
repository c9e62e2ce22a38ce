/*
 * Widget tests for the library's root view, built on a shared fixture that supplies the model,
 * note store, screens, a clock the test can advance, workspace settings and an opener that records
 * its calls. Each test adds notes first, then builds the view at 1000 × 680 and drives it through
 * toolbar controls, keys or direct model calls, checking the grid's cards, the empty message, the
 * editor overlay, the undo toast and their transitions. Several tests grab the rendered view and
 * read pixel lightness to judge colours and focus rings, and some save screenshots.
 */
#include "LibraryRootView.h"
#include "LibraryCardGrid.h"
#include "LibraryColorDot.h"
#include "LibraryEditorOverlay.h"
#include "LibraryStickyCard.h"
#include "LibraryStyle.h"
#include "LibraryToolbar.h"
#include "LibraryTransition.h"
#include "LibraryUndoToast.h"
#include "LibraryViewFixture.h"
#include "Screenshots.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>

namespace pindory::test {
namespace {

class LibraryRootViewTest : public LibraryViewFixture {
protected:
    // Builds a fresh view over the fixture's model, screens, clock and workspace; notes must be
    // added before this, since showing picks the first listed note as the selection.
    LibraryRootView& show()
    {
        root = std::make_unique<LibraryRootView>(*model, LibraryGridColumns {}, *screens, clock, workspace);
        root->resize(1000, 680);
        root->show();
        return *root;
    }

    // Display titles of the grid's cards in the order the grid holds them.
    QStringList cardTitles() const
    {
        QStringList titles;
        for (const LibraryStickyCard* card : root->grid()->cards()) {
            titles << card->displayTitle();
        }
        return titles;
    }

    // The view is destroyed first, so it goes before anything the fixture's own teardown releases.
    void TearDown() override
    {
        root.reset();
        LibraryViewFixture::TearDown();
    }

    std::unique_ptr<LibraryRootView> root;
};

TEST_F(LibraryRootViewTest, EmptyLibraryShowsTheMessageAndNoGrid)
{
    LibraryRootView& view = show();
    EXPECT_TRUE(view.emptyMessage()->isVisible());
    EXPECT_FALSE(view.grid()->isVisible());
    EXPECT_EQ(view.emptyMessage()->text(), QStringLiteral("No notes yet."));
    EXPECT_TRUE(model->selectedID().isNull());
}

TEST_F(LibraryRootViewTest, ShowingSelectsTheFirstListedNote)
{
    // Under the default newest-first sort the note added last is listed first, so that note
    // becomes selected.
    add(QStringLiteral("Older"));
    const QUuid newer = add(QStringLiteral("Newer"));
    show();
    EXPECT_EQ(model->selectedID(), newer);
}

TEST_F(LibraryRootViewTest, ToolbarSearchFilterAndColoursChangeTheGrid)
{
    add(QStringLiteral("Alpha"), NoteColor::yellow, QStringLiteral("apples"));
    add(QStringLiteral("Beta"), NoteColor::blue, QString(), { QStringLiteral("work") });
    const QUuid gamma = add(QStringLiteral("Gamma"), NoteColor::green);
    store->archive(gamma);
    LibraryRootView& view = show();
    // The default filter lists archived notes too, so Gamma, the newest, leads.
    EXPECT_EQ(cardTitles(), (QStringList { QStringLiteral("Gamma"), QStringLiteral("Beta"), QStringLiteral("Alpha") }));

    // "WORK" matches only Beta's tag, with case ignored, and the typed text goes straight into the
    // model's query.
    QTest::keyClicks(view.toolbar()->searchField(), QStringLiteral("WORK"));
    EXPECT_EQ(model->query(), QStringLiteral("WORK"));
    EXPECT_EQ(cardTitles(), QStringList { QStringLiteral("Beta") });
    view.toolbar()->searchField()->clear();
    QTest::keyClicks(view.toolbar()->searchField(), QStringLiteral("zzz"));
    // With no hit the grid hides and the message turns into a hint about clearing colours or the
    // search.
    EXPECT_FALSE(view.grid()->isVisible());
    EXPECT_EQ(view.emptyMessage()->text(), QStringLiteral("No notes match. Clear a colour or the search."));
    view.toolbar()->searchField()->selectAll();
    QTest::keyClick(view.toolbar()->searchField(), Qt::Key_Backspace);

    // Switching to archived leaves only Gamma, and the selection moves to it as the first listed
    // note.
    view.toolbar()->filterButton(LibraryFilter::archived)->click();
    EXPECT_EQ(cardTitles(), QStringList { QStringLiteral("Gamma") });
    EXPECT_EQ(model->selectedID(), gamma);
    view.toolbar()->filterButton(LibraryFilter::all)->click();

    // Yellow and blue together keep Alpha and Beta; clicking blue again takes it out of the set,
    // leaving yellow only.
    view.toolbar()->colorDot(NoteColor::yellow)->click();
    view.toolbar()->colorDot(NoteColor::blue)->click();
    EXPECT_EQ(cardTitles(), (QStringList { QStringLiteral("Beta"), QStringLiteral("Alpha") }));
    view.toolbar()->colorDot(NoteColor::blue)->click();
    EXPECT_EQ(cardTitles(), QStringList { QStringLiteral("Alpha") });
}

TEST_F(LibraryRootViewTest, ColourDotsReportWhetherTheyAreSelected)
{
    add(QStringLiteral("a"));
    LibraryRootView& view = show();
    QAbstractButton* yellow = view.toolbar()->colorDot(NoteColor::yellow);
    // The accessible interfaces are fetched once and their state is read again after each change,
    // so the dots must report their checked state live.
    QAccessibleInterface* yellowElement = QAccessible::queryAccessibleInterface(yellow);
    QAccessibleInterface* blueElement
        = QAccessible::queryAccessibleInterface(view.toolbar()->colorDot(NoteColor::blue));
    ASSERT_NE(yellowElement, nullptr);
    ASSERT_NE(blueElement, nullptr);
    EXPECT_EQ(yellowElement->text(QAccessible::Name), QStringLiteral("Filter yellow"));
    EXPECT_FALSE(yellowElement->state().checked);

    yellow->click();
    EXPECT_TRUE(model->colorFilter().contains(NoteColor::yellow));
    EXPECT_TRUE(yellowElement->state().checked) << "a chosen colour reads as selected";
    EXPECT_FALSE(blueElement->state().checked);

    // A change made elsewhere shows too.
    model->toggleColor(NoteColor::blue);
    model->toggleColor(NoteColor::yellow);
    EXPECT_FALSE(yellowElement->state().checked);
    EXPECT_TRUE(blueElement->state().checked);
}

TEST_F(LibraryRootViewTest, SortMenuAndNewNote)
{
    add(QStringLiteral("b"));
    add(QStringLiteral("a"));
    LibraryRootView& view = show();
    QMenu* menu = view.toolbar()->sortMenu();
    QStringList labels;
    for (QAction* action : menu->actions()) {
        if (action->isCheckable()) {
            labels << action->text();
        }
    }
    EXPECT_EQ(labels,
        (QStringList {
            QStringLiteral("Updated"), QStringLiteral("Created"), QStringLiteral("Title"), QStringLiteral("Colour") }));
    EXPECT_EQ(view.toolbar()->sortButton()->text(), QStringLiteral("Updated"));
    // Index 3 is Title although Title is the third checkable label, so one non-checkable action
    // sits before the four sort actions.
    menu->actions().at(3)->trigger();
    EXPECT_EQ(model->sortOrder(), LibrarySortOrder::title);
    EXPECT_EQ(view.toolbar()->sortButton()->text(), QStringLiteral("Title"));

    view.toolbar()->newNoteButton()->click();
    // The first click records one create call; once the screen list is empty, a click records
    // nothing more.
    EXPECT_EQ(opener->calls, QStringList { QStringLiteral("createAndOpenNote A") });
    screens->setScreens({});
    view.toolbar()->newNoteButton()->click();
    EXPECT_EQ(opener->calls.size(), 1);
}

TEST_F(LibraryRootViewTest, TheOpenSortMenuIsDarkLikeTheLibraryWithItsHeaderClearOfTheEdge)
{
    add(QStringLiteral("Groceries"), NoteColor::yellow, QStringLiteral("- [x] bread\n- [ ] coffee"));
    add(QStringLiteral("Ideas"), NoteColor::blue, QStringLiteral("A library that reads well at night."));
    LibraryRootView& view = show();
    QTest::mouseClick(view.toolbar()->sortButton(), Qt::LeftButton);
    QMenu* menu = view.toolbar()->sortMenu();
    ASSERT_TRUE(menu->isVisible());
    const QImage picture = menu->grab().toImage();
    // Logical points are scaled by the device pixel ratio to reach image pixels.
    const qreal dpr = picture.devicePixelRatio();

    // The ground is dark like the library around it.
    const QColor ground = picture.pixelColor(QPoint(int((menu->width() - 5) * dpr), int(menu->height() / 2 * dpr)));
    EXPECT_LT(ground.lightness(), 60) << "menu ground " << ground.name().toStdString();
    // Light text on it, and none of it (the header first) touches the edge.
    int left = picture.width();
    int top = picture.height();
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixelColor(x, y).lightness() > 130) {
                left = std::min(left, x);
                top = std::min(top, y);
            }
        }
    }
    ASSERT_LT(top, picture.height()) << "no text shows";
    EXPECT_GE(left / dpr, 10) << "text touches the left edge";
    EXPECT_GE(top / dpr, 6) << "the header touches the top edge";

    // A picture of the library with the menu open over it.
    QPixmap whole = view.grab();
    {
        QPainter painter(&whole);
        // The menu is a separate window, so view.grab() lacks it; its grab is painted at the
        // menu's global position less the view's global origin.
        painter.drawPixmap(menu->pos() - view.mapToGlobal(QPoint(0, 0)), menu->grab());
    }
    QLabel shot;
    shot.setPixmap(whole);
    shot.resize(view.size());
    test::saveScreenshot(&shot, QStringLiteral("library-sort-menu-open"));
    menu->close();
}

TEST_F(LibraryRootViewTest, OverlayFollowsTheModelAndAMissingNote)
{
    const QUuid id = add(QStringLiteral("Edit"));
    LibraryRootView& view = show();
    EXPECT_FALSE(view.overlay()->isVisible());
    model->setEditorPresented(true);
    EXPECT_TRUE(view.overlay()->isVisible());
    // Deleting the note in the store hides the overlay even though the model still asks for the
    // editor.
    store->deleteNote(id);
    EXPECT_FALSE(view.overlay()->isVisible());
}

TEST_F(LibraryRootViewTest, DeleteShowsTheToastAndUndoBringsTheNoteBack)
{
    add(QStringLiteral("Keep"));
    const QUuid gone = add(QStringLiteral("Gone"));
    const QUuid other = add(QStringLiteral("Other"));
    LibraryRootView& view = show();
    EXPECT_EQ(view.toast(), nullptr);
    model->deleteNote(gone);
    ASSERT_NE(view.toast(), nullptr);
    EXPECT_TRUE(view.toast()->isVisible());
    // With motion on, a fresh toast starts with its bar full.
    EXPECT_EQ(view.toast()->drain(), 1.0);
    LibraryUndoToast* first = view.toast();

    // A second delete makes a new toast.
    model->deleteNote(other);
    // Undo restores only the latest deletion: the other note comes back and is selected, while the
    // first deleted note stays gone and the toast is removed.
    EXPECT_NE(view.toast(), first);
    view.toast()->undoButton()->click();
    ASSERT_TRUE(store->note(other).has_value());
    EXPECT_EQ(model->selectedID(), other);
    EXPECT_EQ(view.toast(), nullptr);
    EXPECT_FALSE(store->note(gone).has_value());

    // Ctrl+Z while the toast shows.
    model->deleteNote(other);
    // Ctrl+Z on the grid undoes while the toast is up.
    QTest::keyClick(view.grid(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(store->note(other).has_value());

    // The toast goes when the undo period ends.
    model->deleteNote(other);
    // Advancing the fixture clock by 10 goes past the undo period, so the toast is removed.
    clock.advance(10);
    EXPECT_EQ(view.toast(), nullptr);
}

TEST_F(LibraryRootViewTest, TheEditorAndTheToastGrowInAndShrinkOutAsTheyFade)
{
    // Compares opacity and scale within 1e-9, since they come from floating-point arithmetic.
    auto looksLike = [](const LibraryTransition::Look& look, double opacity, double scale) {
        return std::abs(look.opacity - opacity) < 1e-9 && std::abs(look.scale - scale) < 1e-9;
    };
    const QUuid keep = add(QStringLiteral("Keep"));
    const QUuid gone = add(QStringLiteral("Gone"));
    LibraryRootView& view = show();
    for (const bool reduceMotion : { false, true }) {
        SCOPED_TRACE(reduceMotion ? "reduce motion" : "full motion");
        workspace.setReduceMotion(reduceMotion);
        // With motion, a hidden look has scale 0.96; with reduced motion the scale stays 1 and
        // only opacity changes.
        const double hidden = reduceMotion ? 1.0 : 0.96;

        // The editor comes up from 96 % of its size, fading in.
        model->setSelectedID(keep);
        model->setEditorPresented(true);
        LibraryTransition* in = LibraryTransition::of(view.overlay());
        ASSERT_NE(in, nullptr);
        EXPECT_TRUE(in->isInsertion());
        EXPECT_TRUE(looksLike(in->look(), 0, hidden));
        const QRect card = view.overlay()->card()->geometry();
        in->setPresence(0.5);
        // Scale moves linearly with presence: 0.96 + 0.04 × 0.5 = 0.98, while opacity equals
        // presence.
        EXPECT_TRUE(looksLike(in->look(), 0.5, reduceMotion ? 1.0 : 0.98));
        // Half way, the card's left edge has drawn in towards the centre
        // (about 5 points), unless motion is reduced.
        const QImage half = view.grab().toImage();
        // 2 points inside the card's resting left edge: with motion the shrunken card has pulled
        // clear of it, leaving the dark backdrop (lightness 60 or less); with reduced motion the
        // card still covers it.
        const QPoint inside = view.overlay()->mapTo(&view, QPoint(card.left() + 2, card.center().y()));
        const QColor edge = half.pixelColor(inside * half.devicePixelRatio());
        EXPECT_EQ(edge.lightness() > 60, reduceMotion) << "lightness " << edge.lightness();
        in->finish();
        EXPECT_EQ(LibraryTransition::of(view.overlay()), nullptr);
        // Finishing removes the transition and the overlay's graphics effect.
        EXPECT_EQ(view.overlay()->graphicsEffect(), nullptr) << "at rest the editor draws itself";

        // It goes back down to 96 % as it fades out, drawn where it stood.
        model->closeEditor();
        // The overlay hides at once, while the outgoing transition keeps a view at the overlay's
        // geometry and starts fully shown.
        EXPECT_FALSE(view.overlay()->isVisible());
        LibraryTransition* out = LibraryTransition::of(view.overlay());
        ASSERT_NE(out, nullptr);
        EXPECT_FALSE(out->isInsertion());
        EXPECT_EQ(out->view()->geometry(), view.overlay()->geometry());
        EXPECT_TRUE(looksLike(out->look(), 1, 1));
        out->setPresence(0);
        // Presence 0 ends the outgoing transition, which removes itself.
        EXPECT_EQ(LibraryTransition::of(view.overlay()), nullptr);

        // The toast does the same.
        model->deleteNote(gone);
        ASSERT_NE(view.toast(), nullptr);
        LibraryTransition* toastIn = LibraryTransition::of(view.toast());
        ASSERT_NE(toastIn, nullptr);
        EXPECT_TRUE(looksLike(toastIn->look(), 0, hidden));
        toastIn->finish();
        LibraryUndoToast* toast = view.toast();
        model->undoDelete();
        EXPECT_EQ(view.toast(), nullptr);
        LibraryTransition* toastOut = LibraryTransition::of(toast);
        ASSERT_NE(toastOut, nullptr);
        EXPECT_FALSE(toastOut->isInsertion());
        toastOut->setPresence(0.25);
        // 0.96 + 0.04 × 0.25 = 0.97 with motion; with reduced motion the scale stays 1.
        EXPECT_TRUE(looksLike(toastOut->look(), 0.25, reduceMotion ? 1.0 : 0.97));
        toastOut->finish();
        // Runs pending deleteLater deletions so the old toast and its transition are gone before
        // the next pass of the loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(LibraryRootViewTest, TabWalksTheToolbarAndTheGridEachWithAClearRing)
{
    add(QStringLiteral("Second"));
    add(QStringLiteral("First"));
    LibraryRootView& view = show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    LibraryToolbar* bar = view.toolbar();
    QList<QWidget*> expected { bar->searchField() };
    for (const LibraryFilter filter : LibraryFilters::allCases) {
        expected << bar->filterButton(filter);
    }
    for (const NoteColor color : NoteColors::allCases) {
        expected << bar->colorDot(color);
    }
    // After the new-note button Tab reaches the grid, and the next Tab wraps round to the search
    // field.
    expected << bar->sortButton() << bar->newNoteButton() << view.grid() << bar->searchField();

    // Where each control's ring shows: just outside its shape (a colour dot's
    // ring lies beyond the ring that marks a chosen colour), or just inside
    // its bounds.
    auto ringPoint = [&](QWidget* control) {
        const QRect box = control->geometry();
        QPoint point;
        // The search field's ring is judged on its parent frame, 1 point in from the frame's left,
        // at mid height.
        if (control == bar->searchField()) {
            const QRect frame = control->parentWidget()->geometry();
            return bar->mapTo(&view, QPoint(frame.left() + 4 - 3, frame.center().y()));
        }
        // A colour dot's ring is sampled 1 point above the dot's box, beyond the ring that marks a
        // chosen colour.
        if (qobject_cast<LibraryColorDot*>(control)) {
            return bar->mapTo(&view, QPoint(box.center().x(), box.top() + 3 - 4));
        }
        // The grid's ring is sampled 3 points left of the first card, mapped from the viewport.
        if (control == view.grid()) {
            const QRect card = view.grid()->noteRect(0);
            return view.grid()->viewport()->mapTo(&view, QPoint(card.left() - 3, card.center().y()));
        }
        return control->mapTo(&view, QPoint(1, control->height() / 2));
    };
    auto lightness = [&](const QPoint& point) {
        const QImage picture = view.grab().toImage();
        return picture.pixelColor(point * picture.devicePixelRatio()).lightness();
    };

    bar->searchField()->setFocus(Qt::TabFocusReason);
    for (qsizetype i = 1; i < expected.size(); ++i) {
        QWidget* control = expected.at(i);
        SCOPED_TRACE(control->objectName().toStdString());
        const QPoint ring = ringPoint(control);
        const int before = lightness(ring);
        // Each Tab must move the focus to the next control in the expected list.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), control);
        // The search field is skipped because the wrap-around returns to it; its ring is not
        // measured.
        if (control != bar->searchField()) {
            EXPECT_GT(lightness(ring), 180) << "a clear ring";
            // Lightness must rise by more than 60 against the same point just before the focus
            // came, so a ring drawn all the time fails.
            EXPECT_GT(lightness(ring) - before, 60) << "the ring shows only with the focus";
        }
    }
    // Backtab from the search field goes back to the grid.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), view.grid());
    test::saveScreenshot(&view, QStringLiteral("library-focus-grid"));

    // Space presses a focused button as a click does.
    bar->colorDot(NoteColor::yellow)->setFocus(Qt::TabFocusReason);
    // Space toggles a focused colour dot and picks a focused filter, and Return on the new-note
    // button opens one note, as clicks do.
    QTest::keyClick(bar->colorDot(NoteColor::yellow), Qt::Key_Space);
    EXPECT_TRUE(model->colorFilter().contains(NoteColor::yellow));
    bar->filterButton(LibraryFilter::archived)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(bar->filterButton(LibraryFilter::archived), Qt::Key_Space);
    EXPECT_EQ(model->filter(), LibraryFilter::archived);
    bar->newNoteButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(bar->newNoteButton(), Qt::Key_Return);
    EXPECT_EQ(opener->calls, QStringList { QStringLiteral("createAndOpenNote A") });
}

TEST_F(LibraryRootViewTest, TheToolbarStaysPutWhateverTheSortLabel)
{
    add(QStringLiteral("a"));
    LibraryRootView& view = show();
    QAbstractButton* sort = view.toolbar()->sortButton();
    const QRect sortPlace = sort->geometry();
    const QRect plusPlace = view.toolbar()->newNoteButton()->geometry();
    const QRect dotsEnd = view.toolbar()->colorDot(NoteColor::grey)->geometry();
    // For every sort label the sort button, the new-note button and the last colour dot must keep
    // their places.
    for (const LibrarySortOrder order : LibrarySortOrders::allCases) {
        SCOPED_TRACE(LibrarySortOrders::label(order).toStdString());
        model->setSortOrder(order);
        // Runs pending layout requests so any relayout caused by the new label has happened before
        // geometries are compared.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_EQ(sort->geometry(), sortPlace);
        EXPECT_EQ(view.toolbar()->newNoteButton()->geometry(), plusPlace);
        EXPECT_EQ(view.toolbar()->colorDot(NoteColor::grey)->geometry(), dotsEnd);
        const QFontMetricsF metrics(LibraryStyle::font(12, QFont::DemiBold));
        // The sort button must fit the label in the 12-point DemiBold font plus 20 points.
        EXPECT_GE(sort->width(), metrics.horizontalAdvance(LibrarySortOrders::label(order)) + 20);
    }
}

TEST_F(LibraryRootViewTest, ClosingTheEditorGivesTheFocusBackToTheGrid)
{
    // "First" is added last, so it is listed first and is the note Space opens.
    add(QStringLiteral("Second"));
    const QUuid first = add(QStringLiteral("First"));
    LibraryRootView& view = show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    struct Way {
        const char* what;
        std::function<void()> close;
    };
    const Way ways[] = {
        { "close button", [&] { view.overlay()->closeButton()->click(); } },
        { "backdrop", [&] { view.overlay()->backdrop()->click(); } },
        { "model", [&] { model->closeEditor(); } },
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        view.grid()->setFocus(Qt::TabFocusReason);
        // Space on the focused grid opens the selected note in the editor.
        QTest::keyClick(view.grid(), Qt::Key_Space);
        ASSERT_TRUE(view.overlay()->isVisible());
        // Focus is moved into the editor first, so the check shows that closing hands it back to
        // the grid rather than leaving it where it was.
        view.overlay()->titleField()->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(view.overlay()->titleField()->hasFocus());
        way.close();
        EXPECT_FALSE(view.overlay()->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), view.grid());
        // Closing, in any of the three ways, keeps the selection on the note that was open.
        EXPECT_EQ(model->selectedID(), first);
    }
}

TEST_F(LibraryRootViewTest, ReducedMotionEmptiesTheToastBarAtOnce)
{
    workspace.setReduceMotion(true);
    const QUuid id = add(QStringLiteral("Gone"));
    LibraryRootView& view = show();
    model->deleteNote(id);
    ASSERT_NE(view.toast(), nullptr);
    // With reduced motion the bar starts empty, against 1.0 with motion on.
    EXPECT_EQ(view.toast()->drain(), 0.0);
}

} // namespace
} // namespace pindory::test
