#include "DeckController.h"
#include "AppFixture.h"
#include "DeckContentView.h"
#include "DeckGeometry.h"
#include "DeckLayout.h"
#include "DeckModel.h"
#include "DeckPanel.h"
#include "DeckRootView.h"
#include "FakeFullScreenMonitor.h"
#include "FakePointerMonitor.h"
#include "FanCardView.h"
#include "OverflowCardView.h"
#include "PillView.h"
#include "PlusControlView.h"
#include "Screenshots.h"
#include "WindowLevels.h"

#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace pindory;
using pindory::test::FakeLoginItemService;
using pindory::test::FakeNoteOpening;
using pindory::test::FakeScreenCatalog;

namespace {

Screen screenA()
{
    return Screen { QStringLiteral("A"), Rect { 0, 0, 1440, 900 }, Rect { 0, 0, 1440, 875 }, 1u };
}

Screen screenB()
{
    return Screen { QStringLiteral("B"), Rect { 1440, 0, 1920, 1080 }, Rect { 1440, 0, 1920, 1080 }, 2u };
}

// A store, preferences and platform fakes, and one deck on screen A over them.
class DeckControllerTest : public test::AppFixture {
protected:
    QList<Screen> initialScreens() const override { return { screenA(), screenB() }; }

    void TearDown() override
    {
        if (deck) {
            deck->tearDown();
            deck.reset();
        }
        windows.clear();
        AppFixture::TearDown();
    }

    DeckController& makeDeck(const Screen& screen = screenA())
    {
        deck = std::make_unique<DeckController>(
            screen, store, settings, opener.get(), *screens, clock, workspace, nullptr, nullptr);
        return *deck;
    }

    // Adds active notes; the last one added sorts first.
    QList<QUuid> addNotes(int count)
    {
        QList<QUuid> ids;
        for (int index = 0; index < count; ++index) {
            const QUuid id = store
                                 ->createNote(NoteColors::allCases.at(static_cast<size_t>(index) % 7),
                                     Rect { 100, 200, 280, 360 }, QStringLiteral("00000001"))
                                 .id;
            store->updateTitle(id, QStringLiteral("Note %1").arg(index + 1));
            ids.prepend(id);
        }
        // The turn ends: the store writes them.
        clock.advance(0);
        return ids;
    }

    // Lets the queued reactions to store and preference changes run.
    static void settle() { QCoreApplication::processEvents(); }

    DeckModel& model() const { return deck->model(); }
    int revealed() const { return deck->model().revealedCount(); }
    bool fanned() const { return deck->model().presentation() == DeckPresentation::fan; }

    // Fans the deck by hover and lets the whole reveal run.
    void fanFully()
    {
        deck->pointerEntered();
        clock.advance(1);
    }

    // A titled window of the application on a screen, as a note window is.
    QWidget* openWindow(const Screen& screen)
    {
        auto window = std::make_unique<QWidget>();
        window->setWindowTitle(QStringLiteral("A note"));
        window->resize(200, 200);
        screens->place(window.get(), screen);
        window->show();
        windows.push_back(std::move(window));
        return windows.back().get();
    }

    QAction* menuItem(QMenu* menu, const QString& text) const
    {
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                return action;
            }
            if (action->menu()) {
                if (QAction* found = menuItem(action->menu(), text)) {
                    return found;
                }
            }
        }
        return nullptr;
    }

    std::unique_ptr<DeckController> deck;
    std::vector<std::unique_ptr<QWidget>> windows;
};

} // namespace

TEST_F(DeckControllerTest, HoverRevealsOneCardEvery45Milliseconds)
{
    addNotes(3);
    makeDeck();
    EXPECT_FALSE(fanned());
    EXPECT_EQ(revealed(), 0);

    deck->pointerEntered();
    EXPECT_TRUE(fanned());
    EXPECT_EQ(revealed(), 1);
    clock.advance(0.044);
    EXPECT_EQ(revealed(), 1);
    clock.advance(0.001);
    EXPECT_EQ(revealed(), 2);
    clock.advance(0.045);
    EXPECT_EQ(revealed(), 3);
    EXPECT_EQ(clock.pendingCount(), 0);
    EXPECT_TRUE(deck->rootView()->isCardShown(2));
    EXPECT_TRUE(deck->rootView()->isPlusShown());
}

TEST_F(DeckControllerTest, LeavingCollapsesAfter90MillisecondsUnlessThePointerComesBack)
{
    addNotes(3);
    makeDeck();
    fanFully();

    deck->pointerExited();
    clock.advance(0.089);
    EXPECT_TRUE(fanned());
    deck->pointerEntered();
    clock.advance(1);
    EXPECT_TRUE(fanned());
    EXPECT_EQ(revealed(), 3);

    deck->pointerExited();
    clock.advance(0.09);
    EXPECT_FALSE(fanned());
    // Hiding one card every 0.045 s.
    EXPECT_EQ(revealed(), 2);
    clock.advance(0.045);
    EXPECT_EQ(revealed(), 1);
    clock.advance(0.045);
    EXPECT_EQ(revealed(), 0);
    EXPECT_TRUE(deck->rootView()->isPillShown());
}

