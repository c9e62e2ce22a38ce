#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace pindory {

// One running Pindory per user: a lock file beside the note database. A lock
// left by a process that is no longer running is taken over; a live one is
// never taken, however old.
class SingleInstance {
public:
    // <data directory>/Pindory/pindory.lock
    static QString standardLockPath();

    explicit SingleInstance(QString lockPath = standardLockPath());
    ~SingleInstance();

    // True when this process now holds the lock (or held it already). The
    // lock's folder is created owner-only when missing.
    bool acquire();
    bool isHeld() const;
    QString lockPath() const { return m_lockPath; }

private:
    QString m_lockPath;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace pindory
