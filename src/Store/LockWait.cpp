/*
 * Installs a busy handler that sleeps in short steps until a steady-clock deadline, and swaps it,
 * once only, for a plain busy timeout when the wait ends.
 */
#include "LockWait.h"

#include <SQLiteCpp/Database.h>

#include <sqlite3.h>

#include <algorithm>
#include <thread>

namespace pindory {

LockWait::LockWait(SQLite::Database& connection, int waitMs, int afterwardsMs)
    : m_handle(connection.getHandle())
    , m_deadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs))
    , m_afterwardsMs(afterwardsMs)
{
    sqlite3_busy_handler(m_handle, &LockWait::retry, this);
}

LockWait::~LockWait()
{
    end();
}

void LockWait::end()
{
    if (!m_ended) {
        m_ended = true;
        sqlite3_busy_timeout(m_handle, m_afterwardsMs);
    }
}

int LockWait::retry(void* wait, int)
{
    const auto now = std::chrono::steady_clock::now();
    const auto deadline = static_cast<const LockWait*>(wait)->m_deadline;
    // Returning 0 lets the locked statement fail; the attempt count plays no part.
    if (now >= deadline) {
        return 0;
    }
    // At most 5 ms and never past the deadline: with 3 ms left it sleeps 3.
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(deadline - now, std::chrono::milliseconds(5)));
    return 1;
}

} // namespace pindory
