/*
 * Gives note tests real note windows on top of AppFixture's store, settings and platform fakes.
 * makeNote puts a note into the store, open wraps it in a revealed NoteWindowController that the
 * fixture owns, and bodyOf and stored read back the body editor and the stored note. TearDown
 * destroys every controller before the base fixture's own teardown runs.
 */
#pragma once

#include "AppFixture.h"
#include "NoteBodyTextView.h"
#include "NoteChromeView.h"
#include "NotePanel.h"
#include "NoteTextView.h"
#include "NoteWindowController.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace pindory::test {

// A store, preferences and platform fakes, and note windows made over them.
class NoteWindowFixture : public AppFixture {
protected:
    void TearDown() override
    {
        // The controllers were built from the base's store, settings and fakes, so they are
        // destroyed before AppFixture::TearDown runs.
        controllers.clear();
        AppFixture::TearDown();
    }

    QUuid makeNote(NoteColor color, const Rect& frame = Rect { 100, 200, 280, 360 }, const QString& title = {},
        const QString& body = {})
    {
        const QUuid id = store->createNote(color, frame, QStringLiteral("00000001")).id;
        // Title and body are applied only when non-empty, so an empty argument leaves what
        // createNote stored.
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
        auto controller
            = std::make_unique<NoteWindowController>(id, store, settings, opener.get(), *screens, clock, workspace);
        controller->reveal();
        controllers.push_back(std::move(controller));
        return *controllers.back();
    }

    static NoteBodyTextView* bodyOf(const NoteWindowController& controller)
    {
        return controller.chrome()->bodyEditor()->textView();
    }

    // Dereferences the store's lookup without a check, so the id must name an existing note.
    Note stored(const QUuid& id) const { return *store->note(id); }

    // The references open returns stay valid while this vector grows, because each controller
    // lives behind its own unique_ptr.
    std::vector<std::unique_ptr<NoteWindowController>> controllers;
};

} // namespace pindory::test
