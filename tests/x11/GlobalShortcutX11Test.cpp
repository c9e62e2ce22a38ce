#include "HotKeyCenter.h"
#include "X11GlobalShortcutService.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QStringList>
#include <QTest>

#include <xcb/xcb.h>
// The C header names a field "explicit".
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace pindory;

namespace {

// Drives the keyboard through the X server's test extension, as a user would.
bool xdotool(const QStringList& arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

// Presses and releases a combination.
bool press(const char* combination)
{
    return xdotool({ QStringLiteral("key"), QLatin1String(combination) });
}

// Counts the presses and releases of one key that reach the application
// (auto-repeats included), before any other filter sees them; takes none.
class KeyEventCounter : public QAbstractNativeEventFilter {
public:
    explicit KeyEventCounter(xcb_keycode_t key)
        : m_key(key)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~KeyEventCounter() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const auto* key = static_cast<const xcb_key_press_event_t*>(message);
        const quint8 type = event->response_type & 0x7f;
        if (type == XCB_KEY_PRESS && key->detail == m_key) {
            ++presses;
        } else if (type == XCB_KEY_RELEASE && key->detail == m_key) {
            ++releases;
        }
        return false;
    }

    int presses = 0;
    int releases = 0;

private:
    xcb_keycode_t m_key;
};

// How the X server repeats a held key to this application: detectable
// auto-repeat sends presses alone, else each repeat is a release and a press
// with one time stamp (the toolkit's own setting). True when the server took it.
bool setDetectableAutoRepeat(bool on)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) {
        return false;
    }
    xcb_xkb_use_extension_reply_t* extension = xcb_xkb_use_extension_reply(
        connection, xcb_xkb_use_extension(connection, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr);
    const bool supported = extension && extension->supported;
    std::free(extension);
    if (!supported) {
        return false;
    }
    const uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    xcb_xkb_per_client_flags_reply_t* flags = xcb_xkb_per_client_flags_reply(connection,
        xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD, flag, on ? flag : 0, 0, 0, 0), nullptr);
    const bool done = flags && (flags->supported & flag) != 0 && ((flags->value & flag) != 0) == on;
    std::free(flags);
    return done;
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
        QObject::connect(centre.get(), &HotKeyCenter::newNoteRequested, centre.get(),
            [this] { calls.append(QStringLiteral("newNote")); });
        QObject::connect(centre.get(), &HotKeyCenter::allNotesRequested, centre.get(),
            [this] { calls.append(QStringLiteral("allNotes")); });
        QObject::connect(centre.get(), &HotKeyCenter::archiveRequested, centre.get(),
            [this] { calls.append(QStringLiteral("archive")); });
    }

    void TearDown() override
    {
        centre.reset();
        service.reset();
    }

    void aRegisteredCombinationReachesItsCallback();
    void aCombinationHeldByAnotherClientFailsAndTheOthersStillWork();
    void capsLockDoesNotStopTheCombination();
    void aHeldCombinationIsOnePress(bool detectableAutoRepeat);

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
    EXPECT_EQ(calls, QStringList { QStringLiteral("newNote") });

    calls.clear();
    ASSERT_TRUE(press("ctrl+alt+l"));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !calls.isEmpty(); }, 5000));
    EXPECT_EQ(calls, QStringList { QStringLiteral("archive") });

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
    xcb_generic_error_t* error = xcb_request_check(other,
        xcb_grab_key_checked(
            other, 1, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, keyA, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    ASSERT_EQ(error, nullptr);

    centre->registerHotKeys();
    EXPECT_EQ(centre->serviceState().registrations().size(), 2);

    ASSERT_TRUE(press("ctrl+alt+a"));
    QTest::qWait(300);
    EXPECT_TRUE(calls.isEmpty());

    ASSERT_TRUE(press("ctrl+alt+n"));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !calls.isEmpty(); }, 5000));
    EXPECT_EQ(calls, QStringList { QStringLiteral("newNote") });

    // Our failed registration released only its own grabs: the other client's
    // grab stands, so a second attempt is refused as well.
    centre->registerHotKeys();
    EXPECT_EQ(centre->serviceState().registrations().size(), 2);

    // The server drops a closed connection's grabs in its own time; letting go
    // first, and waiting for the server to have done it, leaves no race.
    xcb_ungrab_key(other, keyA, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1);
    std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
    xcb_disconnect(other);
    // Once the other client is gone, the combination can be had.
    centre->registerHotKeys();
    EXPECT_EQ(centre->serviceState().registrations().size(), 3);
    calls.clear();
    ASSERT_TRUE(press("ctrl+alt+a"));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !calls.isEmpty(); }, 5000));
    EXPECT_EQ(calls, QStringList { QStringLiteral("allNotes") });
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
    EXPECT_EQ(calls, QStringList { QStringLiteral("newNote") });
}

