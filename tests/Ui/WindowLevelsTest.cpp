/*
 * Builds plain widgets configured as floating windows at three levels and checks that orderFront
 * shows them. It then checks that windowsAbove lists, from lowest to highest, only windows of
 * strictly higher level, with equal-level windows kept in the order they last came forward. A
 * second test checks the flags and attribute that configure sets on a window.
 */
#include "WindowLevels.h"
#include "FloatingWindow.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace pindory;

TEST(WindowLevelsTest, RaisingAWindowRaisesHigherLevelsAgainInLevelOrder)
{
    auto make = [](int level) {
        auto window = std::make_unique<QWidget>();
        FloatingWindow::configure(window.get(), level);
        window->resize(50, 50);
        return window;
    };
    auto deck = make(WindowLevels::deck);
    auto note = make(WindowLevels::notePanel);
    auto library = make(WindowLevels::utility);
    auto settings = make(WindowLevels::utility);
    // This window is never ordered front, and it appears in none of the expected lists.
    auto hiddenToast = make(WindowLevels::utility);

    WindowLevels::orderFront(settings.get());
    WindowLevels::orderFront(library.get());
    WindowLevels::orderFront(deck.get());
    WindowLevels::orderFront(note.get());
    EXPECT_TRUE(note->isVisible());
    // The note panel sits at level 26, below the two utility windows.
    EXPECT_EQ(WindowLevels::level(note.get()), 26);

    // Above a note: the two level-27 windows, settings first (it came forward first).
    EXPECT_EQ(WindowLevels::windowsAbove(note.get()), (QList<QWidget*> { settings.get(), library.get() }));
    EXPECT_EQ(WindowLevels::windowsAbove(deck.get()), (QList<QWidget*> { note.get(), settings.get(), library.get() }));
    // Bringing settings forward again moves it after library among the level-27 windows.
    WindowLevels::orderFront(settings.get());
    EXPECT_EQ(WindowLevels::windowsAbove(note.get()), (QList<QWidget*> { library.get(), settings.get() }));
    // Settings is now later, yet it is not listed above library, because only strictly higher
    // levels count.
    EXPECT_TRUE(WindowLevels::windowsAbove(library.get()).isEmpty());
}

TEST(FloatingWindowTest, MakesAFramelessToolWindowThatStaysOnTop)
{
    QWidget window;
    FloatingWindow::configure(&window, WindowLevels::notePanel, false);
    const Qt::WindowFlags flags = window.windowFlags();
    // Masking with WindowType_Mask separates the window type from the hint bits, so the check
    // requires exactly Tool.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(flags & Qt::WindowDoesNotAcceptFocus);
    // With this attribute off, closing the window does not count towards quitting the application.
    EXPECT_FALSE(window.testAttribute(Qt::WA_QuitOnClose));
    window.show(); // offscreen: the workspace hints are skipped without X11
    EXPECT_TRUE(window.isVisible());
}
