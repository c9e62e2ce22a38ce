#include "CommitCounter.h"

#include <sqlite3.h>

#include <atomic>
#include <cassert>

namespace pindory::test {

namespace {

std::atomic<int> commits { 0 };
std::atomic<bool> counting { false };

int countCommit(void*)
{
    if (counting) {
        ++commits;
    }
    return 0;
}

// Called by SQLite for each connection it opens.
int hookConnection(sqlite3* db, const char**, const void*)
{
    sqlite3_commit_hook(db, &countCommit, nullptr);
    return SQLITE_OK;
}

using Entry = void (*)();

Entry entry()
{
    // SQLite takes any extension entry point as void(*)(void) and calls it
    // with the connection.
    return reinterpret_cast<Entry>(reinterpret_cast<void*>(&hookConnection));
}

} // namespace

CommitCounter::CommitCounter()
{
    assert(!counting);
    commits = 0;
    counting = true;
    sqlite3_auto_extension(entry());
}

CommitCounter::~CommitCounter()
{
    sqlite3_cancel_auto_extension(entry());
    counting = false;
}

int CommitCounter::count() const
{
    return commits;
}

} // namespace pindory::test
