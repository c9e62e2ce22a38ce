/*
 * Test fixture that builds a PindoryApp over fake services, a manual clock and an in-memory
 * NoteStore, and records what the app does. SetUp makes the store and the two-screen catalog and
 * routes the system log into logLines; a test may add notes or set storeFailure before calling
 * launch, which hands over the services and runs applicationDidFinishLaunching. The Stores opener
 * and the launchFinished handler both append to events, so tests can check the order of opening
 * and notice, while exitRequested codes go to exitCodes. TearDown destroys the app and flushes
 * deferred deletions before the log sink is cleared.
 */
#pragma once

#include "AppSettings.h"
#include "CryptoBoxError.h"
#include "FakeFullScreenMonitor.h"
#include "FakeGlobalShortcutService.h"
#include "FakeLoginItemService.h"
#include "FakePointerMonitor.h"
#include "FakeScreenCatalog.h"
#include "FakeSecretStore.h"
#include "FakeStatusItem.h"
#include "FakeWorkspace.h"
#include "LogCapture.h"
#include "ManualClock.h"
#include "NoteStore.h"
#include "PindoryApp.h"
#include "StoreOpener.h"
#include "SystemLog.h"

#include <QCoreApplication>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace pindory::test {

// The shell over an in-memory store, two fake screens and fake services. The
// store exists before launch so that a test can put notes in it first.
class ShellFixture : public ::testing::Test {
protected:
    // Hands the shell the fixture's store, or throws the failure the test set.
    class Stores : public StoreOpener {
    public:
        explicit Stores(ShellFixture& fixture)
            : m_fixture(fixture)
        {
        }

        // Each call is logged as "openStore" before the failure check, so a failed open still
        // shows in events; with no failure set, every call returns the same shared store.
        std::shared_ptr<NoteStore> open() override
        {
            m_fixture.events.append(QStringLiteral("openStore"));
            // Throws a copy of the stored error, so storeFailure stays set and every later open
            // fails too.
            if (m_fixture.storeFailure) {
                throw *m_fixture.storeFailure;
            }
            return m_fixture.store;
        }

    private:
        // A reference, so the fixture must outlive this opener; as a member of the fixture it
        // does.
        ShellFixture& m_fixture;
    };

    // A 1440 x 900 screen at the origin (number 1) and a 1920 x 1080 screen to its right (number 2).
    static Screen screenA()
    {
        // Screen A's second rectangle is 25 pixels shorter than its frame, while B's two
        // rectangles are equal.
        return Screen { QStringLiteral("A"), Rect { 0, 0, 1440, 900 }, Rect { 0, 0, 1440, 875 }, 1u };
    }
    static Screen screenB()
    {
        return Screen { QStringLiteral("B"), Rect { 1440, 0, 1920, 1080 }, Rect { 1440, 0, 1920, 1080 }, 0xBEEFu };
    }

    void SetUp() override
    {
        // The store shares secrets and clock, which are declared and so constructed earlier.
        store = std::make_shared<NoteStore>(NoteStore::inMemory, secrets, clock);
        screens = std::make_unique<FakeScreenCatalog>(QList<Screen> { screenA(), screenB() });
        SystemLog::setSinkForTesting(&logCapture);
    }

    void TearDown() override
    {
        // The app goes first, while the log sink and the fake services it points to are still
        // alive.
        app.reset();
        // Deletes objects the app scheduled with deleteLater, so none outlive the test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SystemLog::setSinkForTesting(nullptr);
    }

    PindoryApp::Services services()
    {
        PindoryApp::Services s;
        // Raw pointers into the fixture; each launch's services stay valid as long as the fixture
        // does.
        s.stores = &stores;
        s.loginItems = &loginItems;
        s.screens = screens.get();
        s.shortcuts = &shortcuts;
        s.clock = &clock;
        s.workspace = &workspace;
        s.pointer = &pointer;
        s.fullScreens = &fullScreens;
        // A panel is running.
        s.statusItem = std::make_unique<FakeStatusItem>();
        return s;
    }

    PindoryApp& launch()
    {
        app = std::make_unique<PindoryApp>(services());
        // Using the app as the context ends these connections when the app is destroyed.
        QObject::connect(app.get(), &PindoryApp::launchFinished, app.get(), [this] {
            events.append(QStringLiteral("notice"));
            if (onNotice) {
                onNotice();
            }
        });
        QObject::connect(
            app.get(), &PindoryApp::exitRequested, app.get(), [this](int exitCode) { exitCodes.append(exitCode); });
        // Called after the connections so that signals emitted during launch are recorded.
        app->applicationDidFinishLaunching();
        return *app;
    }

    // Lets queued work (hot-key tasks, deferred deletions) run.
    static void runPending()
    {
        QCoreApplication::processEvents();
        // processEvents does not deliver DeferredDelete events, so they are sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QUuid addNote(NoteColor color, const Rect& frame, const QString& displayID = QStringLiteral("00000001"))
    {
        return store->createNote(color, frame, displayID).id;
    }

    ManualClock clock;
    Stores stores { *this };
    FakeSecretStore secrets;
    FakeLoginItemService loginItems;
    FakeWorkspace workspace;
    FakeGlobalShortcutService shortcuts;
    FakePointerMonitor pointer;
    FakeFullScreenMonitor fullScreens;
    std::shared_ptr<NoteStore> store;
    std::unique_ptr<FakeScreenCatalog> screens;
    // Empty means the opener succeeds; a value makes every open throw it.
    std::optional<CryptoBoxError> storeFailure;
    std::function<void()> onNotice;
    QStringList events;
    QList<int> exitCodes;
    QStringList logLines;
    // Declared after logLines so it binds to a list that is already constructed.
    LogCapture logCapture { logLines };
    std::unique_ptr<PindoryApp> app;
};

} // namespace pindory::test
