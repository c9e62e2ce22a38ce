#pragma once

#include "AppFixture.h"
#include "LibraryModel.h"

#include <QApplication>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace pindory::test {

// An in-memory store, preferences, platform fakes and a library model over them.
class LibraryViewFixture : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        model = std::make_unique<LibraryModel>(store, settings, opener.get(), clock);
    }

    // A note one second newer than the previous one.
    QUuid add(const QString& title, NoteColor color = NoteColor::yellow, const QString& body = QString(),
        const QStringList& tags = {})
    {
        clock.advance(1);
        const QUuid id = store->createNote(color, Rect { 100, 100, 280, 360 }, QStringLiteral("0")).id;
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

    std::unique_ptr<LibraryModel> model;
};

} // namespace pindory::test