void GlobalShortcutX11Test::aHeldCombinationIsOnePress(bool detectableAutoRepeat)
{
    calls.clear();
    centre->registerHotKeys();
    ASSERT_EQ(centre->serviceState().registrations().size(), 3);
    const auto keyN = static_cast<xcb_keycode_t>(X11GlobalShortcutService::xKeyCode(HotKeyCenter::keyCodeN));

    // The server repeats a held N: auto-repeat is on, for that key too.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(connection), 0);
    xcb_get_keyboard_control_reply_t* control
        = xcb_get_keyboard_control_reply(connection, xcb_get_keyboard_control(connection), nullptr);
    ASSERT_NE(control, nullptr);
    const bool repeats = control->global_auto_repeat == XCB_AUTO_REPEAT_MODE_ON
        && (control->auto_repeats[keyN / 8] & (1u << (keyN % 8))) != 0;
    std::free(control);
    xcb_disconnect(connection);
    ASSERT_TRUE(repeats) << "the X server does not repeat held keys";
    ASSERT_TRUE(setDetectableAutoRepeat(detectableAutoRepeat));

    // Installed after the service's filter, so it sees every event first.
    KeyEventCounter keyEvents(keyN);

    // Held for 1.5 s, and at least until the server has repeated it a few times.
    QElapsedTimer held;
    ASSERT_TRUE(xdotool({ QStringLiteral("keydown"), QStringLiteral("ctrl+alt+n") }));
    held.start();
    const bool repeated = QTest::qWaitFor([&] { return held.elapsed() >= 1500 && keyEvents.presses >= 4; }, 20000);
    const int releasesWhileHeld = keyEvents.releases;
    ASSERT_TRUE(xdotool({ QStringLiteral("keyup"), QStringLiteral("ctrl+alt+n") }));
    ASSERT_TRUE(repeated) << "presses of N seen: " << keyEvents.presses;
    // The repeats came in the form asked for.
    EXPECT_EQ(releasesWhileHeld == 0, detectableAutoRepeat) << "releases while held: " << releasesWhileHeld;
    // Ctrl+Alt+L after it marks the end: every event of the held key comes
    // before that press, and every call it asked for before its call.
    ASSERT_TRUE(press("ctrl+alt+l"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return calls.contains(QStringLiteral("archive")); }, 5000));
    EXPECT_EQ(calls, (QStringList { QStringLiteral("newNote"), QStringLiteral("archive") }))
        << "presses of N seen: " << keyEvents.presses;

    // Two presses, each released before the next, are two calls.
    calls.clear();
    ASSERT_TRUE(press("ctrl+alt+n"));
    ASSERT_TRUE(press("ctrl+alt+n"));
    ASSERT_TRUE(press("ctrl+alt+l"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return calls.contains(QStringLiteral("archive")); }, 5000));
    EXPECT_EQ(calls, (QStringList { QStringLiteral("newNote"), QStringLiteral("newNote"), QStringLiteral("archive") }));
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
    for (const bool detectable : { false, true }) {
        SCOPED_TRACE(detectable ? "a held combination, repeated as presses"
                                : "a held combination, repeated as release and press pairs");
        aHeldCombinationIsOnePress(detectable);
    }
    // Back to the toolkit's own setting.
    setDetectableAutoRepeat(false);
    {
        SCOPED_TRACE("held by another client");
        aCombinationHeldByAnotherClientFailsAndTheOthersStillWork();
    }
}

} // namespace
