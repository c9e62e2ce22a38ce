/*
 * Tests the library's sticky cards and the grid that holds them by driving the widgets with
 * simulated mouse and key input. The checks read back the fixture's model, store and opener fakes,
 * or the card's rendered pixels. Each test adds notes through the fixture and gets a card through
 * cardOf, which builds the grid on first use. It then clicks, hovers, opens menus or scrolls.
 * Single clicks act only after the fake clock passes the double-click interval, so selection is
 * checked after passDoubleClickInterval. The grid is destroyed before the fixture's own TearDown
 * runs.
 */
#include "LibraryStickyCard.h"
#include "LibraryCardGrid.h"
#include "LibraryStyle.h"
#include "LibraryViewFixture.h"
#include "Screenshots.h"

#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include <cmath>

namespace pindory::test {
namespace {

class LibraryStickyCardTest : public LibraryViewFixture {
protected:
    // Builds and shows the 900x700 grid on the first call so its cards are laid out, then returns
    // the card the grid holds for id. Later calls reuse the same grid, so notes added after the
    // first call reach it only through the grid following the model.
    LibraryStickyCard& cardOf(const QUuid& id)
    {
        if (!grid) {
            grid = std::make_unique<LibraryCardGrid>(*model, LibraryGridColumns {}, clock);
            grid->resize(900, 700);
            grid->show();
        }
        LibraryStickyCard* card = grid->card(id);
        EXPECT_NE(card, nullptr);
        return *card;
    }

    // The centre of the card's drawn rectangle in the card's own coordinates, a point well inside
    // the rounded shape and safe to click.
    static QPoint centreOf(const LibraryStickyCard& card) { return card.cardRect().center().toPoint(); }

