#include "AppSettings.h"
#include "FakeLoginItemService.h"
#include "FakeSecretStore.h"
#include "LogCapture.h"
#include "ManualClock.h"
#include "NoteEditorSession.h"
#include "NoteStore.h"
#include "StoreTestSupport.h"
#include "SystemLog.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

#include <memory>

namespace pindory {
namespace {

// A session over a store on a real database file, which a second connection
// makes refuse writes (as a locked or failing database would).
class NoteEditorSessionFailedSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dataHome.isValid());
        SystemLog::setSinkForTesting(&logCapture);

        store = std::make_shared<NoteStore>(databasePath(), secrets, clock);
        settings = std::make_shared<AppSettings>(store, loginItems);
        noteID = store->createNote(NoteColor::yellow, Rect { 100, 100, 280, 360 }, QStringLiteral("0")).id;
        clock.advance(0);
        session = std::make_unique<NoteEditorSession>(noteID, store, settings, clock);
        raw = std::make_unique<SQLite::Database>(
            QFile::encodeName(databasePath()).toStdString(), SQLite::OPEN_READWRITE);
    }

    void TearDown() override
    {
        session.reset();
        raw.reset();
        settings.reset();
        store.reset();
        SystemLog::setSinkForTesting(nullptr);
    }

    QString databasePath() const { return dataHome.path() + QStringLiteral("/Pindory/pindory.sqlite"); }

    QTemporaryDir dataHome;
    ManualClock clock { 0 };
    FakeSecretStore secrets;
    test::FakeLoginItemService loginItems;
    std::shared_ptr<NoteStore> store;
    std::shared_ptr<AppSettings> settings;
    QUuid noteID;
    std::unique_ptr<NoteEditorSession> session;
    std::unique_ptr<SQLite::Database> raw;
    QStringList logLines;
    LogCapture logCapture { logLines };
};

TEST_F(NoteEditorSessionFailedSaveTest, AFailedSaveWaitsInTheStoreIsNotShownAsSavedAndIsTriedAgainWithoutAKeystroke)
{
    // A failure that is not a refusal of the change: the trigger fails with an
    // error, not a broken constraint.
    raw->exec("CREATE TRIGGER refuse BEFORE UPDATE ON notes BEGIN SELECT json('not json'); END");
    const QStringList rowBefore = test::rows(*raw, QStringLiteral("SELECT title, hex(body_ciphertext) FROM notes"));
    session->setTitle(QStringLiteral("Plans"));
    session->setBody(QStringLiteral("typed while the database refused writes"));
    session->scheduleAutosave();

    clock.advance(NoteEditorSession::autosaveDelay);
    EXPECT_EQ(test::rows(*raw, QStringLiteral("SELECT title, hex(body_ciphertext) FROM notes")), rowBefore);
    EXPECT_TRUE(store->hasPendingWrites(noteID));
    EXPECT_FALSE(session->lastSavedAt()) << "a failed save is not reported as saved";
    EXPECT_TRUE(session->isWaitingToBeSaved());
    EXPECT_EQ(session->savedLabel(clock.now()), QStringLiteral("Not saved yet"));
    EXPECT_EQ(logLines.size(), 1) << logLines.join(QLatin1Char('\n')).toStdString();

    // Still refused at the first retry, 0.25 s later: tried again, still not
    // saved, and not logged again.
    QSignalSpy pending(store.get(), &NoteStore::pendingWritesChanged);
    clock.advance(NoteStore::firstRetryDelay);
    EXPECT_TRUE(store->hasPendingWrites(noteID));
    EXPECT_EQ(session->savedLabel(clock.now()), QStringLiteral("Not saved yet"));
    EXPECT_EQ(logLines.size(), 1);

    // The database takes writes again: the next retry, 0.5 s later, saves,
    // with no keystroke.
    raw->exec("DROP TRIGGER refuse");
    clock.advance(2 * NoteStore::firstRetryDelay - 0.001);
    EXPECT_TRUE(store->hasPendingWrites(noteID));
    clock.advance(0.001);
    EXPECT_FALSE(store->hasPendingWrites());
    EXPECT_EQ(test::rows(*raw, QStringLiteral("SELECT title FROM notes")), QStringList { QStringLiteral("Plans") });
    EXPECT_EQ(pending.count(), 1);
    EXPECT_FALSE(session->isWaitingToBeSaved());
    ASSERT_TRUE(session->lastSavedAt());
    EXPECT_EQ(*session->lastSavedAt(), clock.now());
    EXPECT_EQ(session->savedLabel(clock.now()), QStringLiteral("Saved \u2022 now"));

    // Saved: nothing more is armed.
    EXPECT_EQ(clock.pendingCount(), 0);
    clock.advance(10);
    EXPECT_EQ(logLines.size(), 2) << "the log tells that the pending changes were written";
    {
        NoteStore reopened(databasePath(), secrets, clock);
        EXPECT_EQ(reopened.note(noteID)->body, QStringLiteral("typed while the database refused writes"));
    }
}

} // namespace
} // namespace pindory