// Entry and exit follow the panel's whole frame, not only the parts that take
// clicks: the pointer over a collapsed deck where the cards will be fans it,
// over the panel's inner margin or beside the overflow chip it keeps it fanned.
TEST_F(DeckControllerTest, HoverFollowsThePanelsWholeFrame)
{
    addNotes(10);
    makeDeck();
    test::FakePointerMonitor pointer;
    deck->panel()->deckContent()->setPointerMonitor(&pointer);
    deck->show();
    const DeckLayout layout = model().layout();
    ASSERT_TRUE(layout.overflowFrame.has_value());
    const QRect frame = deck->panel()->geometry();
    // A panel-local point (y up) on the desktop (Qt global coordinates).
    auto global = [&](const QPointF& point) {
        return frame.topLeft() + QPoint(int(std::floor(point.x())), int(std::floor(frame.height() - point.y())));
    };
    const Rect& top = layout.cardFrames.at(0);
    const Rect& chip = *layout.overflowFrame;

    const QPointF topCard(top.midX(), top.midY());
    ASSERT_FALSE(layout.acceptsHit(topCard, 0, false));
    pointer.moveTo(global(topCard));
    EXPECT_TRUE(fanned());
    clock.advance(1);
    EXPECT_EQ(revealed(), 9);

    const struct {
        const char* where;
        QPointF point;
    } emptyParts[] = {
        { "the inner margin", { DeckLayout::panelMargin / 2, top.midY() } },
        { "beside the overflow chip", { chip.minX() - 2, chip.midY() } },
        { "above the overflow chip", { chip.midX(), chip.maxY() + 2 } },
    };
    for (const auto& part : emptyParts) {
        SCOPED_TRACE(part.where);
        ASSERT_TRUE(frame.contains(global(part.point)));
        ASSERT_FALSE(layout.acceptsHit(part.point, 9, true));
        pointer.moveTo(global(part.point));
        clock.advance(1);
        EXPECT_TRUE(fanned());
        EXPECT_EQ(revealed(), 9);
    }
    deck->rootView()->finishAnimations();
    EXPECT_TRUE(deck->rootView()->isCardShown(7));
    EXPECT_TRUE(deck->rootView()->isOverflowShown());
    test::saveScreenshot(deck->panel(), QStringLiteral("deck-fanned-by-hovering-its-frame"));

    // One pixel beside the frame is outside.
    pointer.moveTo(frame.topLeft() + QPoint(-1, frame.height() / 2));
    clock.advance(0.089);
    EXPECT_TRUE(fanned());
    clock.advance(0.001);
    EXPECT_FALSE(fanned());
    clock.advance(1);
    EXPECT_EQ(revealed(), 0);

    // Hovering the frame of a hidden deck does nothing.
    deck->panel()->orderOut();
    pointer.moveTo(global(topCard));
    EXPECT_FALSE(fanned());
}

// Moves that send no motion event are found by polling the pointer, and the
// deck asks for that only while it can matter: while the pointer is over the
// deck's frame or the deck is fanned. A collapsed deck with the pointer away
// asks for nothing, so nothing wakes the program at rest.
TEST_F(DeckControllerTest, PointerIsPolledOnlyWhileOverTheDeckOrFanned)
{
    addNotes(3);
    makeDeck();
    test::FakePointerMonitor pointer;
    deck->panel()->deckContent()->setPointerMonitor(&pointer);
    deck->show();
    const QRect frame = deck->panel()->geometry();
    const QPoint away = frame.topLeft() + QPoint(-1, frame.height() / 2);
    EXPECT_FALSE(pointer.isPollingRequested());
    pointer.moveTo(away - QPoint(200, 0));
    EXPECT_FALSE(pointer.isPollingRequested());

    pointer.moveTo(frame.center());
    EXPECT_TRUE(fanned());
    EXPECT_TRUE(pointer.isPollingRequested());
    clock.advance(1);

    // Out of the frame the deck is fanned until it collapses 0.09 s later.
    pointer.moveTo(away);
    EXPECT_TRUE(pointer.isPollingRequested());
    clock.advance(DeckController::collapseDelay);
    EXPECT_FALSE(fanned());
    EXPECT_FALSE(pointer.isPollingRequested());
    clock.advance(1);
    EXPECT_EQ(revealed(), 0);
    EXPECT_FALSE(pointer.isPollingRequested());

    // In click mode the pointer over the frame is polled without a fan.
    settings->setFanMode(FanMode::click);
    settle();
    pointer.moveTo(frame.center());
    EXPECT_FALSE(fanned());
    EXPECT_TRUE(pointer.isPollingRequested());
    pointer.moveTo(away);
    EXPECT_FALSE(pointer.isPollingRequested());

    // A deck kept open stays fanned wherever the pointer goes: it is not
    // polled, over its frame or away, but still follows reported motion, so
    // that it collapses once it is no longer kept open with the pointer away.
    settings->setKeepOpen(true);
    settle();
    EXPECT_TRUE(fanned());
    EXPECT_FALSE(pointer.isPollingRequested());
    pointer.moveTo(frame.center());
    EXPECT_FALSE(pointer.isPollingRequested());
    pointer.moveTo(away);
    clock.advance(DeckController::collapseDelay + 1);
    EXPECT_TRUE(fanned());
    settings->setKeepOpen(false);
    settle();
    EXPECT_FALSE(fanned());
    EXPECT_FALSE(pointer.isPollingRequested());

    // A fanned deck is polled; a hidden or ended one never.
    settings->setFanMode(FanMode::hover);
    settle();
    pointer.moveTo(frame.center());
    EXPECT_TRUE(fanned());
    EXPECT_TRUE(pointer.isPollingRequested());
    deck->panel()->orderOut();
    EXPECT_FALSE(pointer.isPollingRequested());
    deck->show();
    EXPECT_TRUE(pointer.isPollingRequested());
    deck->tearDown();
    EXPECT_FALSE(pointer.isPollingRequested());
}

