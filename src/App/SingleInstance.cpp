#include "SingleInstance.h"

#include "PindoryDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <sys/stat.h>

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
    const QString folder = QFileInfo(m_lockPath).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (!QDir().mkpath(parent)) {
            return false;
        }
        const QByteArray native = QFile::encodeName(folder);
        if (::mkdir(native.constData(), 0700) == 0) {
            ::chmod(native.constData(), 0700);
        } else if (!QFileInfo(folder).isDir()) {
            return false;
        }
    }
    m_lock = std::make_unique<QLockFile>(m_lockPath);
    // Never count a live lock as stale because of its age.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        m_lock.reset();
        return false;
    }
    return true;
}

bool SingleInstance::isHeld() const
{
    return m_lock && m_lock->isLocked();
}

} // namespace pindory
