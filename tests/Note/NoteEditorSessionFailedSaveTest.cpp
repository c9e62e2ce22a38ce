#include "AppSettings.h"
#include "FakeLoginItemService.h"
#include "FakeSecretStore.h"
#include "ManualClock.h"
#include "NoteEditorSession.h"
#include "NoteStore.h"
#include "PindoryDatabase.h"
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
        hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        previousDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
        SystemLog::setSinkForTesting([this](const QString& line) { logLines.append(line); });

        store = std::make_shared<NoteStore>(false, secrets, clock);
        settings = std::make_shared<AppSettings>(store, loginItems);
        noteID = store->createNote(NoteColor::yellow, Rect { 100, 100, 280, 360 }, QStringLiteral("0")).id;
        session = std::make_unique<NoteEditorSession>(noteID, store, settings, clock);
        raw = std::make_unique<SQLite::Database>(
            QFile::encodeName(PindoryDatabase::filePath()).toStdString(), SQLite::OPEN_READWRITE);
    }

    void TearDown() override
    {
        session.reset();
        raw.reset();
        settings.reset();
        store.reset();
        SystemLog::setSinkForTesting(nullptr);
        if (hadDataHome) {
            qputenv("XDG_DATA_HOME", previousDataHome);
        } else {
            qunsetenv("XDG_DATA_HOME");
        }
    }

    QTemporaryDir dataHome;
    bool hadDataHome = false;
    QByteArray previousDataHome;
    ManualClock clock { 0 };
    FakeSecretStore secrets;
    test::FakeLoginItemService loginItems;
    std::shared_ptr<NoteStore> store;
    std::shared_ptr<AppSettings> settings;
    QUuid noteID;
    std::unique_ptr<NoteEditorSession> session;
    std::unique_ptr<SQLite::Database> raw;
    QStringList logLines;
};

TEST_F(NoteEditorSessionFailedSaveTest, AFailedSaveIsTriedAgainOnTheNextAutosaveTickWithoutAKeystroke)
{
    raw->exec("CREATE TRIGGER refuse BEFORE UPDATE ON notes BEGIN SELECT RAISE(ABORT, 'refused'); END");
    session->setTitle(QStringLiteral("Plans"));
    session->setBody(QStringLiteral("typed while the database refused writes"));
    session->scheduleAutosave();

    clock.advance(NoteEditorSession::autosaveDelay);
    EXPECT_EQ(store->note(noteID)->body, QString());
    EXPECT_FALSE(session->lastSavedAt()) << "a failed save is not reported as saved";
    EXPECT_EQ(logLines.size(), 2) << logLines.join(QLatin1Char('\n')).toStdString();

    // Still refused at the next tick: tried again, still not saved.
    clock.advance(NoteEditorSession::autosaveDelay);
    EXPECT_EQ(logLines.size(), 4);
    EXPECT_FALSE(session->lastSavedAt());

    // The database takes writes again: the next tick saves, with no keystroke.
    raw->exec("DROP TRIGGER refuse");
    QSignalSpy writes(store.get(), &NoteStore::notesChanged);
    clock.advance(NoteEditorSession::autosaveDelay);
    EXPECT_EQ(store->note(noteID)->title, QStringLiteral("Plans"));
    EXPECT_EQ(store->note(noteID)->body, QStringLiteral("typed while the database refused writes"));
    EXPECT_EQ(writes.count(), 2);
    ASSERT_TRUE(session->lastSavedAt());
    EXPECT_EQ(*session->lastSavedAt(), clock.now());

    // Saved: nothing more is armed.
    EXPECT_EQ(clock.pendingCount(), 0);
    clock.advance(10);
    EXPECT_EQ(writes.count(), 2);
    EXPECT_EQ(logLines.size(), 4);
}

} // namespace
} // namespace pindory