// The preference decides what a full-screen window on the deck's screen does:
// with it on the deck stays above the window, with it off the window covers it.
TEST_F(DeckControllerTest, ShowOverFullScreenAppsStacksTheDeckOverAFullScreenWindow)
{
    using Stacking = FloatingWindow::FullScreenStacking;
    settings->setOverFullscreen(true);
    makeDeck();
    test::FakeFullScreenMonitor fullScreen;
    deck->panel()->setFullScreenMonitor(&fullScreen);
    deck->show();
    EXPECT_EQ(deck->panel()->fullScreenStacking(), Stacking::ordinary);

    fullScreen.setFrames({ QRect(0, 0, 1440, 900) }); // screen A
    EXPECT_EQ(deck->panel()->fullScreenStacking(), Stacking::above);
    EXPECT_TRUE(deck->panel()->isVisible());

    std::unique_ptr<QMenu> menu(deck->makePillMenu(nullptr));
    menuItem(menu.get(), QStringLiteral("Show over Full Screen Apps"))->trigger();
    EXPECT_EQ(deck->panel()->fullScreenStacking(), Stacking::below);
    EXPECT_TRUE(deck->panel()->isVisible());

    // Another deck's change of the preference reaches this one through its observation.
    settings->setOverFullscreen(true);
    settle();
    EXPECT_EQ(deck->panel()->fullScreenStacking(), Stacking::above);

    // A full-screen window on the other screen leaves this deck alone.
    fullScreen.setFrames({ QRect(1440, -180, 1920, 1080) });
    EXPECT_EQ(deck->panel()->fullScreenStacking(), Stacking::ordinary);
    // An empty deck on A's right edge: the 72-high pill centred on 875 / 2 = 437.5 (bottom 401.5), the
    // plus control 4 + 28 below it (369.5); 100 wide plus the 4-point margin, from 1440 - 104 = 1336.
    EXPECT_EQ(deck->panel()->frame(), (Rect { 1336, 369.5, 104, 104 }));
}

TEST_F(DeckControllerTest, ClickModeFansOnlyFromThePill)
{
    addNotes(2);
    settings->setFanMode(FanMode::click);
    makeDeck();

    deck->pointerEntered();
    EXPECT_FALSE(fanned());

    const DeckLayout& layout = model().layout();
    // Beside the pill, where the cards would be: not taken.
    EXPECT_FALSE(deck->handleMouseDown(QPointF(layout.cardFrames.at(0).x + 2, layout.pillFrame.midY())));
    EXPECT_FALSE(fanned());
    // On the slop strip beside the pill.
    EXPECT_TRUE(deck->handleMouseDown(QPointF(layout.slopFrame.midX(), layout.slopFrame.midY())));
    EXPECT_TRUE(fanned());
    // A fanned deck lets the click through to its views.
    EXPECT_FALSE(deck->handleMouseDown(QPointF(layout.pillFrame.midX(), layout.pillFrame.midY())));

    // Collapsing needs the pointer to leave.
    deck->pointerExited();
    clock.advance(1);
    EXPECT_FALSE(fanned());

    // A tap on the drawn pill fans a dormant deck too.
    Q_EMIT deck->rootView()->pill()->tapped();
    EXPECT_TRUE(fanned());
}

TEST_F(DeckControllerTest, PillTapDoesNothingInHoverMode)
{
    addNotes(1);
    makeDeck();
    Q_EMIT deck->rootView()->pill()->tapped();
    EXPECT_FALSE(fanned());
}

