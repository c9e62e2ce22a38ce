#pragma once

namespace pindory::test {

// Counts the write transactions committed by every SQLite connection opened
// while it lives (each commit is one sync of the database's log to disk).
// Connections opened before it are not counted. One at a time.
class CommitCounter {
public:
    CommitCounter();
    ~CommitCounter();
    CommitCounter(const CommitCounter&) = delete;
    CommitCounter& operator=(const CommitCounter&) = delete;

    int count() const;
};

} // namespace pindory::test
