/*
 * Runs note windows over a NoteStore on a temporary database file while a second SQLite connection
 * makes writes fail. It does this either by holding the write lock with BEGIN IMMEDIATE or by a
 * trigger whose body raises an error on update. For each failure and each way of leaving the
 * window, the typed body must stay pending in the store and readable through note(), with the
 * database row unchanged. Once the failure is lifted, the next retry writes the body, and a store
 * reopened on the file reads it back.
 */
#include "DeleteToastView.h"
#include "NoteEditorSession.h"
#include "NoteRecord.h"
#include "NoteWindowFixture.h"
#include "StoreTestSupport.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QTest>

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

#include <functional>

namespace pindory {
namespace {

// Note windows over a store on a database file that refuses writes for a
// while: another connection holds its write lock, or a trigger refuses
// updates. Whichever way the window goes, what was typed is kept until the
// database takes it.
class NoteWindowFailedSaveTest : public test::NoteWindowFixture {
protected:
    // Replaces the fixture's store and settings with ones built on the temporary file, so a
    // separate connection can lock that same file.
    void SetUp() override
    {
        NoteWindowFixture::SetUp();
        store = std::make_shared<NoteStore>(home.databasePath(), secrets, clock);
        settings = std::make_shared<AppSettings>(store, loginItems);
        other = std::make_unique<SQLite::Database>(home.databasePath().toStdString(), SQLite::OPEN_READWRITE);
    }

    // The settings were built with the store, so they are released before it; the second
    // connection is closed last.
    void TearDown() override
    {
        NoteWindowFixture::TearDown();
        settings.reset();
        store.reset();
        other.reset();
    }

    // Reads the raw encrypted body through the second connection, bypassing the store; tests only
    // compare it for equality with an earlier read.
    QStringList storedBody(const QUuid& id)
    {
        return test::rows(*other,
            QStringLiteral("SELECT hex(body_ciphertext) FROM notes WHERE id = '%1'").arg(NoteRecord::idText(id)));
    }

    test::TemporaryDataHome home;
    std::unique_ptr<SQLite::Database> other;
};

TEST_F(NoteWindowFailedSaveTest, EveryWayOfClosingKeepsTheTypedTextUntilTheDatabaseTakesIt)
{
    struct Failure {
        const char* name;
        const char* begin;
        const char* end;
    };
    // json() on malformed text raises an SQLite error, so any update to notes fails while the
    // trigger exists.
    const Failure failures[] = {
        { "another connection holds the write lock", "BEGIN IMMEDIATE", "ROLLBACK" },
        { "a trigger fails with an error of its own",
            "CREATE TRIGGER refuse BEFORE UPDATE ON notes BEGIN SELECT json('not json'); END", "DROP TRIGGER refuse" },
    };
    struct Road {
        const char* name;
        std::function<void(NoteWindowController&)> take;
    };
    const Road roads[] = {
        { "the close button", [](NoteWindowController& c) { c.window()->performClose(); } },
        { "Escape", [](NoteWindowController& c) { QTest::keyClick(bodyOf(c), Qt::Key_Escape); } },
        { "Ctrl+W", [](NoteWindowController& c) { QTest::keyClick(bodyOf(c), Qt::Key_W, Qt::ControlModifier); } },
        { "Mark complete",
            [](NoteWindowController& c) { QTest::mouseClick(c.chrome()->markCompleteButton(), Qt::LeftButton); } },
        { "a delete, then its undo, then the close button",
            [](NoteWindowController& c) {
                // The delete and its undo must both succeed while writes are refused, before the
                // window is closed.
                QTest::keyClick(bodyOf(c), Qt::Key_Delete, Qt::ControlModifier);
                auto* toast = c.toast().panel()->findChild<DeleteToastView*>();
                ASSERT_NE(toast, nullptr);
                QTest::mouseClick(toast->undoButton(), Qt::LeftButton);
                c.window()->performClose();
            } },
    };
    for (const Failure& failure : failures) {
        for (const Road& road : roads) {
            SCOPED_TRACE(std::string(failure.name) + ", " + road.name);
            const QUuid id = makeNote(NoteColor::yellow, Rect { 100, 200, 280, 360 }, QStringLiteral("Plan"));
            open(id);
            // The turn ends: the new note is written.
            clock.advance(0);
            // Captured after the note's first write and before the failure begins, so only the
            // typed text's write is refused.
            const QStringList before = storedBody(id);
            other->exec(failure.begin);

            const QString typed = QStringLiteral("typed, then closed by ") + QLatin1String(road.name);
            // The controller just opened is the last one in the fixture's list.
            QTest::keyClicks(bodyOf(*controllers.back()), typed);
            road.take(*controllers.back());
            // The window and its editor are gone.
            controllers.clear();
            // Runs pending deferred deletions, so the window's widgets are really destroyed before
            // the store is checked.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

            EXPECT_TRUE(store->hasPendingWrites(id));
            EXPECT_EQ(storedBody(id), before);
            ASSERT_TRUE(store->note(id));
            EXPECT_EQ(store->note(id)->body, typed);
            // A full retry period passes while the database still refuses, so at least one retry
            // has failed.
            clock.advance(NoteStore::longestRetryDelay);
            EXPECT_TRUE(store->hasPendingWrites(id)) << "written while the database refused it";

            // Taken at the next retry once the database writes again.
            other->exec(failure.end);
            // Once the failure is lifted, one more longest retry delay is enough for the write to
            // land.
            clock.advance(NoteStore::longestRetryDelay);
            EXPECT_FALSE(store->hasPendingWrites());
            EXPECT_NE(storedBody(id), before);
            // A new store on the same file proves the text reached the disk, not just the first
            // store's memory.
            NoteStore reopened(home.databasePath(), secrets, clock);
            ASSERT_TRUE(reopened.note(id));
            EXPECT_EQ(reopened.note(id)->body, typed);
        }
    }
}

} // namespace
} // namespace pindory
