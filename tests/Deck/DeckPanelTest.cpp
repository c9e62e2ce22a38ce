/*
 * Drives a real DeckPanel window with a FakeDeckInput handler and a PressCounter as the hosted
 * root view; the handler supplies the layout, fan state and revealed count. Events sent to the
 * window handle must pass the content view's hit test, which admits only points inside the
 * handler's current rectangles. Presses the root leaves unaccepted go on to the handler in panel
 * coordinates, whose y axis runs up from the bottom; right clicks, wheel, enter and leave are
 * handed on as well. Other tests check the window's flags and level, the input region kept in step
 * with a DeckModel, coordinate conversion, and how the hosting view nests and resizes the root
 * view.
 */
#include "DeckPanel.h"
#include "DeckContentView.h"
#include "DeckHostingView.h"
#include "DeckModel.h"
#include "FakeDeckInput.h"
#include "Screenshots.h"
#include "WindowLevels.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

using namespace pindory;
using pindory::test::FakeDeckInput;

namespace {

// Three cards on the right edge of a 1440 x 900 laptop: a 204 x 176 panel;
// in its Qt coordinates the pill and slop are (184, 0, 20, 72), the top card
// (4, 12, 200, 48) and the plus control (186, 148, 18, 28).
DeckLayout threeCards()
{
    return DeckLayout::make({ 0, 0, 1440, 900 }, { 0, 0, 1440, 875 }, EdgeSide::right, 3, 3, 0, 200);
}

// A root view that takes left presses, as the deck's buttons do, and paints
// the hittable parts so a screenshot shows them.
class PressCounter : public QWidget {
public:
    // Counts left presses accepted while takesPresses is true.
    int presses = 0;
    // Counts every wheel event that reaches the root view.
    int wheels = 0;

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        ++wheels;
        // Ignored so the event can carry on up to the parent hosting and content views.
        event->ignore();
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // With takesPresses false the press is ignored and climbs to the content view, which
        // reports it to the handler as a mouseDown.
        if (event->button() == Qt::LeftButton && takesPresses) {
            ++presses;
            event->accept();
        } else {
            event->ignore();
        }
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // A 40-alpha black wash over the whole root view.
        painter.fillRect(rect(), QColor(0, 0, 0, 40));
    }

public:
    bool takesPresses = true;
};

struct PanelFixture : ::testing::Test {
    // The fake handler's layout is set before anything asks for it, and the handler is set before
    // the frame. The window must be exposed before QTest clicks reach it.
    void SetUp() override
    {
        input.layout = threeCards();
        root = new PressCounter;
        // The hosting view becomes root's parent and the content view becomes the hosting view's
        // parent. Qt's parent ownership therefore deletes root with the panel, and the fixture
        // keeps only a raw pointer.
        panel.deckContent()->installHosting(new DeckHostingView(root));
        panel.deckContent()->setInputHandler(&input);
        panel.setFrame(input.layout.panelFrame);
        panel.orderFrontRegardless();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    }

    void click(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        // Clicks go to the QWindow rather than to a widget, so they take the path of real mouse
        // input, through the panel's own hit test.
        QTest::mouseClick(panel.windowHandle(), button, {}, at);
    }

