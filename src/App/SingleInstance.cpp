#include "SingleInstance.h"

#include "PindoryDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace pindory {

QString SingleInstance::standardLockPath()
{
    return QFileInfo(PindoryDatabase::filePath()).absolutePath() + QStringLiteral("/pindory.lock");
}

SingleInstance::SingleInstance(QString lockPath) : m_lockPath(std::move(lockPath)) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire()
{
    if (isHeld()) {
        return true;
    }
    m_heldByAnother = false;
    m_failureReason.clear();
    const QString folder = QFileInfo(m_lockPath).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (!QDir().mkpath(parent)) {
            return fail(QStringLiteral("cannot create the folder ") + parent);
        }
        const QByteArray native = QFile::encodeName(folder);
        if (::mkdir(native.constData(), 0700) == 0) {
            ::chmod(native.constData(), 0700);
        } else if (!QFileInfo(folder).isDir()) {
            return fail(QStringLiteral("cannot create the folder ") + folder + QStringLiteral(": ")
                + QString::fromLocal8Bit(std::strerror(errno)));
        }
    }
    m_lock = std::make_unique<QLockFile>(m_lockPath);
    // Never count a live lock as stale because of its age.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        const QLockFile::LockError error = m_lock->error();
        m_lock.reset();
        if (error == QLockFile::LockFailedError) {
            m_heldByAnother = true;
            return false;
        }
        return fail(QStringLiteral("cannot create the lock file ") + m_lockPath
            + (error == QLockFile::PermissionError ? QStringLiteral(": permission denied") : QString()));
    }
    return true;
}

bool SingleInstance::fail(const QString& reason)
{
    m_failureReason = reason;
    return false;
}

bool SingleInstance::isHeld() const
{
    return m_lock && m_lock->isLocked();
}

} // namespace pindory