TEST_F(DeckControllerTest, OverflowChipPagesByEightToTheLastFullWindow)
{
    addNotes(20);
    makeDeck();
    EXPECT_EQ(model().dashNotes().size(), 8);
    EXPECT_EQ(model().visibleNotes().size(), 8);
    EXPECT_EQ(model().overflowCount(), 12);
    fanFully();
    EXPECT_EQ(revealed(), 9);
    ASSERT_NE(deck->rootView()->overflowChip(), nullptr);
    EXPECT_EQ(deck->rootView()->overflowChip()->label(), QStringLiteral("+12"));

    deck->rootView()->overflowChip()->click();
    EXPECT_EQ(deck->windowStart(), 8);
    EXPECT_EQ(model().overflowCount(), 4);
    EXPECT_EQ(model().visibleNotes().first().id, store->activeNotes().at(8).id);
    // The dashes stay on the first eight notes.
    EXPECT_EQ(model().dashNotes().first().id, store->activeNotes().first().id);

    deck->rootView()->overflowChip()->click();
    EXPECT_EQ(deck->windowStart(), 12);
    EXPECT_EQ(model().overflowCount(), 0);
    // No overflow: the chip's slot goes and the revealed count with it.
    EXPECT_EQ(revealed(), 8);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(deck->rootView()->overflowChip(), nullptr);
}

TEST_F(DeckControllerTest, ScrollingPagesOneNotePer46Points)
{
    addNotes(20);
    makeDeck();

    // Dormant: ignored, the accumulator too.
    deck->handleScroll(-100);
    EXPECT_EQ(deck->windowStart(), 0);
    EXPECT_DOUBLE_EQ(deck->scrollAccumulator(), 0);

    fanFully();
    deck->handleScroll(-30);
    EXPECT_EQ(deck->windowStart(), 0);
    deck->handleScroll(-20);
    EXPECT_EQ(deck->windowStart(), 1);
    EXPECT_DOUBLE_EQ(deck->scrollAccumulator(), -4);
    deck->handleScroll(-96);
    EXPECT_EQ(deck->windowStart(), 3);
    EXPECT_DOUBLE_EQ(deck->scrollAccumulator(), -8);

    // Back toward the first note; the start of the range still takes its 46 points.
    deck->handleScroll(8 + 46 * 5 + 10);
    EXPECT_EQ(deck->windowStart(), 0);
    EXPECT_DOUBLE_EQ(deck->scrollAccumulator(), 10);
}

// Scrolling back from the end brings the overflow chip back with its slot revealed, whether the end
// was reached by scrolling or by the chip itself; a real click through the panel then reaches it.
TEST_F(DeckControllerTest, ScrollingBackRevealsTheOverflowChipAgain)
{
    struct Case {
        const char* name;
        bool chipFirst;
    };
    for (const Case& test : { Case { "scrolled to the end", false }, Case { "chip, then scrolled", true } }) {
        SCOPED_TRACE(test.name);
        if (deck) {
            deck->tearDown();
            deck.reset();
        }
        for (const Note& note : store->activeNotes()) {
            store->archive(note.id);
        }
        settle();
        addNotes(12);
        makeDeck();
        deck->show();
        fanFully();
        ASSERT_EQ(revealed(), 9);

        if (test.chipFirst) {
            deck->rootView()->overflowChip()->click();
            ASSERT_EQ(deck->windowStart(), 4);
        } else {
            deck->handleScroll(-46 * 4);
            ASSERT_EQ(deck->windowStart(), 4);
        }
        EXPECT_EQ(model().overflowCount(), 0);
        EXPECT_EQ(revealed(), 8);

        deck->handleScroll(46 * 4);
        ASSERT_EQ(deck->windowStart(), 0);
        ASSERT_EQ(model().overflowCount(), 4);
        clock.advance(1);
        EXPECT_EQ(revealed(), 9);
        deck->rootView()->finishAnimations();
        ASSERT_NE(deck->rootView()->overflowChip(), nullptr);
        EXPECT_EQ(deck->rootView()->overflowChip()->label(), QStringLiteral("+4"));
        EXPECT_TRUE(deck->rootView()->isOverflowShown());

        // The chip's place takes a click through the panel, as the pointer would.
        const Rect chip = *model().layout().overflowFrame;
        const QPoint at(static_cast<int>(chip.midX()), static_cast<int>(deck->panel()->height() - chip.midY()));
        QTest::mouseClick(deck->panel()->windowHandle(), Qt::LeftButton, {}, at);
        EXPECT_EQ(deck->windowStart(), 4);
    }
}

