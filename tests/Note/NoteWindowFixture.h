#pragma once

#include "AppSettings.h"
#include "FakeLoginItemService.h"
#include "FakeNoteOpening.h"
#include "FakeScreenCatalog.h"
#include "FakeSecretStore.h"
#include "FakeWorkspace.h"
#include "ManualClock.h"
#include "NoteBodyTextView.h"
#include "NoteChromeView.h"
#include "NotePanel.h"
#include "NoteStore.h"
#include "NoteTextView.h"
#include "NoteWindowController.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace pindory::test {

// A store, preferences and platform fakes, and note windows made over them.
class NoteWindowFixture : public ::testing::Test {
protected:
    // The one screen of the fake catalog: number 1, 1440 x 900.
    static Screen mainScreen() { return Screen{QStringLiteral("A"), Rect{0, 0, 1440, 900}, Rect{0, 0, 1440, 875}, 1u}; }

    void SetUp() override
    {
        store = std::make_shared<NoteStore>(true, secrets, clock);
        settings = std::make_shared<AppSettings>(store, loginItems);
        screens = std::make_unique<FakeScreenCatalog>(QList<Screen>{mainScreen()});
        opener = std::make_unique<FakeNoteOpening>();
    }

    void TearDown() override
    {
        controllers.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QUuid makeNote(NoteColor color, const Rect& frame = Rect{100, 200, 280, 360}, const QString& title = {},
                   const QString& body = {})
    {
        const QUuid id = store->createNote(color, frame, QStringLiteral("00000001")).id;
        if (!title.isEmpty()) {
            store->updateTitle(id, title);
        }
        if (!body.isEmpty()) {
            store->updateBody(id, body);
        }
        return id;
    }

    // A controller for the note, its window shown and active, as the shell leaves it.
    NoteWindowController& open(const QUuid& id)
    {
        auto controller =
            std::make_unique<NoteWindowController>(id, store, settings, opener.get(), *screens, clock, workspace);
        controller->reveal();
        controllers.push_back(std::move(controller));
        return *controllers.back();
    }

    static NoteBodyTextView* bodyOf(const NoteWindowController& controller)
    {
        return controller.chrome()->bodyEditor()->textView();
    }

    Note stored(const QUuid& id) const { return *store->note(id); }

    ManualClock clock;
    FakeSecretStore secrets;
    FakeLoginItemService loginItems;
    FakeWorkspace workspace;
    std::shared_ptr<NoteStore> store;
    std::shared_ptr<AppSettings> settings;
    std::unique_ptr<FakeScreenCatalog> screens;
    std::unique_ptr<FakeNoteOpening> opener;
    std::vector<std::unique_ptr<NoteWindowController>> controllers;
};

} // namespace pindory::test
