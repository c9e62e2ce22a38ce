#pragma once

#include "AppSettings.h"
#include "FakeLoginItemService.h"
#include "FakeNoteOpening.h"
#include "FakeScreenCatalog.h"
#include "FakeSecretStore.h"
#include "FakeWorkspace.h"
#include "LibraryModel.h"
#include "ManualClock.h"
#include "NoteStore.h"

#include <QApplication>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace pindory::test {

// An in-memory store, preferences, platform fakes and a library model over them.
class LibraryViewFixture : public ::testing::Test {
protected:
    static Screen mainScreen() { return Screen{QStringLiteral("A"), Rect{0, 0, 1440, 900}, Rect{0, 0, 1440, 875}, 1u}; }

    void SetUp() override
    {
        store = std::make_shared<NoteStore>(true, secrets, clock);
        settings = std::make_shared<AppSettings>(store, loginItems);
        screens = std::make_unique<FakeScreenCatalog>(QList<Screen>{mainScreen()});
        opener = std::make_unique<FakeNoteOpening>();
        model = std::make_unique<LibraryModel>(store, settings, opener.get(), clock);
    }

    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // A note one second newer than the previous one.
    QUuid add(const QString& title, NoteColor color = NoteColor::yellow, const QString& body = QString(),
              const QStringList& tags = {})
    {
        clock.advance(1);
        const QUuid id = store->createNote(color, Rect{100, 100, 280, 360}, QStringLiteral("0")).id;
        store->updateTitle(id, title);
        if (!body.isEmpty()) {
            store->updateBody(id, body);
        }
        if (!tags.isEmpty()) {
            store->updateTags(id, tags);
        }
        return id;
    }

    Note stored(const QUuid& id) const { return *store->note(id); }

    // Past the double-click interval, so a pending single click acts.
    void passDoubleClickInterval() { clock.advance(QApplication::doubleClickInterval() / 1000.0 + 0.01); }

    ManualClock clock;
    FakeSecretStore secrets;
    FakeLoginItemService loginItems;
    FakeWorkspace workspace;
    std::shared_ptr<NoteStore> store;
    std::shared_ptr<AppSettings> settings;
    std::unique_ptr<FakeScreenCatalog> screens;
    std::unique_ptr<FakeNoteOpening> opener;
    std::unique_ptr<LibraryModel> model;
};

} // namespace pindory::test
