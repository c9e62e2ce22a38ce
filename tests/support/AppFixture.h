#pragma once

// Header only: include it from test programs that link the store and the
// preferences (the support library itself sits below them).

#include "AppSettings.h"
#include "FakeLoginItemService.h"
#include "FakeNoteOpening.h"
#include "FakeScreenCatalog.h"
#include "FakeSecretStore.h"
#include "FakeWorkspace.h"
#include "ManualClock.h"
#include "NoteStore.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace pindory::test {

// An in-memory store, preferences over it and the platform fakes, as the
// application shell would hand them to windows and models.
class AppFixture : public ::testing::Test {
protected:
    // The one screen of the fake catalog: number 1, 1440 x 900.
    static Screen mainScreen()
    {
        return Screen { QStringLiteral("A"), Rect { 0, 0, 1440, 900 }, Rect { 0, 0, 1440, 875 }, 1u };
    }

    // The screens of the fake catalog, main screen first.
    virtual QList<Screen> initialScreens() const { return { mainScreen() }; }

    void SetUp() override
    {
        store = std::make_shared<NoteStore>(NoteStore::inMemory, secrets, clock);
        settings = std::make_shared<AppSettings>(store, loginItems);
        screens = std::make_unique<FakeScreenCatalog>(initialScreens());
        opener = std::make_unique<FakeNoteOpening>();
    }

    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    ManualClock clock;
    FakeSecretStore secrets;
    FakeLoginItemService loginItems;
    FakeWorkspace workspace;
    std::shared_ptr<NoteStore> store;
    std::shared_ptr<AppSettings> settings;
    std::unique_ptr<FakeScreenCatalog> screens;
    std::unique_ptr<FakeNoteOpening> opener;
};

} // namespace pindory::test
