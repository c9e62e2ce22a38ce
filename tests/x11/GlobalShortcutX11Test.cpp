#include "HotKeyCenter.h"
#include "X11GlobalShortcutService.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStringList>
#include <QTest>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace pindory;

namespace {

// Presses a combination through the X server's test extension, as a user would.
bool press(const char* combination)
{
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QLatin1String(combination)}) == 0;
}

class GlobalShortcutX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            GTEST_SKIP() << "needs the xcb platform";
        }
        service = std::make_unique<X11GlobalShortcutService>();
        centre = std::make_unique<HotKeyCenter>(*service);
        centre->onNewNote = [this] { calls.append(QStringLiteral("newNote")); };
        centre->onAllNotes = [this] { calls.append(QStringLiteral("allNotes")); };
        centre->onArchive = [this] { calls.append(QStringLiteral("archive")); };
    }

    void TearDown() override
    {
        centre.reset();
        service.reset();
    }

    void aRegisteredCombinationReachesItsCallback();
    void aCombinationHeldByAnotherClientFailsAndTheOthersStillWork();
    void capsLockDoesNotStopTheCombination();

    std::unique_ptr<X11GlobalShortcutService> service;
    std::unique_ptr<HotKeyCenter> centre;
    QStringList calls;
};

void GlobalShortcutX11Test::aRegisteredCombinationReachesItsCallback()
{
    centre->registerHotKeys();
    ASSERT_EQ(centre->serviceState().registrations().size(), 3);

    ASSERT_TRUE(press("ctrl+alt+n"));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !calls.isEmpty(); }, 5000));
    EXPECT_EQ(calls, QStringList{QStringLiteral("newNote")});

    calls.clear();
    ASSERT_TRUE(press("ctrl+alt+l"));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !calls.isEmpty(); }, 5000));
    EXPECT_EQ(calls, QStringList{QStringLiteral("archive")});

    // Without the modifiers the key is not taken.
    calls.clear();
    ASSERT_TRUE(press("n"));
    QTest::qWait(200);
    EXPECT_TRUE(calls.isEmpty());

    // After tear-down the combination is free again.
    centre->tearDown();
    ASSERT_TRUE(press("ctrl+alt+n"));
    QTest::qWait(200);
    EXPECT_TRUE(calls.isEmpty());
}

void GlobalShortcutX11Test::aCombinationHeldByAnotherClientFailsAndTheOthersStillWork()
{
    calls.clear();
    centre->tearDown();
    // A second client takes Ctrl+Alt+A first.
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(other), 0);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    const auto keyA = static_cast<xcb_keycode_t>(X11GlobalShortcutService::xKeyCode(HotKeyCenter::keyCodeA));
    xcb_generic_error_t* error = xcb_request_check(
        other, xcb_grab_key_checked(other, 1, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, keyA, XCB_GRAB_MODE_ASYNC,
                                    XCB_GRAB_MODE_ASYNC));
    ASSERT_EQ(error, nullptr);

    centre->registerHotKeys();
    EXPECT_EQ(centre->serviceState().registrations().size(), 2);

    ASSERT_TRUE(press("ctrl+alt+a"));
    QTest::qWait(300);
    EXPECT_TRUE(calls.isEmpty());

    ASSERT_TRUE(press("ctrl+alt+n"));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !calls.isEmpty(); }, 5000));
    EXPECT_EQ(calls, QStringList{QStringLiteral("newNote")});

    // Our failed registration released only its own grabs: the other client's
    // grab stands, so a second attempt is refused as well.
    centre->registerHotKeys();
    EXPECT_EQ(centre->serviceState().registrations().size(), 2);

    xcb_disconnect(other);
    // Once the other client is gone, the combination can be had.
    centre->registerHotKeys();
    EXPECT_EQ(centre->serviceState().registrations().size(), 3);
    calls.clear();
    ASSERT_TRUE(press("ctrl+alt+a"));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !calls.isEmpty(); }, 5000));
    EXPECT_EQ(calls, QStringList{QStringLiteral("allNotes")});
}

void GlobalShortcutX11Test::capsLockDoesNotStopTheCombination()
{
    calls.clear();
    centre->registerHotKeys();
    ASSERT_TRUE(press("Caps_Lock"));
    ASSERT_TRUE(press("ctrl+alt+n"));
    const bool arrived = QTest::qWaitFor([this] { return !calls.isEmpty(); }, 5000);
    press("Caps_Lock");
    EXPECT_TRUE(arrived);
    EXPECT_EQ(calls, QStringList{QStringLiteral("newNote")});
}

// One test, run step by step: grabs belong to the whole X server, and the
// test runner starts every test as a process of its own, in parallel.
TEST_F(GlobalShortcutX11Test, GlobalHotKeysOnTheXServer)
{
    {
        SCOPED_TRACE("a registered combination");
        aRegisteredCombinationReachesItsCallback();
    }
    {
        SCOPED_TRACE("caps lock");
        capsLockDoesNotStopTheCombination();
    }
    {
        SCOPED_TRACE("held by another client");
        aCombinationHeldByAnotherClientFailsAndTheOthersStillWork();
    }
}

} // namespace