TEST_F(DeckControllerTest, ArchivingWhilePagedPullsTheWindowBack)
{
    const QList<QUuid> ids = addNotes(20);
    makeDeck();
    fanFully();
    deck->rootView()->overflowChip()->click();
    deck->rootView()->overflowChip()->click();
    ASSERT_EQ(deck->windowStart(), 12);

    deck->pointerEntered(); // the pointer stays on the deck
    for (int index = 0; index < 10; ++index) {
        store->archive(ids.at(index));
    }
    settle();
    EXPECT_EQ(deck->windowStart(), 2);
    EXPECT_EQ(model().visibleNotes().size(), 8);
    EXPECT_TRUE(fanned());
    EXPECT_EQ(revealed(), 8);
}

TEST_F(DeckControllerTest, EveryModelSignalFindsTheWholeUpdateDone)
{
    const QList<QUuid> ids = addNotes(20);
    makeDeck();
    fanFully();
    deck->rootView()->overflowChip()->click();
    deck->rootView()->overflowChip()->click();
    ASSERT_EQ(deck->windowStart(), 12);
    deck->pointerEntered();

    // At every signal the notes, the chip, the layout and the reveal agree.
    QStringList halfDone;
    const auto check = [&](const char* signal) {
        const DeckModel& m = model();
        const int slots = static_cast<int>(m.visibleNotes().size()) + (m.overflowCount() > 0 ? 1 : 0);
        if (m.layout().cardFrames.size() != m.visibleNotes().size()
            || m.layout().overflowFrame.has_value() != (m.overflowCount() > 0)
            || m.dashNotes().size() != std::min<qsizetype>(8, store->activeNotes().size())
            || m.revealedCount() > std::max(1, slots)) {
            halfDone.append(QString::fromLatin1(signal));
        }
    };
    QObject::connect(&model(), &DeckModel::dashNotesChanged, &model(), [&] { check("dashNotes"); });
    QObject::connect(&model(), &DeckModel::visibleNotesChanged, &model(), [&] { check("visibleNotes"); });
    QObject::connect(&model(), &DeckModel::overflowCountChanged, &model(), [&] { check("overflowCount"); });
    QObject::connect(&model(), &DeckModel::layoutChanged, &model(), [&] { check("layout"); });
    QObject::connect(&model(), &DeckModel::revealedCountChanged, &model(), [&] { check("revealedCount"); });
    QSignalSpy visible(&model(), &DeckModel::visibleNotesChanged);

    for (int index = 0; index < 17; ++index) {
        store->archive(ids.at(index));
    }
    settle();
    ASSERT_EQ(visible.count(), 1);
    EXPECT_EQ(model().visibleNotes().size(), 3);
    EXPECT_TRUE(halfDone.isEmpty()) << halfDone.join(QLatin1Char(' ')).toStdString();
}

TEST_F(DeckControllerTest, BurstOfChangesIsHandledOnce)
{
    const QList<QUuid> ids = addNotes(3);
    makeDeck();
    QSignalSpy dashes(&model(), &DeckModel::dashNotesChanged);
    store->updateTitle(ids.at(0), QStringLiteral("One"));
    store->updateTitle(ids.at(1), QStringLiteral("Two"));
    store->updateColor(ids.at(2), NoteColor::grey);
    EXPECT_EQ(dashes.count(), 0);
    settle();
    EXPECT_EQ(dashes.count(), 1);
    EXPECT_EQ(model().dashNotes().at(0).title, QStringLiteral("One"));
}

TEST_F(DeckControllerTest, PlusControlCreatesANoteOnTheDecksScreen)
{
    addNotes(2);
    makeDeck(screenB());
    fanFully();
    deck->rootView()->plusControl()->click();
    EXPECT_EQ(opener->calls, QStringList { QStringLiteral("createAndOpenNote B") });
    EXPECT_TRUE(deck->openedNoteIDs().contains(store->activeNotes().first().id));
}

TEST_F(DeckControllerTest, ChoosingACardOpensItsNote)
{
    const QList<QUuid> ids = addNotes(3);
    makeDeck();
    fanFully();
    FanCardView* card = deck->rootView()->cards().at(1);
    ASSERT_EQ(card->note().id, ids.at(1));
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(opener->calls, QStringList { QStringLiteral("openNote ") + ids.at(1).toString(QUuid::WithoutBraces) });
    EXPECT_TRUE(deck->openedNoteIDs().contains(ids.at(1)));
}

TEST_F(DeckControllerTest, WithTheShellGoneNothingOpens)
{
    const QList<QUuid> ids = addNotes(2);
    makeDeck();
    fanFully();
    opener.reset();
    deck->rootView()->cards().at(0)->click();
    EXPECT_TRUE(deck->openedNoteIDs().contains(ids.at(0)));
    deck->rootView()->plusControl()->click();
    EXPECT_EQ(store->activeNotes().size(), 2);
    std::unique_ptr<QMenu> menu(deck->makePillMenu(nullptr));
    for (const QString& text : { QStringLiteral("New Note"), QStringLiteral("All Notes"), QStringLiteral("Archive"),
             QStringLiteral("Settings…") }) {
        menuItem(menu.get(), text)->trigger();
    }
    EXPECT_EQ(store->activeNotes().size(), 2);
}

