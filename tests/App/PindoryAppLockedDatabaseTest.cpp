#include "AllNotesWindowController.h"
#include "DeckController.h"
#include "LibraryModel.h"
#include "NoteBodyTextView.h"
#include "NoteChromeView.h"
#include "NoteEditorSession.h"
#include "NoteRecord.h"
#include "NoteTextView.h"
#include "NoteWindowController.h"
#include "ShellFixture.h"
#include "StatusItemController.h"
#include "StoreTestSupport.h"
#include "TerminationSignals.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

#include <sys/resource.h>

namespace pindory::test {
namespace {

constexpr double maxStoreCall = 0.5;

// A disk that takes nothing more, for as long as it lives: no file of this
// process grows beyond its first byte (the database's log and the recovery
// file alike), and the signal of a file grown too large is ignored.
class FullDisk {
public:
    FullDisk()
    {
        ::getrlimit(RLIMIT_FSIZE, &m_limit);
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit full = m_limit;
        full.rlim_cur = 1;
        ::setrlimit(RLIMIT_FSIZE, &full);
    }
    ~FullDisk()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_limit);
        std::signal(SIGXFSZ, m_signal);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    struct rlimit m_limit = {};
    void (*m_signal)(int) = nullptr;
};

QAction* actionNamed(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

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

TEST_F(PindoryAppLockedDatabaseTest, AQuitFromTheMenusOnAFullDiskAsksAndKeepRunningKeepsTheText)
{
    const QUuid id = addNote(NoteColor::yellow, Rect { 100, 200, 280, 360 });
    launch();
    app->openNote(id);
    const QStringList before = storedRow(id);

    // Answers the question the quit asks, and notes what it asked.
    QStringList asked;
    const auto answerWith = [&](const QString& button) {
        QTimer::singleShot(0, app.get(), [&asked, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                return;
            }
            QStringList buttons;
            QAbstractButton* chosen = nullptr;
            for (QAbstractButton* each : box->buttons()) {
                buttons.append(each->text());
                chosen = each->text() == button ? each : chosen;
            }
            buttons.sort();
            asked.append(box->text() + QStringLiteral(" [") + buttons.join(QLatin1Char('/')) + QLatin1Char(']'));
            if (chosen) {
                chosen->click();
            }
        });
    };
    std::unique_ptr<QMenu> pillMenu(app->decks().first()->makePillMenu(nullptr));
    const std::pair<const char*, QAction*> quitRows[] = {
        { "tray", actionNamed(app->statusItem()->menu(), QStringLiteral("Quit Pindory")) },
        { "pill", actionNamed(pillMenu.get(), QStringLiteral("Quit Pindory")) },
    };
    const QString question
        = QStringLiteral("Some changes could not be saved: the disk is full. Quit anyway? [Keep Running/Quit]");

    int typed = 0;
    for (const auto& [name, quit] : quitRows) {
        SCOPED_TRACE(name);
        ASSERT_NE(quit, nullptr);
        asked.clear();
        const QString text = QStringLiteral("typed on a full disk %1").arg(++typed);
        {
            const FullDisk full;
            // The last words are still in the editor: the autosave has not run.
            QTest::keyClicks(bodyOf(id), QStringLiteral(" %1").arg(text));
            answerWith(QStringLiteral("Keep Running"));
            quit->trigger();
            runPending();
        }
        EXPECT_EQ(asked, QStringList { question });
        EXPECT_TRUE(exitCodes.isEmpty());
        ASSERT_NE(app->noteWindow(id), nullptr);
        EXPECT_TRUE(bodyOf(id)->toPlainText().endsWith(text));
        EXPECT_TRUE(store->note(id)->body.endsWith(text));
        EXPECT_EQ(storedRow(id), before);
        EXPECT_FALSE(QFileInfo::exists(NoteStore::recoveryFilePath(home.databasePath())));
    }

    // With room again, the changes that waited are written by the next try.
    clock.advance(NoteStore::longestRetryDelay);
    EXPECT_FALSE(store->hasPendingWrites());
    EXPECT_NE(storedRow(id), before);

    // Quit anyway: the program ends.
    {
        const FullDisk full;
        QTest::keyClicks(bodyOf(id), QStringLiteral(" and the last words"));
        asked.clear();
        answerWith(QStringLiteral("Quit"));
        quitRows[0].second->trigger();
        runPending();
    }
    EXPECT_EQ(asked, QStringList { question });
    EXPECT_EQ(exitCodes, QList<int> { 0 });

    // With everything written, a quit asks nothing.
    exitCodes.clear();
    asked.clear();
    clock.advance(NoteStore::longestRetryDelay);
    answerWith(QStringLiteral("Keep Running"));
    quitRows[0].second->trigger();
    runPending();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(exitCodes, QList<int> { 0 });
}

TEST_F(PindoryAppLockedDatabaseTest, TerminationOnAFullDiskAsksNothingAndSaysWhatWasLost)
{
    const QUuid id = addNote(NoteColor::yellow, Rect { 100, 200, 280, 360 });
    launch();
    app->openNote(id);
    bool asked = false;
    QTimer::singleShot(0, app.get(), [&asked] {
        if (QApplication::activeModalWidget()) {
            asked = true;
            QApplication::activeModalWidget()->close();
        }
    });
    {
        const FullDisk full;
        QTest::keyClicks(bodyOf(id), QStringLiteral("typed at the end"));
        app->applicationWillTerminate();
    }
    runPending();
    EXPECT_FALSE(asked);
    const QString log = logLines.join(QLatin1Char('\n'));
    EXPECT_TRUE(log.contains(QLatin1String("could not be kept"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QLatin1String("typed"))) << log.toStdString();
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