    // Flattens a menu to its action texts, with each separator as "-", so that a whole menu
    // compares as one list.
    static QStringList labels(const QMenu& menu)
    {
        QStringList result;
        for (const QAction* action : menu.actions()) {
            result << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        return result;
    }

    // Drops the grid first, while the model and store it was built over still exist.
    void TearDown() override
    {
        grid.reset();
        LibraryViewFixture::TearDown();
    }

    // Null until cardOf first runs; a test may reset it to get a fresh grid for the next case.
    std::unique_ptr<LibraryCardGrid> grid;
};

// A click is held pending. Right after it nothing is selected, and only once the interval has
// passed do the selection, the editor and the card's selected state appear. The note window is
// never opened.
TEST_F(LibraryStickyCardTest, ClickSelectsAndOpensTheEditorAfterTheDoubleClickInterval)
{
    add(QStringLiteral("First"));
    const QUuid second = add(QStringLiteral("Second"));
    LibraryStickyCard& card = cardOf(second);
    QTest::mouseClick(&card, Qt::LeftButton, {}, centreOf(card));
    EXPECT_TRUE(model->selectedID().isNull());
    passDoubleClickInterval();
    EXPECT_EQ(model->selectedID(), second);
    EXPECT_TRUE(model->isEditorPresented());
    EXPECT_TRUE(card.isSelected());
    EXPECT_TRUE(opener->calls.isEmpty());
}

// The card must pick up an application font change on its own. Each time, what it shows is
// compared with an explicit redraw.
TEST_F(LibraryStickyCardTest, AnApplicationFontChangeRepaintsTheCard)
{
    const QUuid id = add(QStringLiteral("Font change"), NoteColor::yellow, QStringLiteral("Line one\nLine two"));
    // The grid inside a window, as in the library: the window hears of the change.
    QWidget window;
    auto* inside = new LibraryCardGrid(*model, LibraryGridColumns {}, clock, &window);
    inside->resize(900, 700);
    window.resize(900, 700);
    window.show();
    ASSERT_NE(inside->card(id), nullptr);
    LibraryStickyCard& card = *inside->card(id);
    // What the card shows, and what it shows drawn afresh.
    auto shown = [&card] { return card.grab().toImage(); };
    auto fresh = [&card] {
        card.redraw();
        return card.grab().toImage();
    };
    const QImage before = shown();
    const QFont original = QApplication::font();
    QFont slanted = original;
    slanted.setItalic(true);
    // Twice over, the second change back: the change reaches the widgets as posted events.
    for (const QFont& font : { slanted, original }) {
        SCOPED_TRACE(font.italic() ? "slanted" : "upright");
        QApplication::setFont(font);
        QCoreApplication::sendPostedEvents();
        const QImage now = shown();
        // Equal images mean the card had already been repainted in the new font without being
        // asked.
        EXPECT_EQ(now, fresh()) << "the card is drawn again in the new font";
        if (font.italic()) {
            // Only the italic pass can differ from the first image; the second pass restores the
            // original font.
            EXPECT_NE(now, before);
        }
    }
}

// A double click cancels the pending single click, so it only asks the opener to show the note and
// leaves selection and editor untouched.
TEST_F(LibraryStickyCardTest, DoubleClickOnlyOpensTheNoteWindow)
{
    const QUuid id = add(QStringLiteral("Only"));
    LibraryStickyCard& card = cardOf(id);
    QTest::mouseClick(&card, Qt::LeftButton, {}, centreOf(card));
    QTest::mouseDClick(&card, Qt::LeftButton, {}, centreOf(card));
    passDoubleClickInterval();
    // The opener fake logs calls as "openNote " followed by the id without braces.
    EXPECT_EQ(opener->calls, QStringList { QStringLiteral("openNote ") + id.toString(QUuid::WithoutBraces) });
    EXPECT_FALSE(model->isEditorPresented());
    EXPECT_TRUE(model->selectedID().isNull());
}

TEST_F(LibraryStickyCardTest, ClickOutsideTheRoundedCornerDoesNothing)
{
    const QUuid id = add(QStringLiteral("Corner"));
    LibraryStickyCard& card = cardOf(id);
    // One pixel in from the top-left of cardRect lies inside the rectangle but outside the rounded
    // corner, so the click must be ignored.
    QTest::mouseClick(&card, Qt::LeftButton, {}, card.cardRect().topLeft().toPoint() + QPoint(1, 1));
    passDoubleClickInterval();
    EXPECT_TRUE(model->selectedID().isNull());
}

TEST_F(LibraryStickyCardTest, WhatTheCardShows)
{
    // An empty title makes the first body line the title. The two checklist lines become the
    // preview, and the expected id 2 matches the zero-based body line of "- [x] milk".
    const QUuid id = add(
        QString(), NoteColor::green, QStringLiteral("Groceries\n\n- [x] milk\n- [ ] eggs"), { QStringLiteral("home") });
    // 300 seconds after creation, which the card formats as "5 min. ago".
    clock.advance(5 * 60);
    LibraryStickyCard& card = cardOf(id);
    EXPECT_EQ(card.displayTitle(), QStringLiteral("Groceries"));
    ASSERT_EQ(card.previewLines().size(), 2);
    EXPECT_EQ(card.previewLines().first().id, 2);
    EXPECT_EQ(card.dateText(), QStringLiteral("5 min. ago"));
    EXPECT_EQ(card.cardRect().height(), LibraryStickyCard::cardHeight);
}

TEST_F(LibraryStickyCardTest, ContextMenuOfActiveAndArchivedNotes)
{
    const QUuid id = add(QStringLiteral("Menu"));
    // Built with no parent and owned here, so the menu is freed when the test ends.
    std::unique_ptr<QMenu> menu(cardOf(id).makeContextMenu(nullptr));
    EXPECT_EQ(labels(*menu),
        (QStringList { QStringLiteral("Open as Sticky"), QStringLiteral("Pin"), QStringLiteral("Archive"),
            QStringLiteral("Colour"), QStringLiteral("-"), QStringLiteral("Delete") }));
    QStringList colours;
    // Index 3 is the Colour entry; its submenu lists the seven colours in order.
    for (const QAction* action : menu->actions().at(3)->menu()->actions()) {
        colours << action->text();
    }
    EXPECT_EQ(colours,
        (QStringList { QStringLiteral("Yellow"), QStringLiteral("Green"), QStringLiteral("Blue"),
            QStringLiteral("Purple"), QStringLiteral("Pink"), QStringLiteral("Orange"), QStringLiteral("Grey") }));

    // Pin acts on this card's note even when another note is selected.
    model->setSelectedID(add(QStringLiteral("Other")));
    // Index 1 is Pin. It changes this card's note, not the note selected just before.
    menu->actions().at(1)->trigger();
    EXPECT_TRUE(stored(id).pinned);
    // Colour index 2 is Blue.
    menu->actions().at(3)->menu()->actions().at(2)->trigger();
    EXPECT_EQ(stored(id).color, NoteColor::blue);
    menu->actions().at(2)->trigger();
    EXPECT_EQ(stored(id).state, NoteState::archived);

    // A menu made after archiving reflects the note's new state: Unpin and Restore replace Pin and
    // Archive.
    std::unique_ptr<QMenu> archivedMenu(cardOf(id).makeContextMenu(nullptr));
    EXPECT_EQ(archivedMenu->actions().at(1)->text(), QStringLiteral("Unpin"));
    EXPECT_EQ(archivedMenu->actions().at(2)->text(), QStringLiteral("Restore"));
    // Index 5 is Delete, after the separator at 4. The note leaves the store but stays pending so
    // it can be undone.
    archivedMenu->actions().at(5)->trigger();
    EXPECT_FALSE(store->note(id).has_value());
    ASSERT_TRUE(model->pendingDeleted().has_value());
}

TEST_F(LibraryStickyCardTest, HoverLiftsUnlessMotionIsReduced)
{
    const QUuid id = add(QStringLiteral("Hover"));
    LibraryStickyCard& card = cardOf(id);
    card.setHovered(true);
    EXPECT_TRUE(card.isHovered());
    // QTRY polls in real time for up to 2000 ms while the lift animates to 1.0.
    QTRY_COMPARE_WITH_TIMEOUT(card.liftProgress(), 1.0, 2000);
    card.setHovered(false);
    // With reduced motion the card does not lift but its shadow jumps straight to full.
    card.setReduceMotion(true);
    card.setHovered(true);
    EXPECT_EQ(card.liftProgress(), 0.0);
    EXPECT_EQ(card.shadowProgress(), 1.0);
}

TEST_F(LibraryStickyCardTest, GridFollowsTheListAndKeepsCards)
{
    const QUuid a = add(QStringLiteral("A"));
    add(QStringLiteral("B"), NoteColor::blue);
    cardOf(a);
    LibraryStickyCard* kept = grid->card(a);
    // Toggling the yellow filter leaves only A, and the grid keeps the same widget for it rather
    // than making a new one.
    model->toggleColor(NoteColor::yellow);
    ASSERT_EQ(grid->cards().size(), 1);
    EXPECT_EQ(grid->cards().first(), kept);
    // 864 points wide gives four columns; a very narrow width still gives one.
    EXPECT_EQ(LibraryCardGrid::columnCount(864, LibraryGridColumns {}), 4);
    EXPECT_EQ(LibraryCardGrid::columnCount(100, LibraryGridColumns {}), 1);
}

TEST_F(LibraryStickyCardTest, AGridOfTenThousandNotesHoldsCardsOnlyForTheNotesInView)
{
    // 10000 notes, 0.01 s apart, cycling through the seven colours by i % 7.
    for (int i = 0; i < 10000; ++i) {
        clock.advance(0.01);
        store->createNote(
            NoteColors::allCases.at(static_cast<size_t>(i % 7)), Rect { 100, 100, 280, 360 }, QStringLiteral("0"));
    }
    const QList<Note> listed = model->filteredNotes();
    ASSERT_EQ(listed.size(), 10000);
    LibraryCardGrid view(*model, LibraryGridColumns {}, clock);
    view.resize(1000, 640);
    view.show();

    // Four columns; the rows whose cards or shadows reach into 640 points of
    // height (at most five rows of 224), and no more.
    const QRect visible = view.viewport()->rect();
    // Checks that the cards follow the listed order from firstIndex, that there are never more
    // than 4 x 5 card widgets in total, and that each is visible. Each geometry, grown 48 points
    // up and down for its shadow, must touch the viewport.
    const auto expectOnlyCardsInView = [&](qsizetype firstIndex, const char* where) {
        const QList<LibraryStickyCard*> cards = view.cards();
        ASSERT_FALSE(cards.isEmpty()) << where;
        EXPECT_LE(cards.size(), 4 * 5) << where;
        EXPECT_LE(view.findChildren<LibraryStickyCard*>().size(), 4 * 5) << where << ": cards are reused";
        for (qsizetype i = 0; i < cards.size(); ++i) {
            EXPECT_EQ(cards.at(i)->note().id, listed.at(firstIndex + i).id) << where << " card " << i;
            EXPECT_TRUE(cards.at(i)->isVisible()) << where;
            EXPECT_TRUE(cards.at(i)->geometry().adjusted(0, -48, 0, 48).intersects(visible)) << where;
        }
    };
    expectOnlyCardsInView(0, "at the top");
    // At the top, three rows of four cards fit in view.
    EXPECT_EQ(view.cards().size(), 12) << "three rows in view at the top";
    // 2500 rows of 210 with 14 between them, 18 above and below and 28 more at the bottom:
    // 2500 x 210 + 2499 x 14 + 2 x 18 + 28 = 560050.
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 560050 - view.viewport()->height());

