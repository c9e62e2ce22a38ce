#pragma once

#include <chrono>

struct sqlite3;

namespace SQLite {
class Database;
}

namespace pindory {

// While it lives, a statement on the connection that meets another
// connection's lock is tried again until a deadline of real time: SQLite's own
// busy timeout adds up the sleeps it means to take, so a busy machine, which
// wakes each of them late, would wait longer. Once it ends (end(), or its
// scope left in any way, an exception too), the connection waits with the
// busy timeout it is given again: SQLite never holds a pointer to it after
// it is gone.
class LockWait {
public:
    LockWait(SQLite::Database& connection, int waitMs, int afterwardsMs);
    ~LockWait();
    LockWait(const LockWait&) = delete;
    LockWait& operator=(const LockWait&) = delete;

    // Puts the busy timeout back before the scope ends; once only.
    void end();

private:
    static int retry(void* wait, int count);

    sqlite3* m_handle;
    std::chrono::steady_clock::time_point m_deadline;
    int m_afterwardsMs;
    bool m_ended = false;
};

} // namespace pindory
