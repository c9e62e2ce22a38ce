#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace pindory {

// One running Pindory per user: a lock file beside the note database,
// owner-only (0600) like the files beside it. A lock left by a process that is
// no longer running is taken over, also when its process number now belongs to
// another program of the same name; a live one is never taken, however old.
class SingleInstance {
public:
    // <data directory>/Pindory/pindory.lock
    static QString standardLockPath();

    explicit SingleInstance(QString lockPath = standardLockPath());
    ~SingleInstance();

    // True when this process now holds the lock (or held it already). The
    // lock's folder is created owner-only when missing. When it returns false,
    // either another running copy of this user holds the lock
    // (heldByAnother()), or the folder or lock file could not be made or a
    // process of another user holds the lock (failureReason() says why).
    bool acquire();
    bool isHeld() const;
    bool heldByAnother() const { return m_heldByAnother; }
    QString failureReason() const { return m_failureReason; }
    QString lockPath() const { return m_lockPath; }

private:
    struct Holder {
        enum class Kind {
            // Nobody holds the lock: it is stale.
            none,
            // A running copy of this user (or one starting, or one on another
            // machine sharing the folder).
            copy,
            // A process of another user.
            other,
        };
        Kind kind;
        // For other: which process, in words.
        QString description;
    };
    // Who holds the lock that QLockFile just refused.
    Holder findHolder() const;
    bool fail(const QString& reason);

    QString m_lockPath;
    std::unique_ptr<QLockFile> m_lock;
    bool m_heldByAnother = false;
    QString m_failureReason;
};

} // namespace pindory
