#include "SingleInstance.h"

#include "PindoryDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pindory {

QString SingleInstance::standardLockPath()
{
    return QFileInfo(PindoryDatabase::filePath()).absolutePath() + QStringLiteral("/pindory.lock");
}

SingleInstance::SingleInstance(QString lockPath)
    : m_lockPath(std::move(lockPath))
{
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire()
{
    if (isHeld()) {
        return true;
    }
    m_heldByAnother = false;
    m_failureReason.clear();
    const QString folder = QFileInfo(m_lockPath).absolutePath();
    const QString folderAdvice = QStringLiteral(": check the folders above it and start Pindory again");
    if (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (!QDir().mkpath(parent)) {
            return fail(QStringLiteral("cannot create the folder ") + parent + folderAdvice);
        }
        const QByteArray native = QFile::encodeName(folder);
        if (::mkdir(native.constData(), 0700) == 0) {
            ::chmod(native.constData(), 0700);
        } else if (!QFileInfo(folder).isDir()) {
            return fail(QStringLiteral("cannot create the folder ") + folder + folderAdvice + QStringLiteral(" (")
                + QString::fromLocal8Bit(std::strerror(errno)) + QLatin1Char(')'));
        }
    }
    m_lock = std::make_unique<QLockFile>(m_lockPath);
    // Never count a live lock as stale because of its age.
    m_lock->setStaleLockTime(0);
    // A lock found stale is taken over once; losing that race to another
    // starting copy leaves the lock to it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (m_lock->tryLock(0)) {
            // Owner-only like every file beside it: QLockFile makes it with
            // the mode the umask leaves.
            ::chmod(QFile::encodeName(m_lockPath).constData(), 0600);
            return true;
        }
        const QLockFile::LockError error = m_lock->error();
        if (error != QLockFile::LockFailedError) {
            m_lock.reset();
            return fail(QStringLiteral("cannot create the lock file ") + m_lockPath
                + QStringLiteral(": make its folder writable and start Pindory again")
                + (error == QLockFile::PermissionError ? QStringLiteral(" (permission denied)") : QString()));
        }
        const Holder holder = findHolder();
        if (holder.kind == Holder::Kind::copy) {
            break;
        }
        if (holder.kind == Holder::Kind::other) {
            m_lock.reset();
            return fail(holder.description);
        }
        // Removed only under Qt's own removal lock, and only while still stale.
        QLockFile removal(m_lockPath + QStringLiteral(".rmlock"));
        if (removal.tryLock(0) && findHolder().kind == Holder::Kind::none) {
            m_lock->removeStaleLockFile();
        }
    }
    m_lock.reset();
    m_heldByAnother = true;
    return false;
}

SingleInstance::Holder SingleInstance::findHolder() const
{
    // The lock file names the process that made it, and QLockFile counts the
    // lock as held while a process of that number runs under the same program
    // name. The name proves little: the number may since have gone to another
    // pindory, another user's or one of another data folder. The process that
    // holds the lock also holds the lock file's flock for as long as it runs.
    qint64 pid = 0;
    QString host;
    QString application;
    if (!m_lock->getLockInfo(&pid, &host, &application)) {
        // Being written this very moment by a copy starting beside this one.
        return { Holder::Kind::copy, {} };
    }
    if (!host.isEmpty() && host != QSysInfo::machineHostName()) {
        // A copy on another machine sharing this data folder.
        return { Holder::Kind::copy, {} };
    }
    const QByteArray native = QFile::encodeName(m_lockPath);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Gone meanwhile: the next attempt makes it anew.
        return { Holder::Kind::none, {} };
    }
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    if (free) {
        return { Holder::Kind::none, {} };
    }
    struct stat process { };
    const QByteArray processFolder = "/proc/" + QByteArray::number(pid);
    if (::stat(processFolder.constData(), &process) != 0 || process.st_uid == ::geteuid()) {
        // A copy of this user: with the lock file in this data folder, it is
        // a copy of this data folder.
        return { Holder::Kind::copy, {} };
    }
    QFile commandFile(QString::fromLatin1(processFolder + "/comm"));
    const QString command
        = commandFile.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(commandFile.readAll()).trimmed() : application;
    const struct passwd* user = ::getpwuid(process.st_uid);
    const QString userName = user ? QString::fromLocal8Bit(user->pw_name) : QString::number(process.st_uid);
    return { Holder::Kind::other,
        QStringLiteral("the lock file %1 is held by process %2 (%3) of user %4: end that process and start Pindory "
                       "again")
            .arg(m_lockPath, QString::number(pid), command, userName) };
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
