#include "FakeDesktopPortal.h"
#include "GlobalShortcutChoice.h"
#include "HotKeyCenter.h"
#include "PortalGlobalShortcutService.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

using namespace pindory;

// The hot-key centre over the desktop portal: its three hot keys are bound in
// one session, and one activation of a shortcut emits the centre's signal once,
// after the portal's signal has been dispatched.
TEST(HotKeyCenterPortalTest, EachActivationRunsItsCallbackOnce)
{
    if (!QDBusConnection::sessionBus().isConnected()) {
        GTEST_SKIP() << "no session bus (run inside scripts/session)";
    }
    FakeDesktopPortal portal;
    PortalGlobalShortcutService service(
        QDBusConnection::sessionBus(), portal.service(), GlobalShortcutChoice::portalShortcuts());
    HotKeyCenter centre(service);
    QStringList calls;
    QObject::connect(
        &centre, &HotKeyCenter::newNoteRequested, &centre, [&] { calls.append(QStringLiteral("newNote")); });
    QObject::connect(
        &centre, &HotKeyCenter::allNotesRequested, &centre, [&] { calls.append(QStringLiteral("allNotes")); });
    QObject::connect(
        &centre, &HotKeyCenter::archiveRequested, &centre, [&] { calls.append(QStringLiteral("archive")); });

    centre.registerHotKeys();
    ASSERT_EQ(centre.serviceState().registrations().size(), 3);
    const QDeadlineTimer deadline(10000);
    while (!service.isSettled() && !deadline.hasExpired()) {
        QTest::qWait(5);
    }
    ASSERT_TRUE(service.isSettled());
    for (const auto registration : centre.serviceState().registrations()) {
        EXPECT_TRUE(service.isBound(registration));
    }

    const struct {
        const char* shortcutId;
        const char* callback;
    } cases[] = { { "archive", "archive" }, { "new-note", "newNote" }, { "all-notes", "allNotes" } };
    for (const auto& c : cases) {
        calls.clear();
        portal.activate(QLatin1String(c.shortcutId), portal.sessionHandle());
        // A round trip to the portal: its signals have arrived, and the
        // centre's queued signal comes on the next turn.
        PortalGlobalShortcutService::available(QDBusConnection::sessionBus(), portal.service(), 10000);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(calls, QStringList { QLatin1String(c.callback) }) << c.shortcutId;
    }

    // Torn down, the session is closed and activations reach nothing.
    const QString session = portal.sessionHandle();
    centre.tearDown();
    calls.clear();
    portal.activate(QStringLiteral("archive"), session);
    PortalGlobalShortcutService::available(QDBusConnection::sessionBus(), portal.service(), 10000);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(calls.isEmpty());
    const QDeadlineTimer closing(10000);
    while (portal.calls().constLast().method != QLatin1String("Close") && !closing.hasExpired()) {
        QTest::qWait(5);
    }
    EXPECT_EQ(portal.calls().constLast().method, QStringLiteral("Close"));
    EXPECT_EQ(portal.calls().constLast().sessionHandle, session);
}
