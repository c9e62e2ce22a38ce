#include "LockWait.h"

#include "StoreTestSupport.h"

#include <SQLiteCpp/Database.h>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace pindory;

namespace {

// The connection's own busy timeout; 0 while a handler of its own is set.
int busyTimeout(SQLite::Database& db)
{
    return db.execAndGet("PRAGMA busy_timeout").getInt();
}

} // namespace

// SQLite keeps a pointer to the wait for as long as it is the connection's
// busy handler: however its scope ends, the handler is gone with it.
TEST(LockWait, TheConnectionWaitsWithItsOwnTimeoutAgainHoweverTheWaitEnds)
{
    test::TemporaryDataHome home;
    SQLite::Database db(home.path().toStdString() + "/lock-wait.sqlite", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.setBusyTimeout(5000);

    {
        const LockWait wait(db, 100, 250);
        EXPECT_EQ(busyTimeout(db), 0) << "its handler was not set";
    }
    EXPECT_EQ(busyTimeout(db), 250) << "left by the end of its scope";

    try {
        const LockWait wait(db, 100, 300);
        throw std::runtime_error("a failed write");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(busyTimeout(db), 300) << "left by an exception";

    {
        LockWait wait(db, 100, 350);
        wait.end();
        EXPECT_EQ(busyTimeout(db), 350) << "ended early";
        db.setBusyTimeout(400);
    }
    EXPECT_EQ(busyTimeout(db), 400) << "ending twice";
}

// A wait whose deadline has passed gives up at the first lock it meets.
TEST(LockWait, APassedDeadlineFailsAtTheFirstLock)
{
    test::TemporaryDataHome home;
    const std::string path = home.path().toStdString() + "/lock-wait.sqlite";
    SQLite::Database db(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("PRAGMA journal_mode = WAL; CREATE TABLE t (x)");
    SQLite::Database other(path, SQLite::OPEN_READWRITE);
    other.exec("BEGIN IMMEDIATE");

    const LockWait wait(db, 0, 5000);
    try {
        db.exec("INSERT INTO t VALUES (1)");
        ADD_FAILURE() << "the write went through another connection's lock";
    } catch (const SQLite::Exception& error) {
        EXPECT_EQ(error.getErrorCode() & 0xff, SQLITE_BUSY) << error.what();
    }
    other.exec("ROLLBACK");
}