TEST_F(DeckControllerTest, PillMenuRowsAndTheirActions)
{
    settings->setEdge(EdgeSide::left);
    makeDeck();
    std::unique_ptr<QMenu> menu(deck->makePillMenu(nullptr));
    QStringList rows;
    for (QAction* action : menu->actions()) {
        rows.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    EXPECT_EQ(rows,
        (QStringList { QStringLiteral("New Note"), QStringLiteral("All Notes"), QStringLiteral("Archive"),
            QStringLiteral("-"), QStringLiteral("Edge"), QStringLiteral("Show over Full Screen Apps"),
            QStringLiteral("Settings…"), QStringLiteral("-"), QStringLiteral("Quit Pindory") }));
    EXPECT_EQ(
        menuItem(menu.get(), QStringLiteral("New Note"))->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N));
    EXPECT_EQ(
        menuItem(menu.get(), QStringLiteral("All Notes"))->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_A));
    EXPECT_EQ(
        menuItem(menu.get(), QStringLiteral("Archive"))->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_L));
    EXPECT_EQ(menuItem(menu.get(), QStringLiteral("Settings…"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    EXPECT_EQ(menuItem(menu.get(), QStringLiteral("Quit Pindory"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    for (QAction* action : menu->actions()) {
        EXPECT_TRUE(action->isEnabled());
        EXPECT_TRUE(action->isSeparator() || !action->icon().isNull()) << action->text().toStdString();
    }
    QAction* edge = menuItem(menu.get(), QStringLiteral("Edge"));
    ASSERT_NE(edge->menu(), nullptr);
    QAction* left = menuItem(menu.get(), QStringLiteral("Left"));
    QAction* right = menuItem(menu.get(), QStringLiteral("Right"));
    EXPECT_TRUE(left->isChecked());
    EXPECT_FALSE(right->isChecked());
    EXPECT_TRUE(
        menuItem(menu.get(), QStringLiteral("Show over Full Screen Apps"))->isChecked() == settings->overFullscreen());

    menuItem(menu.get(), QStringLiteral("All Notes"))->trigger();
    menuItem(menu.get(), QStringLiteral("Archive"))->trigger();
    menuItem(menu.get(), QStringLiteral("Settings…"))->trigger();
    menuItem(menu.get(), QStringLiteral("New Note"))->trigger();
    EXPECT_EQ(opener->calls,
        (QStringList { QStringLiteral("openAllNotes"), QStringLiteral("openArchive"), QStringLiteral("openSettings"),
            QStringLiteral("createAndOpenNote A") }));

    // Right moves the deck (and every other deck, through its observation).
    right->trigger();
    EXPECT_EQ(settings->edge(), EdgeSide::right);
    settle();
    EXPECT_EQ(model().edge(), EdgeSide::right);
    EXPECT_EQ(model().layout().edge, EdgeSide::right);

    const bool before = settings->overFullscreen();
    menuItem(menu.get(), QStringLiteral("Show over Full Screen Apps"))->trigger();
    EXPECT_EQ(settings->overFullscreen(), !before);
    EXPECT_EQ(deck->panel()->collectionBehavior(),
        before ? DeckPanel::CollectionBehavior::ordinary : DeckPanel::CollectionBehavior::fullScreen);
    EXPECT_EQ(deck->panel()->level(), WindowLevels::deck);
}

TEST_F(DeckControllerTest, ThePillMenusQuitRowAsksTheShellToQuit)
{
    makeDeck();
    std::unique_ptr<QMenu> menu(deck->makePillMenu(nullptr));
    menuItem(menu.get(), QStringLiteral("Quit Pindory"))->trigger();
    EXPECT_EQ(opener->calls, QStringList { QStringLiteral("requestQuit") });
}

TEST_F(DeckControllerTest, PillMenuShortcutsWorkWhileTheMenuIsOpen)
{
    makeDeck();
    for (const auto& [keys, call] : { std::pair { QKeyCombination(Qt::ControlModifier, Qt::Key_Comma), "openSettings" },
             std::pair { QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_A), "openAllNotes" } }) {
        std::unique_ptr<QMenu> menu(deck->makePillMenu(nullptr));
        menu->popup(QPoint(10, 10));
        opener->calls.clear();
        QTest::keyClick(menu.get(), keys.key(), keys.keyboardModifiers());
        EXPECT_EQ(opener->calls, QStringList { QLatin1String(call) });
        EXPECT_FALSE(menu->isVisible());
    }
}

TEST_F(DeckControllerTest, OpenMenuHoldsTheDeckAndItsEndCollapsesAtOnce)
{
    addNotes(2);
    settings->setFanMode(FanMode::click);
    makeDeck();
    // A right-click on a dormant deck opens the menu without fanning it.
    deck->showPillMenu(QPoint(10, 10));
    ASSERT_NE(deck->pillMenu(), nullptr);
    EXPECT_TRUE(deck->isMenuOpen());
    EXPECT_FALSE(fanned());
    deck->pillMenu()->close();
    EXPECT_FALSE(deck->isMenuOpen());

    deck->handleMouseDown(QPointF(model().layout().pillFrame.midX(), model().layout().pillFrame.midY()));
    clock.advance(1);
    QMenu other;
    other.addAction(QStringLiteral("Something"));
    other.popup(QPoint(0, 0));
    EXPECT_TRUE(deck->isMenuOpen());
    deck->pointerExited();
    clock.advance(1);
    EXPECT_TRUE(fanned());
    other.hide();
    EXPECT_FALSE(fanned());
}

TEST_F(DeckControllerTest, AnOpenedNoteOnThisScreenHoldsTheDeckUntilItsWindowCloses)
{
    const QList<QUuid> ids = addNotes(2);
    makeDeck();
    fanFully();
    deck->rootView()->cards().at(0)->click();
    QWidget* window = openWindow(screenA());

    deck->pointerExited();
    clock.advance(1);
    EXPECT_TRUE(fanned());

    window->close();
    EXPECT_TRUE(fanned());
    settle();
    EXPECT_FALSE(fanned());
    EXPECT_TRUE(deck->openedNoteIDs().isEmpty());
}

TEST_F(DeckControllerTest, WindowsElsewhereOrPinnedNotesDoNotHoldTheDeck)
{
    const QList<QUuid> ids = addNotes(2);
    makeDeck();
    fanFully();
    deck->rootView()->cards().at(0)->click();
    openWindow(screenB());
    deck->pointerExited();
    clock.advance(1);
    EXPECT_FALSE(fanned());

    fanFully();
    openWindow(screenA());
    store->setPinned(ids.at(0), true);
    settle();
    deck->pointerExited();
    clock.advance(1);
    EXPECT_FALSE(fanned());
}

TEST_F(DeckControllerTest, KeepOpenFansAtShowAndTurningItOffCollapses)
{
    addNotes(3);
    settings->setKeepOpen(true);
    makeDeck();
    deck->show();
    EXPECT_TRUE(fanned());
    EXPECT_EQ(deck->panel()->level(), WindowLevels::deck);
    // Three cards on A's right edge, their short titles within the 100-point minimum card width: the
    // top card's bottom at 437.5 - 24 = 413.5, the third's at 413.5 - 2 x 42 = 329.5, the plus
    // control 32 below that (297.5) and the pill's top at 437.5 + 36 = 473.5.
    EXPECT_EQ(deck->panel()->frame(), (Rect { 1336, 297.5, 104, 176 }));
    deck->pointerEntered();
    deck->pointerExited();
    clock.advance(1);
    EXPECT_TRUE(fanned());
    EXPECT_EQ(revealed(), 3);

    settings->setKeepOpen(false);
    settle();
    EXPECT_FALSE(fanned());
}

TEST_F(DeckControllerTest, ReduceMotionRevealsAndHidesInOneStep)
{
    addNotes(5);
    workspace.setReduceMotion(true);
    makeDeck();
    EXPECT_TRUE(model().reduceMotion());
    deck->pointerEntered();
    EXPECT_EQ(revealed(), 5);
    EXPECT_EQ(clock.pendingCount(), 0);
    deck->pointerExited();
    clock.advance(0.09);
    EXPECT_EQ(revealed(), 0);

    // Turned on in the middle of a reveal: the count jumps to its end.
    workspace.setReduceMotion(false);
    deck->pointerEntered();
    EXPECT_EQ(revealed(), 1);
    workspace.setReduceMotion(true);
    EXPECT_EQ(revealed(), 5);
    clock.advance(1);
    EXPECT_EQ(revealed(), 5);
}

TEST_F(DeckControllerTest, EmptyDeckStillFansToItsPlusControl)
{
    makeDeck();
    fanFully();
    EXPECT_EQ(revealed(), 1);
    EXPECT_TRUE(deck->rootView()->isPlusShown());
    EXPECT_TRUE(deck->acceptsHit(QPointF(model().layout().plusFrame.midX(), model().layout().plusFrame.midY())));
}

TEST_F(DeckControllerTest, TheCardWidthPreferenceBoundsTheCardsOfEveryDeckAtOnce)
{
    const QList<QUuid> ids = addNotes(2);
    store->updateTitle(ids.first(), QString(80, QLatin1Char('W')));
    makeDeck();
    DeckController other(screenB(), store, settings, opener.get(), *screens, clock, workspace, nullptr, nullptr);
    other.show();
    deck->show();
    auto widths = [&] {
        return std::pair { model().layout().cardFrames.first().width, other.model().layout().cardFrames.first().width };
    };
    // The default bound is 200: a long title is cut to it.
    EXPECT_EQ(widths(), std::pair(200.0, 200.0));

    settings->setFanCardWidth(280);
    settle();
    EXPECT_EQ(widths(), std::pair(280.0, 280.0));
    EXPECT_EQ(deck->model().layout().panelFrame.width, 280 + DeckLayout::panelMargin);

    // Short titles take only the room they need, whatever the bound.
    store->updateTitle(ids.first(), QStringLiteral("Tea"));
    settle();
    EXPECT_EQ(widths(),
        std::pair(DeckGeometry::fanCardWidth({ QStringLiteral("Tea"), QStringLiteral("Note 1") }),
            DeckGeometry::fanCardWidth({ QStringLiteral("Tea"), QStringLiteral("Note 1") })));
    other.tearDown();
}

TEST_F(DeckControllerTest, TornDownDeckStaysStill)
{
    addNotes(3);
    makeDeck();
    deck->pointerEntered();
    deck->tearDown();
    clock.advance(1);
    EXPECT_EQ(revealed(), 1);
    EXPECT_EQ(deck->panel()->deckContent()->inputHandler(), nullptr);
    store->archive(store->activeNotes().first().id);
    settle();
    EXPECT_EQ(model().visibleNotes().size(), 3);
    deck->show();
    EXPECT_FALSE(deck->panel()->isVisible());
}

TEST_F(DeckControllerTest, PicturesOfAShownDeck)
{
    addNotes(5);
    makeDeck();
    deck->show();
    const QImage collapsed(test::saveScreenshot(deck->panel(), QStringLiteral("deck-panel-collapsed")));
    fanFully();
    deck->rootView()->finishAnimations();
    const QImage fanned(test::saveScreenshot(deck->panel(), QStringLiteral("deck-panel-fanned")));
    ASSERT_FALSE(collapsed.isNull());
    ASSERT_FALSE(fanned.isNull());

    // Every card of the fanned deck shows its note's paper along its lower edge (each card lies
    // over the next); collapsed, the
    // panel is see-through there and only the pill shows the notes, one dash each.
    const QList<Note> notes = model().visibleNotes();
    const QList<FanCardView*> cards = deck->rootView()->cards();
    ASSERT_EQ(cards.size(), 5);
    for (int index = 0; index < cards.size(); ++index) {
        const QPoint top = cards.at(index)->mapTo(
            deck->panel(), QPoint(cards.at(index)->width() / 2, cards.at(index)->height() - 4));
        EXPECT_EQ(fanned.pixelColor(top), NoteColors::fill(notes.at(index).color)) << "card " << index;
        EXPECT_EQ(collapsed.pixelColor(top).alpha(), 0) << "card " << index;
    }
    PillView* pill = deck->rootView()->pill();
    const QList<QRectF> dashes = pill->dashRects();
    ASSERT_EQ(dashes.size(), 5);
    for (int index = 0; index < dashes.size(); ++index) {
        const QPoint centre = pill->mapTo(deck->panel(), dashes.at(index).center().toPoint());
        EXPECT_EQ(collapsed.pixelColor(centre), NoteColors::fill(notes.at(index).color)) << "dash " << index;
    }
}

TEST_F(DeckControllerTest, ClicksAndScrollsThroughThePanelReachTheDeck)
{
    const QList<QUuid> ids = addNotes(12);
    settings->setFanMode(FanMode::click);
    makeDeck();
    deck->show();
    QWindow* window = deck->panel()->windowHandle();
    ASSERT_NE(window, nullptr);
    const double height = deck->panel()->height();
    auto viewPoint = [&](const Rect& rect) {
        return QPoint(static_cast<int>(rect.midX()), static_cast<int>(height - rect.midY()));
    };

    // Where the cards will be, a dormant deck takes nothing.
    QTest::mouseClick(window, Qt::LeftButton, {}, viewPoint(model().layout().cardFrames.at(1)));
    EXPECT_FALSE(fanned());
    QTest::mouseClick(window, Qt::LeftButton, {}, viewPoint(model().layout().pillFrame));
    EXPECT_TRUE(fanned());
    clock.advance(1);
    deck->rootView()->finishAnimations();

    QTest::mouseClick(window, Qt::LeftButton, {}, viewPoint(model().layout().cardFrames.at(1)));
    EXPECT_EQ(opener->calls, QStringList { QStringLiteral("openNote ") + ids.at(1).toString(QUuid::WithoutBraces) });

    // The panel's content view hands wheel events to the deck.
    const QPointF inside(10, 10);
    QWheelEvent wheel(inside, deck->panel()->mapToGlobal(inside), QPoint(0, -46), QPoint(0, -120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(deck->panel()->deckContent(), &wheel);
    EXPECT_EQ(deck->windowStart(), 1);
}