    void wheel(QPoint at, QPoint angleDelta, QPoint pixelDelta = {})
    {
        // An angleDelta of 120 is one wheel notch in Qt. An empty pixelDelta makes the event look
        // like a mouse wheel rather than a touchpad.
        QWheelEvent event(QPointF(at), QPointF(panel.mapToGlobal(at)), pixelDelta, angleDelta, Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(panel.windowHandle(), &event);
    }

    // Declared before panel, so it is destroyed after it and the panel's handler pointer stays
    // valid for the panel's whole life.
    FakeDeckInput input;
    DeckPanel panel;
    PressCounter* root = nullptr;
};

TEST(DeckPanelTest, IsAFocuslessFloatingWindowAtDeckLevel)
{
    DeckPanel panel;
    const Qt::WindowFlags flags = panel.windowFlags();
    // Each flag is checked on its own, so a failure prints the flag that is off.
    for (const Qt::WindowType flag :
        { Qt::Tool, Qt::FramelessWindowHint, Qt::WindowStaysOnTopHint, Qt::WindowDoesNotAcceptFocus }) {
        EXPECT_TRUE(flags.testFlag(flag)) << flag;
    }
    EXPECT_TRUE(panel.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(panel.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_FALSE(panel.testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_FALSE(panel.testAttribute(Qt::WA_QuitOnClose));
    EXPECT_EQ(panel.level(), WindowLevels::deck);
    EXPECT_FALSE(panel.canBecomeKey());
    EXPECT_FALSE(panel.canBecomeMain());
    EXPECT_EQ(panel.focusPolicy(), Qt::NoFocus);

    EXPECT_EQ(panel.collectionBehavior(), DeckPanel::CollectionBehavior::fullScreen);
    // The static helper gives fixed numbers for the full-screen and ordinary behaviours. Setting
    // the ordinary value reads back as the ordinary enumerator.
    EXPECT_EQ(int(DeckPanel::collectionBehavior(true)), 337);
    EXPECT_EQ(int(DeckPanel::collectionBehavior(false)), 81);
    panel.setCollectionBehavior(DeckPanel::collectionBehavior(false));
    EXPECT_EQ(panel.collectionBehavior(), DeckPanel::CollectionBehavior::ordinary);

    const Rect frame { 1236, 297.5, 204, 176 }; // threeCards()'s panel: 1440 - 200 - 4 = 1236
    panel.setFrame(frame);
    // The fractional frame is kept exactly, while the widget's size is whole: 204 x 176.
    EXPECT_EQ(panel.frame(), frame);
    EXPECT_EQ(panel.size(), QSize(204, 176));
    // Brought to the front without being activated, in line with the no-focus flags above.
    panel.orderFrontRegardless();
    EXPECT_TRUE(panel.isVisible());
    // The content view fills the panel from its origin.
    EXPECT_EQ(panel.deckContent()->geometry(), QRect(0, 0, 204, 176));
    EXPECT_FALSE(panel.isActiveWindow());
    panel.orderOut();
    EXPECT_FALSE(panel.isVisible());
}

TEST_F(PanelFixture, ClicksOutsideTheHittableRectanglesNeverReachTheDeck)
{
    // Collapsed: only the pill takes clicks, not where the cards would be.
    click({ 50, 30 });
    click({ 150, 150 });
    EXPECT_EQ(root->presses, 0);
    // (190, 30) lies inside the pill and slop rectangle, which spans x 184 to 204 and y 0 to 72.
    click({ 190, 30 });
    EXPECT_EQ(root->presses, 1);
    click({ 183, 30 }); // just left of the slop
    EXPECT_EQ(root->presses, 1);

    // The top card once revealed.
    input.isFan = true;
    input.revealedCount = 1;
    // (50, 30) falls in the top card, which spans x 4 to 204 and y 12 to 60.
    click({ 50, 30 });
    EXPECT_EQ(root->presses, 2);
    click({ 50, 80 }); // the second card, still hidden
    EXPECT_EQ(root->presses, 2);
    // The bridge is the (4, 96, 200, 80) rectangle seen in the input-region test below, spanning y
    // 96 to 176.
    click({ 50, 150 }); // the bridge from the last card to the plus control
    EXPECT_EQ(root->presses, 3);
    click({ 2, 30 }); // the panel's inner margin
    EXPECT_EQ(root->presses, 3);

    // Without a handler the panel takes nothing.
    panel.deckContent()->setInputHandler(nullptr);
    click({ 190, 30 });
    EXPECT_EQ(root->presses, 3);
    pindory::test::saveScreenshot(&panel, QStringLiteral("deck-panel-hit-areas"));
}

TEST_F(PanelFixture, UntakenPressesScrollingAndRightClicksGoToTheHandler)
{
    // The root now refuses presses, so the press inside the pill reaches the handler, with y
    // flipped to panel space: 176 - 30 = 146.
    root->takesPresses = false;
    click({ 190, 30 });
    click({ 50, 30 }); // outside: dropped
    // The press at (195, 70) arrives as 195,106 (176 - 70) and is still reported with
    // consumesMouseDown turned off.
    input.consumesMouseDown = false;
    click({ 195, 70 });
    EXPECT_EQ(input.calls, (QStringList { QStringLiteral("mouseDown 190,146"), QStringLiteral("mouseDown 195,106") }));
    input.calls.clear();

    // A right click on the pill asks the handler for its menu at the global screen point, not at a
    // panel point.
    click({ 190, 30 }, Qt::RightButton);
    const QPoint global = panel.mapToGlobal(QPoint(190, 30));
    ASSERT_EQ(input.calls.size(), 1);
    EXPECT_EQ(input.calls[0], QStringLiteral("pillMenu %1,%2").arg(global.x()).arg(global.y()));
    input.calls.clear();

    // Wheel events reach the views only inside the hittable rectangles.
    wheel({ 190, 30 }, { 0, -120 });
    wheel({ 50, 30 }, { 0, 120 });
    EXPECT_EQ(root->wheels, 1);
    // The hosting view leaves them to the content view, which hands them on:
    // a wheel notch is three lines of 16 points; a touchpad gives points.
    QWheelEvent notch(QPointF(190, 30), QPointF(190, 30), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    // The hosting view leaves the notch unaccepted.
    QCoreApplication::sendEvent(root->parentWidget(), &notch);
    EXPECT_FALSE(notch.isAccepted());
    // The content view turns a notch with no pixel delta into scroll lines times 16 points,
    // negative for a negative angle: with three lines, -120 gives scroll -48. In the touchpad
    // event the pixel delta of 20 wins over the angle delta of 120.
    QCoreApplication::sendEvent(panel.deckContent(), &notch);
    QWheelEvent touchpad(QPointF(190, 30), QPointF(190, 30), QPoint(0, 20), QPoint(0, 120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(panel.deckContent(), &touchpad);
    EXPECT_EQ(input.calls,
        (QStringList {
            QStringLiteral("scroll -%1").arg(QApplication::wheelScrollLines() * 16), QStringLiteral("scroll 20") }));
    input.calls.clear();

    // Enter and leave on the content view are reported as entered and exited, in that order.
    QEnterEvent enter(QPointF(190, 30), QPointF(190, 30), QPointF(panel.mapToGlobal(QPoint(190, 30))));
    QCoreApplication::sendEvent(panel.deckContent(), &enter);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(panel.deckContent(), &leave);
    EXPECT_EQ(input.calls, (QStringList { QStringLiteral("entered"), QStringLiteral("exited") }));
}

TEST_F(PanelFixture, TheInputRegionFollowsTheModel)
{
    DeckContentView* content = panel.deckContent();
    // Collapsed, the region holds only the pill and its slop.
    EXPECT_EQ(content->inputRegion(), QList<QRect> { QRect(184, 0, 20, 72) });

    DeckModel model;
    // From here, each model signal makes the content view rebuild the region from the handler. The
    // fake's state is therefore changed before the signal that triggers the rebuild.
    content->followModel(&model);
    input.isFan = true;
    input.revealedCount = 1;
    model.setPresentation(DeckPresentation::fan);
    // Fanned with one card, the region holds the pill, the top card, the plus control, the bridge
    // down to the plus control, and a full-height strip at the pill's x.
    EXPECT_EQ(content->inputRegion(),
        (QList<QRect> { QRect(184, 0, 20, 72), QRect(4, 12, 200, 48), QRect(186, 148, 18, 28), QRect(4, 96, 200, 80),
            QRect(184, 0, 20, 176) }));
    input.isFan = false;
    input.revealedCount = 0;
    // stepRevealedCount always notifies, so the region is rebuilt back to the pill alone.
    model.stepRevealedCount(0);
    EXPECT_EQ(content->inputRegion(), QList<QRect> { QRect(184, 0, 20, 72) });

    content->setInputHandler(nullptr);
    // Without a handler the region is empty.
    EXPECT_TRUE(content->inputRegion().isEmpty());
}

TEST(DeckContentViewTest, ConvertsBetweenViewAndPanelCoordinates)
{
    // Panel y runs up from the bottom: 176 - 30 = 146.
    EXPECT_EQ(DeckContentView::panelPoint(QPointF(10, 30), 176), QPointF(10, 146));
    // The view top is height - y - h: 176 - 104 - 72 = 0 and 100 - 0 - 10 = 90.
    const struct {
        Rect panel;
        double height;
        QRect view;
    } cases[] = {
        { { 184, 104, 20, 72 }, 176, { 184, 0, 20, 72 } }, { { 0, 0, 10, 10 }, 100, { 0, 90, 10, 10 } },
        { { 0.5, 0.5, 10, 10 }, 100, { 0, 89, 11, 11 } }, // rounded outward
    };
    // For (0.5, 0.5, 10, 10) in a 100-high view the exact rectangle spans x 0.5 to 10.5 and y 89.5
    // to 99.5. Rounding outward gives x 0 to 11 and y 89 to 100.
    for (const auto& c : cases) {
        EXPECT_EQ(DeckContentView::viewRect(c.panel, c.height), c.view);
    }
}

TEST(DeckHostingViewTest, TheRootViewFillsTheHostingViewAndItsContentView)
{
    DeckPanel panel;
    auto* rootView = new QWidget;
    // The hosting view takes the root view as its child, and the content view takes the hosting
    // view, so both are owned through the panel's widget tree.
    auto* hosting = new DeckHostingView(rootView);
    panel.deckContent()->installHosting(hosting);
    EXPECT_EQ(hosting->rootView(), rootView);
    EXPECT_EQ(rootView->parentWidget(), hosting);
    EXPECT_EQ(hosting->parentWidget(), panel.deckContent());
    panel.setFrame(threeCards().panelFrame);
    panel.orderFrontRegardless();
    EXPECT_EQ(hosting->geometry(), QRect(0, 0, 204, 176));
    EXPECT_EQ(rootView->geometry(), QRect(0, 0, 204, 176));
    // The new size reaches the root view only after pending events are processed.
    panel.setFrame(Rect { 1336, 100, 104, 104 });
    QApplication::processEvents();
    EXPECT_EQ(rootView->size(), QSize(104, 104));
}

} // namespace
