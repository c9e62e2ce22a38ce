#include "AllNotesWindowController.h"
#include "LibraryModel.h"
#include "NoteBodyTextView.h"
#include "NoteChromeView.h"
#include "NoteEditorSession.h"
#include "NoteRecord.h"
#include "NoteTextView.h"
#include "NoteWindowController.h"
#include "ShellFixture.h"
#include "StoreTestSupport.h"
#include "TerminationSignals.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

namespace pindory::test {
namespace {

constexpr double maxStoreCall = 0.5;

// The shell over a store on a database file, while another program (here a
// second connection) holds the database's write lock.
class PindoryAppLockedDatabaseTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        store = std::make_shared<NoteStore>(home.databasePath(), secrets, clock);
        other = std::make_unique<SQLite::Database>(home.databasePath().toStdString(), SQLite::OPEN_READWRITE);
        QObject::connect(store.get(), &NoteStore::writeTried, store.get(), [this](double seconds) {
            longestWrite = std::max(longestWrite, seconds);
            ++writes;
        });
    }

    void TearDown() override
    {
        ShellFixture::TearDown();
        store.reset();
        other.reset();
    }

    NoteBodyTextView* bodyOf(const QUuid& id) const { return app->noteWindow(id)->chrome()->bodyEditor()->textView(); }

    QStringList storedRow(const QUuid& id)
    {
        return rows(*other,
            QStringLiteral("SELECT title, hex(body_ciphertext) FROM notes WHERE id = '%1'")
                .arg(NoteRecord::idText(id)));
    }

    TemporaryDataHome home;
    std::unique_ptr<SQLite::Database> other;
    double longestWrite = 0;
    int writes = 0;
};

TEST_F(PindoryAppLockedDatabaseTest, TypingClosingAndTheLibraryNeverWaitLongAndEverythingIsWrittenInOrderAfterTheLock)
{
    const QUuid id = addNote(NoteColor::yellow, Rect { 100, 200, 280, 360 });
    launch();
    const QStringList before = storedRow(id);
    other->exec("BEGIN IMMEDIATE");

    // Typed in the note window; the autosave cannot write.
    app->openNote(id);
    QTest::keyClicks(bodyOf(id), QStringLiteral("typed under the lock"));
    clock.advance(NoteEditorSession::autosaveDelay);
    EXPECT_EQ(app->noteWindow(id)->session().savedLabel(clock.now()), QStringLiteral("Not saved yet"));
    QTest::keyClicks(bodyOf(id), QStringLiteral(", and more"));
    clock.advance(NoteEditorSession::autosaveDelay);
    // Closed.
    QTest::keyClick(bodyOf(id), Qt::Key_Escape);
    runPending();
    EXPECT_EQ(app->noteWindow(id), nullptr);

    // All Notes shows the text, and its editor changes it again.
    app->openAllNotes();
    LibraryModel& library = app->allNotesWindow()->model();
    ASSERT_EQ(library.selectedID(), id);
    EXPECT_EQ(library.draftBody(), QStringLiteral("typed under the lock, and more"));
    library.setDraftBody(QStringLiteral("typed under the lock, and more, then changed in All Notes"));
    library.scheduleAutosave();
    clock.advance(LibraryModel::autosaveDelay);

    // Retries go on while the lock is held; nothing reaches the database.
    clock.advance(3);
    EXPECT_TRUE(store->hasPendingWrites(id));
    EXPECT_EQ(storedRow(id), before);
    EXPECT_GT(writes, 3);
    // A call gives up after a tenth of a second of real time; the bound leaves room for a busy
    // machine waking the thread late, and is far below the five seconds a call once waited.
    EXPECT_LT(longestWrite, maxStoreCall) << "a store call waited " << longestWrite << " s";

    // Released: the next retry writes it all, the last change last.
    other->exec("ROLLBACK");
    clock.advance(NoteStore::longestRetryDelay);
    EXPECT_FALSE(store->hasPendingWrites());
    EXPECT_NE(storedRow(id), before);
    EXPECT_LT(longestWrite, maxStoreCall) << "a store call waited " << longestWrite << " s";
    RecordProperty("longestStoreCallMicroseconds", static_cast<int>(longestWrite * 1e6));
    EXPECT_TRUE(logLines.isEmpty()) << logLines.join(QLatin1Char('\n')).toStdString();
    NoteStore reopened(home.databasePath(), secrets, clock);
    EXPECT_EQ(reopened.note(id)->body, QStringLiteral("typed under the lock, and more, then changed in All Notes"));
}

TEST_F(
    PindoryAppLockedDatabaseTest, SigtermWithTheLockHeldPastFiveSecondsKeepsTheTypingInTheRecoveryFileForTheNextStart)
{
    const QUuid id = addNote(NoteColor::yellow, Rect { 100, 200, 280, 360 });
    launch();
    app->openNote(id);
    // Typed just now: the autosave has not run yet.
    QTest::keyClicks(bodyOf(id), QStringLiteral("sealed words typed before the end"));
    other->exec("BEGIN IMMEDIATE");

    TerminationSignals signals;
    ASSERT_TRUE(signals.isInstalled());
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, app.get(), [this] { app->applicationWillTerminate(); });
    QTimer::singleShot(0, [] { std::raise(SIGTERM); });
    // Only a guard against a test run that never ends.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(60000);
    EXPECT_EQ(QCoreApplication::exec(), 0);

    const QString file = NoteStore::recoveryFilePath(home.databasePath());
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(QFileInfo(file).path(), QFileInfo(home.databasePath()).path());
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_FALSE(kept.readAll().contains("sealed words")) << "bodies are sealed as in the database";
    EXPECT_TRUE(std::any_of(logLines.cbegin(), logLines.cend(), [&](const QString& line) {
        return line.contains(file);
    })) << logLines.join(QLatin1Char('\n')).toStdString();

    // The program ends; the next start writes the file first.
    other->exec("ROLLBACK");
    app.reset();
    store.reset();
    logLines.clear();
    NoteStore next(home.databasePath(), secrets, clock);
    EXPECT_EQ(next.note(id)->body, QStringLiteral("sealed words typed before the end"));
    EXPECT_FALSE(QFileInfo::exists(file));
    ASSERT_FALSE(logLines.isEmpty());
    EXPECT_TRUE(logLines[0].contains(file)) << logLines[0].toStdString();
}

TEST_F(PindoryAppLockedDatabaseTest, LibraryDraftsTypedInTheLastQuarterSecondAreWrittenAtQuit)
{
    const QUuid id = addNote(NoteColor::yellow, Rect { 100, 200, 280, 360 });
    launch();
    app->openAllNotes();
    LibraryModel& library = app->allNotesWindow()->model();
    ASSERT_EQ(library.selectedID(), id);
    library.setDraftTitle(QStringLiteral("Late title"));
    library.setDraftBody(QStringLiteral("typed a moment before quitting"));
    library.scheduleAutosave();
    clock.advance(LibraryModel::autosaveDelay / 2);

    app->applicationWillTerminate();
    EXPECT_FALSE(store->hasPendingWrites());
    app.reset();
    NoteStore next(home.databasePath(), secrets, clock);
    EXPECT_EQ(next.note(id)->title, QStringLiteral("Late title"));
    EXPECT_EQ(next.note(id)->body, QStringLiteral("typed a moment before quitting"));
}

} // namespace
} // namespace pindory::test
