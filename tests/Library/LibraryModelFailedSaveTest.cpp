#include "AppFixture.h"
#include "LibraryModel.h"
#include "NoteRecord.h"
#include "StoreTestSupport.h"

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

namespace pindory {
namespace {

// The library's model over a store on a database file whose notes refuse
// updates for a while (a trigger), as a failing or full database would.
class LibraryModelFailedSaveTest : public test::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        store = std::make_shared<NoteStore>(home.databasePath(), secrets, clock);
        settings = std::make_shared<AppSettings>(store, loginItems);
        first = store->createNote(NoteColor::yellow, Rect { 0, 0, 280, 360 }, QStringLiteral("0")).id;
        second = store->createNote(NoteColor::blue, Rect { 0, 0, 280, 360 }, QStringLiteral("0")).id;
        clock.advance(0);
        model = std::make_unique<LibraryModel>(store, settings, opener.get(), clock);
        raw = std::make_unique<SQLite::Database>(home.databasePath().toStdString(), SQLite::OPEN_READWRITE);
    }

    void TearDown() override
    {
        model.reset();
        settings.reset();
        store.reset();
        raw.reset();
        AppFixture::TearDown();
    }

    QStringList storedBody(const QUuid& id)
    {
        return test::rows(
            *raw, QStringLiteral("SELECT hex(body_ciphertext) FROM notes WHERE id = '%1'").arg(NoteRecord::idText(id)));
    }

    test::TemporaryDataHome home;
    QUuid first;
    QUuid second;
    std::unique_ptr<LibraryModel> model;
    std::unique_ptr<SQLite::Database> raw;
};

TEST_F(LibraryModelFailedSaveTest, ADraftWhoseSaveFailedSurvivesACardChangeAndIsWrittenAtTheNextRetry)
{
    model->setSelectedID(first);
    const QStringList before = storedBody(first);
    raw->exec("CREATE TRIGGER refuse BEFORE UPDATE ON notes BEGIN SELECT json('not json'); END");
    model->setDraftBody(QStringLiteral("typed in All Notes while saves failed"));
    model->scheduleAutosave();
    clock.advance(LibraryModel::autosaveDelay);
    EXPECT_EQ(storedBody(first), before);

    // Another card, and back: the text is still there, and waits to be written.
    model->setSelectedID(second);
    EXPECT_EQ(model->draftBody(), QString());
    model->setSelectedID(first);
    EXPECT_EQ(model->draftBody(), QStringLiteral("typed in All Notes while saves failed"));
    model->setSelectedID(second);
    EXPECT_TRUE(store->hasPendingWrites(first));

    // With no keystroke, the next retry after the database takes writes again writes it.
    raw->exec("DROP TRIGGER refuse");
    clock.advance(NoteStore::longestRetryDelay);
    EXPECT_FALSE(store->hasPendingWrites());
    EXPECT_NE(storedBody(first), before);
    NoteStore reopened(home.databasePath(), secrets, clock);
    EXPECT_EQ(reopened.note(first)->body, QStringLiteral("typed in All Notes while saves failed"));
}

} // namespace
} // namespace pindory
