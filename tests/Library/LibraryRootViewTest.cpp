#include "LibraryCardGrid.h"
#include "LibraryEditorOverlay.h"
#include "LibraryRootView.h"
#include "LibraryStickyCard.h"
#include "LibraryToolbar.h"
#include "LibraryUndoToast.h"
#include "LibraryViewFixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

namespace pindory::test {
namespace {

class LibraryRootViewTest : public LibraryViewFixture {
protected:
    LibraryRootView& show()
    {
        root = std::make_unique<LibraryRootView>(*model, LibraryGridColumns{}, *screens, clock, workspace);
        root->resize(1000, 680);
        root->show();
        return *root;
    }

    QStringList cardTitles() const
    {
        QStringList titles;
        for (const LibraryStickyCard* card : root->grid()->cards()) {
            titles << card->displayTitle();
        }
        return titles;
    }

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
    add(QStringLiteral("Older"));
    const QUuid newer = add(QStringLiteral("Newer"));
    show();
    EXPECT_EQ(model->selectedID(), newer);
}

TEST_F(LibraryRootViewTest, ToolbarSearchFilterAndColoursChangeTheGrid)
{
    add(QStringLiteral("Alpha"), NoteColor::yellow, QStringLiteral("apples"));
    add(QStringLiteral("Beta"), NoteColor::blue, QString(), {QStringLiteral("work")});
    const QUuid gamma = add(QStringLiteral("Gamma"), NoteColor::green);
    store->archive(gamma);
    LibraryRootView& view = show();
    EXPECT_EQ(cardTitles(), (QStringList{QStringLiteral("Gamma"), QStringLiteral("Beta"), QStringLiteral("Alpha")}));

    QTest::keyClicks(view.toolbar()->searchField(), QStringLiteral("WORK"));
    EXPECT_EQ(model->query(), QStringLiteral("WORK"));
    EXPECT_EQ(cardTitles(), QStringList{QStringLiteral("Beta")});
    view.toolbar()->searchField()->clear();
    QTest::keyClicks(view.toolbar()->searchField(), QStringLiteral("zzz"));
    EXPECT_FALSE(view.grid()->isVisible());
    EXPECT_EQ(view.emptyMessage()->text(), QStringLiteral("No notes match. Clear a colour or the search."));
    view.toolbar()->searchField()->selectAll();
    QTest::keyClick(view.toolbar()->searchField(), Qt::Key_Backspace);

    view.toolbar()->filterButton(LibraryFilter::archived)->click();
    EXPECT_EQ(cardTitles(), QStringList{QStringLiteral("Gamma")});
    EXPECT_EQ(model->selectedID(), gamma);
    view.toolbar()->filterButton(LibraryFilter::all)->click();

    view.toolbar()->colorDot(NoteColor::yellow)->click();
    view.toolbar()->colorDot(NoteColor::blue)->click();
    EXPECT_EQ(cardTitles(), (QStringList{QStringLiteral("Beta"), QStringLiteral("Alpha")}));
    view.toolbar()->colorDot(NoteColor::blue)->click();
    EXPECT_EQ(cardTitles(), QStringList{QStringLiteral("Alpha")});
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
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Updated"), QStringLiteral("Created"), QStringLiteral("Title"),
                                   QStringLiteral("Colour")}));
    EXPECT_EQ(view.toolbar()->sortButton()->text(), QStringLiteral("Updated"));
    menu->actions().at(3)->trigger();
    EXPECT_EQ(model->sortOrder(), LibrarySortOrder::title);
    EXPECT_EQ(view.toolbar()->sortButton()->text(), QStringLiteral("Title"));

    view.toolbar()->newNoteButton()->click();
    EXPECT_EQ(opener->calls, QStringList{QStringLiteral("createAndOpenNote A")});
    screens->setScreens({});
    view.toolbar()->newNoteButton()->click();
    EXPECT_EQ(opener->calls.size(), 1);
}

TEST_F(LibraryRootViewTest, OverlayFollowsTheModelAndAMissingNote)
{
    const QUuid id = add(QStringLiteral("Edit"));
    LibraryRootView& view = show();
    EXPECT_FALSE(view.overlay()->isVisible());
    model->setEditorPresented(true);
    EXPECT_TRUE(view.overlay()->isVisible());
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
    EXPECT_EQ(view.toast()->drain(), 1.0);
    LibraryUndoToast* first = view.toast();

    // A second delete makes a new toast.
    model->deleteNote(other);
    EXPECT_NE(view.toast(), first);
    view.toast()->undoButton()->click();
    ASSERT_TRUE(store->note(other).has_value());
    EXPECT_EQ(model->selectedID(), other);
    EXPECT_EQ(view.toast(), nullptr);
    EXPECT_FALSE(store->note(gone).has_value());

    // Ctrl+Z while the toast shows.
    model->deleteNote(other);
    QTest::keyClick(view.grid(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(store->note(other).has_value());

    // The toast goes when the undo period ends.
    model->deleteNote(other);
    clock.advance(10);
    EXPECT_EQ(view.toast(), nullptr);
}

TEST_F(LibraryRootViewTest, ReducedMotionEmptiesTheToastBarAtOnce)
{
    workspace.setReduceMotion(true);
    const QUuid id = add(QStringLiteral("Gone"));
    LibraryRootView& view = show();
    model->deleteNote(id);
    ASSERT_NE(view.toast(), nullptr);
    EXPECT_EQ(view.toast()->drain(), 0.0);
}

} // namespace
} // namespace pindory::test
