/*
 * Tests for the note-delete toast. frameNear works out a 236×48 frame centred under a given window
 * frame, and show builds a panel at that frame and displays it. A ManualClock drives the
 * ten-second expiry: the toast hides itself before it emits expired, and a second show replaces
 * both the panel and the timer. Undo comes from the button or Ctrl+Z and leaves the toast up;
 * dismiss stops the expiry for good.
 */
#include "NoteDeleteToast.h"
#include "DeleteToastView.h"
#include "ManualClock.h"
#include "ScreenCoordinates.h"
#include "Screenshots.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace pindory;

namespace {

// Converts the panel's Qt geometry back into the Rect space that frameNear uses, so a shown frame
// can be compared with a computed one.
Rect panelFrame(const NoteDeleteToast& toast)
{
    return ScreenCoordinates::fromQt(QRectF(toast.panel()->geometry()));
}

} // namespace

TEST(NoteDeleteToastTest, SitsCentredBelowTheWindowAndNeverLowerThan32)
{
    struct Case {
        Rect window;
        Rect toast;
    };
    // Each expected frame follows x = window.x + (window.width − 236) / 2 and y = max(32, window.y
    // − 12 − 48). For the second case that gives 100 + 22 = 122 and 400 − 60 = 340. In the first
    // case 50 − 60 falls under 32, so y is held at 32.
    const Case cases[] = {
        { Rect { 100, 50, 280, 360 }, Rect { 122, 32, 236, 48 } }, // 50 - 60 is below the floor
        { Rect { 100, 400, 280, 360 }, Rect { 122, 340, 236, 48 } }, // 12 below the bottom edge
        { Rect { 0, 92, 300, 200 }, Rect { 32, 32, 236, 48 } }, // exactly at the floor
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NoteDeleteToast::frameNear(c.window), c.toast);
    }

    ManualClock clock;
    NoteDeleteToast toast(clock);
    EXPECT_FALSE(toast.isShown());
    // Uses the same window as the second case, so the shown panel must land on frameNear's result
    // for it.
    toast.show(Rect { 100, 400, 280, 360 });
    ASSERT_TRUE(toast.isShown());
    EXPECT_TRUE(toast.panel()->isVisible());
    EXPECT_EQ(panelFrame(toast), (Rect { 122, 340, 236, 48 }));
}

TEST(NoteDeleteToastTest, ExpiresAfterTenSecondsDismissingItselfFirst)
{
    ManualClock clock;
    NoteDeleteToast toast(clock);
    int expired = 0;
    bool shownWhenExpired = true;
    // Records whether the toast still counted as shown when expired fired, which shows that it
    // dismisses itself before signalling.
    QObject::connect(&toast, &NoteDeleteToast::expired, &toast, [&] {
        ++expired;
        shownWhenExpired = toast.isShown();
    });
    toast.show(Rect { 0, 300, 280, 360 });
    // Held as a QPointer so the check after expiry would notice a deleted panel instead of reading
    // freed memory.
    QPointer<QWidget> panel = toast.panel();
    // At 9.999 s the toast is still up. The next 0.001 s reaches exactly ten seconds, the point
    // where expiry fires.
    clock.advance(9.999);
    EXPECT_EQ(expired, 0);
    EXPECT_TRUE(toast.isShown());
    clock.advance(0.001);
    EXPECT_EQ(expired, 1);
    EXPECT_FALSE(shownWhenExpired);
    EXPECT_FALSE(toast.isShown());
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->isVisible());
    // Twenty more seconds bring no second expiry, so the timer is not re-armed.
    clock.advance(20);
    EXPECT_EQ(expired, 1);
}

TEST(NoteDeleteToastTest, ASecondShowReplacesTheFirstWithoutItsExpiry)
{
    ManualClock clock;
    NoteDeleteToast toast(clock);
    int firstExpired = 0;
    int secondExpired = 0;
    // Each show has its own listener; an expiry of the first would reach the second's.
    QMetaObject::Connection first
        = QObject::connect(&toast, &NoteDeleteToast::expired, &toast, [&] { ++firstExpired; });
    toast.show(Rect { 0, 300, 280, 360 });
    QPointer<QWidget> firstPanel = toast.panel();
    clock.advance(6);
    QObject::disconnect(first);
    QObject::connect(&toast, &NoteDeleteToast::expired, &toast, [&] { ++secondExpired; });
    // The second show comes six seconds in. A single pending timer shows the first one was
    // cancelled, and x 422 is 400 + 22 from the new window.
    toast.show(Rect { 400, 300, 280, 360 });
    EXPECT_FALSE(firstPanel && firstPanel->isVisible());
    EXPECT_NE(toast.panel(), firstPanel.data());
    EXPECT_EQ(panelFrame(toast).x, 422);
    EXPECT_EQ(clock.pendingCount(), 1);

    clock.advance(4); // the first period would have ended here
    EXPECT_EQ(firstExpired, 0);
    EXPECT_EQ(secondExpired, 0);
    clock.advance(6); // ten seconds after the second show
    EXPECT_EQ(firstExpired, 0);
    EXPECT_EQ(secondExpired, 1);
}

TEST(NoteDeleteToastTest, UndoByButtonOrCtrlZCallsBackAndDismissNeverExpires)
{
    ManualClock clock;
    NoteDeleteToast toast(clock);
    QSignalSpy undone(&toast, &NoteDeleteToast::undoRequested);
    QSignalSpy expired(&toast, &NoteDeleteToast::expired);
    toast.show(Rect { 0, 300, 280, 360 });
    // The undo button and the Ctrl+Z handling belong to the panel's DeleteToastView child.
    auto* view = toast.panel()->findChild<DeleteToastView*>();
    ASSERT_NE(view, nullptr);
    const QString shot = test::saveScreenshot(toast.panel(), QStringLiteral("delete-toast"));
    EXPECT_FALSE(shot.isEmpty());

    QTest::mouseClick(view->undoButton(), Qt::LeftButton);
    EXPECT_EQ(undone.count(), 1);
    EXPECT_TRUE(toast.isShown()); // Undo's owner dismisses the toast itself
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undone.count(), 2);
    // Ctrl+Shift+Z is a different shortcut and must not count as undo.
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(undone.count(), 2);

    toast.dismiss();
    toast.dismiss(); // nothing shown: nothing happens
    EXPECT_FALSE(toast.isShown());
    // Once dismissed, the toast emits no expiry even thirty seconds later.
    clock.advance(30);
    EXPECT_EQ(expired.count(), 0);
}