    // Page down through the list: the same few widgets show the notes that
    // come into view, none of them hovered.
    view.cards().first()->setHovered(true);
    // Twenty PageDown presses move deep into the list; the card hovered before must come back
    // unhovered.
    for (int page = 0; page < 20; ++page) {
        QTest::keyClick(&view, Qt::Key_PageDown);
    }
    const QList<LibraryStickyCard*> middle = view.cards();
    ASSERT_FALSE(middle.isEmpty());
    // Where the middle view starts in the listed order; it must be past the first note.
    const qsizetype middleFirst = listed.indexOf(middle.first()->note());
    EXPECT_GT(middleFirst, 0);
    expectOnlyCardsInView(middleFirst, "after twenty pages");
    for (const LibraryStickyCard* card : middle) {
        EXPECT_FALSE(card->isHovered()) << "a reused card starts without hover";
    }

    // At the maximum scroll the last card is the last note, so the first shown index is 10000
    // minus the card count.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    EXPECT_EQ(view.cards().last()->note().id, listed.last().id);
    expectOnlyCardsInView(10000 - view.cards().size(), "at the end");
    saveScreenshot(&view, QStringLiteral("library-grid-end-of-10000"));
}

} // namespace
} // namespace pindory::test

namespace pindory::test {
namespace {

TEST_F(LibraryStickyCardTest, ThePreviewDrawsOnlyWholeLines)
{
    const QString longLine
        = QStringLiteral("a line of words that wraps over more than one line on a card of this width");
    struct Case {
        const char* what;
        QString title;
        QString body;
        QStringList tags;
    };
    // Each case fills the preview past its height: long wrapping body lines, a two-line title with
    // a tag row, or wrapping checklist items.
    const Case cases[] = {
        { "five long lines", QStringLiteral("Title"), QStringList(5, longLine).join(QLatin1Char('\n')), {} },
        { "two-line title and tags", QStringLiteral("A title long enough to take two lines on the card"),
            QStringList(5, longLine).join(QLatin1Char('\n')), { QStringLiteral("work") } },
        { "checklist", QStringLiteral("List"),
            QStringList(5, QStringLiteral("- [x] ") + longLine).join(QLatin1Char('\n')), {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QUuid id = add(c.title, NoteColor::yellow, c.body, c.tags);
        LibraryStickyCard& card = cardOf(id);
        const QRectF area = card.previewArea();
        const QList<QRectF> lines = card.previewLineRects();
        ASSERT_FALSE(lines.isEmpty());
        for (const QRectF& line : lines) {
            // The 0.01 tolerance absorbs rounding in the fractional line rectangles.
            EXPECT_LE(line.bottom(), area.bottom() + 0.01) << "a line cut by the footer";
        }
        // The preview is full: one more line would not fit.
        EXPECT_GT(
            lines.last().bottom() + 4 + QFontMetricsF(LibraryStyle::font(13.5, QFont::Normal)).height(), area.bottom());

        // Nothing is drawn between the last whole line and the footer.
        const QImage picture = card.grab().toImage();
        // The grabbed image is in device pixels, so logical points are scaled by this ratio before
        // reading a pixel.
        const qreal ratio = picture.devicePixelRatio();
        // A pixel near the bottom-right of the preview area is taken as the bare paper colour.
        const QColor paper = picture.pixelColor(QPointF(area.right() - 2, area.bottom() - 1).toPoint() * ratio);
        int inked = 0;
        // Scans every row from just below the last whole line down to the footer edge.
        for (int y = int(std::ceil(lines.last().bottom() + 1)); y < int(area.bottom()); ++y) {
            for (int x = int(area.left()); x < int(area.right()); ++x) {
                const QColor pixel = picture.pixelColor(QPoint(x, y) * ratio);
                // A pixel counts as ink when its lightness differs from the paper's by more than
                // 40.
                inked += std::abs(pixel.lightness() - paper.lightness()) > 40 ? 1 : 0;
            }
        }
        EXPECT_EQ(inked, 0) << "part of a line shows below the last whole line";
        // Drops the grid so the next case's cardOf builds a fresh one.
        grid.reset();
    }
}

} // namespace
} // namespace pindory::test
