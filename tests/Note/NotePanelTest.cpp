/*
 * Tests for NotePanel, the floating window a note lives in, and for NoteDisplayID. A panel opens
 * at its given frame, sits at window level 26 and has a minimum size. Closing through its close
 * button passes through a CloseGuard, and moves and resizes are signalled only while it is shown.
 * A WindowDragHandle placed in its content drags the whole window.
 */
#include "NotePanel.h"
#include "NoteDisplayID.h"
#include "NoteWindowFill.h"
#include "WindowDragHandle.h"
#include "WindowLevels.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace pindory;

TEST(NoteDisplayIDTest, EightUpperCaseHexDigitsOrZero)
{
    struct Case {
        std::optional<quint32> number;
        const char* id;
    };
    // Numbers become eight zero-padded upper-case hex digits, so 0 gives "00000000". Only a screen
    // without a number, or no screen at all, gives "0".
    const Case cases[] = {
        { 1u, "00000001" },
        { 0xABCDEFu, "00ABCDEF" },
        { 0xFFFFFFFFu, "FFFFFFFF" },
        { 0u, "00000000" },
        { std::nullopt, "0" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NoteDisplayID::from(Screen { QStringLiteral("A"), {}, {}, c.number }), QLatin1String(c.id));
    }
    EXPECT_EQ(NoteDisplayID::from(std::optional<Screen>()), QStringLiteral("0"));
}

TEST(NotePanelTest, IsAFloatingPanelAtLevel26WithAMinimumSize)
{
    NotePanel panel(Rect { 100, 200, 280, 360 });
    EXPECT_EQ(panel.frame(), (Rect { 100, 200, 280, 360 }));
    EXPECT_EQ(WindowLevels::level(&panel), 26);
    EXPECT_EQ(panel.minimumSize(), QSize(240, 220));
    EXPECT_TRUE(panel.windowFlags() & Qt::WindowStaysOnTopHint);
    // The panel stays on top yet still accepts focus, so the user can type into it.
    EXPECT_FALSE(panel.windowFlags() & Qt::WindowDoesNotAcceptFocus);

    auto* content = new QWidget;
    panel.setContentView(content);
    auto* accessory = new QWidget;
    accessory->resize(30, 28);
    panel.addLeftTitlebarAccessory(accessory);
    panel.show();
    // The content fills the whole 280×360 frame, title strip included.
    EXPECT_EQ(content->geometry(), QRect(0, 0, 280, 360));
    // Close control on the left of the title strip, the accessory right after it.
    const QRect close = panel.closeButton()->geometry();
    // The close control lies within the first 12 pixels, and the accessory starts to its right
    // inside the title strip.
    EXPECT_LT(close.left(), 12);
    EXPECT_LT(close.right(), accessory->geometry().left());
    EXPECT_EQ(accessory->geometry().top(), 0);
    EXPECT_LE(accessory->geometry().bottom(), NotePanel::titlebarHeight);

    // A fill applied to the content is read back through the panel.
    NoteWindowFill::apply(content, QColor(0xB7D4F2));
    EXPECT_EQ(NoteWindowFill::color(&panel), QColor(0xB7D4F2));
}

TEST(NotePanelTest, ReportsMovesAndResizesOnlyWhileShown)
{
    NotePanel panel(Rect { 100, 200, 280, 360 });
    QSignalSpy moved(&panel, &NotePanel::moved);
    QSignalSpy resized(&panel, &NotePanel::resized);
    // A setFrame before show moves the panel but is not signalled.
    panel.setFrame(Rect { 110, 200, 280, 360 });
    panel.show();
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(resized.count(), 0);
    panel.setFrame(Rect { 120, 200, 280, 360 });
    EXPECT_EQ(moved.count(), 1);
    panel.setFrame(Rect { 120, 200, 300, 360 });
    EXPECT_EQ(resized.count(), 1);
    // Setting the same frame again emits neither signal.
    panel.setFrame(Rect { 120, 200, 300, 360 });
    EXPECT_EQ(moved.count() + resized.count(), 2);
}

TEST(NotePanelTest, ThePerformedCloseAsksFirstAndAPlainCloseDoesNot)
{
    // Counts each question and answers with allow, so the test can refuse a close first and allow
    // it later.
    struct Guard : NotePanel::CloseGuard {
        int asked = 0;
        bool allow = false;
        bool shouldClose() override
        {
            ++asked;
            return allow;
        }
    } guard;
    int& asked = guard.asked;
    bool& allow = guard.allow;
    NotePanel panel(Rect { 100, 200, 280, 360 });
    panel.setCloseGuard(&guard);
    QSignalSpy willClose(&panel, &NotePanel::willClose);
    panel.show();

    // Clicking the close button asks the guard. Refused, the panel stays visible and willClose is
    // not emitted.
    QTest::mouseClick(panel.closeButton(), Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(willClose.count(), 0);
    EXPECT_TRUE(panel.isVisible());

    allow = true;
    // performClose asks the guard again. Allowed, the panel emits willClose and hides.
    panel.performClose();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(willClose.count(), 1);
    EXPECT_FALSE(panel.isVisible());

    panel.show();
    panel.hide(); // hidden, not closed: no close step at all
    EXPECT_EQ(willClose.count(), 1);
    // close() on a hidden panel skips the guard but still emits willClose.
    panel.close(); // a hidden window can still be closed, plainly
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(willClose.count(), 2);
}

TEST(NotePanelTest, DraggingTheHandleMovesTheWindow)
{
    NotePanel panel(Rect { 100, 200, 280, 360 });
    auto* handle = new WindowDragHandle;
    handle->resize(100, 22);
    panel.setContentView(handle);
    panel.show();
    const QPoint start = panel.pos();
    // A drag from (10,10) to (40,30) is 30 by 20 pixels, and the window moves by exactly that.
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(handle, QPoint(40, 30));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(40, 30));
    EXPECT_EQ(panel.pos(), start + QPoint(30, 20));
    // After the release, the handle shows an open-hand cursor.
    EXPECT_EQ(handle->cursor().shape(), Qt::OpenHandCursor);
}
