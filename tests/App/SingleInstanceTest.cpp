#include "SingleInstance.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>

namespace pindory::test {
namespace {

const char* const childVariable = "PINDORY_INSTANCE_CHILD";

// Another process of this very program (so of the same program name): it
// holds the lock of the path it is given, or nothing when the path is empty,
// and stays until its input closes.
class ChildProcess {
public:
    // The program is this test program, or a copy of it.
    ChildProcess(const QString& lockPath, std::function<void()> modifier = {},
        const QString& program = QCoreApplication::applicationFilePath())
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(childVariable), lockPath.isEmpty() ? QStringLiteral("-") : lockPath);
        m_process.setProcessEnvironment(environment);
        m_process.setWorkingDirectory(QFileInfo(program).absolutePath());
        if (modifier) {
            m_process.setChildProcessModifier(modifier);
        }
        m_process.start(program, { QStringLiteral("--gtest_filter=SingleInstanceChild.StayUntilInputCloses") });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!m_output.contains("ready\n") && std::chrono::steady_clock::now() < deadline) {
            if (!m_process.waitForReadyRead(100) && m_process.state() == QProcess::NotRunning) {
                break;
            }
            m_output += m_process.readAllStandardOutput();
        }
    }
    ~ChildProcess()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(30000)) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    bool ready() const { return m_output.contains("ready\n"); }
    QByteArray output() const { return m_output + m_process.readAllStandardError(); }
    qint64 pid() const { return m_process.processId(); }

private:
    mutable QProcess m_process;
    QByteArray m_output;
};

// A lock file such as this program writes, naming another process.
QByteArray lockNaming(qint64 pid, const QString& scratchFolder)
{
    QLockFile model(scratchFolder + QStringLiteral("/model.lock"));
    EXPECT_TRUE(model.tryLock(0));
    QFile file(scratchFolder + QStringLiteral("/model.lock"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray contents = file.readAll();
    model.unlock();
    // The first line is the process number.
    return QByteArray::number(pid) + contents.mid(contents.indexOf('\n'));
}

// Whether a process of the user and group could run the program: every
// folder above it open to that user and the file executable by it. Asked of
// a process that has become that user, as the kernel answers it.
bool runnableAs(const QString& program, uid_t uid, gid_t gid)
{
    const QByteArray path = QFile::encodeName(program);
    const pid_t pid = ::fork();
    if (pid < 0) {
        return false;
    }
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) {
            ::_exit(2);
        }
        ::_exit(::access(path.constData(), X_OK) == 0 ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

// The second process of the lock tests; skipped unless they started it.
TEST(SingleInstanceChild, StayUntilInputCloses)
{
    const QString lockPath = qEnvironmentVariable(childVariable);
    if (lockPath.isEmpty()) {
        GTEST_SKIP() << "started by the SingleInstance tests only";
    }
    std::optional<SingleInstance> instance;
    if (lockPath != QStringLiteral("-")) {
        instance.emplace(lockPath);
        if (!instance->acquire()) {
            std::printf("refused: %s\n", qPrintable(instance->failureReason()));
            return;
        }
    }
    std::printf("ready\n");
    std::fflush(stdout);
    char c = 0;
    while (::read(0, &c, 1) > 0) { }
}

namespace {

TEST(SingleInstanceTest, ASecondInstanceIsRefusedWhileTheFirstRuns)
{
    QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/Pindory/pindory.lock");
    {
        SingleInstance first(path);
        ASSERT_TRUE(first.acquire());
        EXPECT_TRUE(first.acquire());
        // The folder is made owner-only.
        EXPECT_EQ(QFileInfo(folder.path() + QStringLiteral("/Pindory")).permissions() & 0x0077, 0);

        SingleInstance second(path);
        EXPECT_FALSE(second.acquire());
        EXPECT_FALSE(second.isHeld());
    }
    SingleInstance third(path);
    EXPECT_TRUE(third.acquire());
}

TEST(SingleInstanceTest, ALockLeftByAProcessThatIsGoneIsTakenOver)
{
    QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/pindory.lock");
    QFile stale(path);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    // A process id far above any in use, on this machine.
    stale.write(QByteArray("2147483000\n") + QCoreApplication::applicationName().toUtf8() + '\n'
        + QSysInfo::machineHostName().toUtf8() + '\n');
    stale.close();

    SingleInstance instance(path);
    EXPECT_TRUE(instance.acquire());
}

// The lock file is owner-only like every file beside it, whatever the umask,
// made anew or taken over from a process that is gone.
TEST(SingleInstanceTest, TheLockFileIsOwnerOnly)
{
    const mode_t umaskBefore = ::umask(022);
    for (const bool stale : { false, true }) {
        SCOPED_TRACE(stale ? "taken over" : "made anew");
        QTemporaryDir folder;
        const QString path = folder.path() + QStringLiteral("/pindory.lock");
        if (stale) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("2147483000\n") + QCoreApplication::applicationName().toUtf8() + '\n'
                + QSysInfo::machineHostName().toUtf8() + '\n');
            file.close();
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
        }
        SingleInstance instance(path);
        ASSERT_TRUE(instance.acquire());
        struct stat status { };
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0600u);
    }
    ::umask(umaskBefore);
}

TEST(SingleInstanceTest, AnotherRunningCopyIsToldApartFromALockThatCannotBeMade)
{
    QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/Pindory/pindory.lock");
    SingleInstance first(path);
    ASSERT_TRUE(first.acquire());
    EXPECT_FALSE(first.heldByAnother());
    EXPECT_EQ(first.failureReason(), QString());

    SingleInstance second(path);
    EXPECT_FALSE(second.acquire());
    EXPECT_TRUE(second.heldByAnother());
    EXPECT_EQ(second.failureReason(), QString());

    // The lock's folder, or a folder above it, is taken by a plain file.
    QFile blocker(folder.path() + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString blocked[] = {
        folder.path() + QStringLiteral("/file/pindory.lock"),
        folder.path() + QStringLiteral("/file/deeper/Pindory/pindory.lock"),
    };
    for (const QString& lockPath : blocked) {
        SingleInstance instance(lockPath);
        EXPECT_FALSE(instance.acquire()) << lockPath.toStdString();
        EXPECT_FALSE(instance.heldByAnother()) << lockPath.toStdString();
        EXPECT_TRUE(instance.failureReason().contains(folder.path() + QStringLiteral("/file")))
            << instance.failureReason().toStdString();
    }
}

TEST(SingleInstanceTest, ALockIsTakenOverUnlessACopyOfThisUserOrAProcessOfAnotherUserHoldsIt)
{
    // A process number in a lock file may since have gone to another process
    // of the same program name: another user's, or one of another data folder.
    // Only the holder of the lock file's own lock is a running copy.
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    {
        SCOPED_TRACE("a live process of this program's name that holds no lock");
        QTemporaryDir folder;
        const QString path = folder.path() + QStringLiteral("/pindory.lock");
        ChildProcess other(QString {});
        ASSERT_TRUE(other.ready()) << other.output().toStdString();
        QFile stale(path);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write(lockNaming(other.pid(), scratch.path()));
        stale.close();

        SingleInstance instance(path);
        EXPECT_TRUE(instance.acquire()) << instance.failureReason().toStdString();
        EXPECT_FALSE(instance.heldByAnother());
        qint64 pid = 0;
        QString host;
        QString application;
        EXPECT_TRUE(QLockFile(path).getLockInfo(&pid, &host, &application));
        EXPECT_EQ(pid, QCoreApplication::applicationPid());
    }
    {
        SCOPED_TRACE("a running copy of this user");
        QTemporaryDir folder;
        const QString path = folder.path() + QStringLiteral("/pindory.lock");
        ChildProcess copy(path);
        ASSERT_TRUE(copy.ready()) << copy.output().toStdString();

        SingleInstance instance(path);
        EXPECT_FALSE(instance.acquire());
        EXPECT_TRUE(instance.heldByAnother());
        EXPECT_EQ(instance.failureReason(), QString());
    }
    {
        SCOPED_TRACE("a running process of another user");
        const struct passwd* nobody = ::getpwnam("nobody");
        if (::geteuid() != 0 || nobody == nullptr) {
            GTEST_SKIP() << "needs root and the user nobody to run a process as another user";
        }
        const uid_t uid = nobody->pw_uid;
        const gid_t gid = nobody->pw_gid;
        // A checkout may lie under a folder closed to other users (a home
        // folder, a folder made by mktemp -d): the other user then runs a copy
        // of this program from a folder it can enter.
        QString program = QCoreApplication::applicationFilePath();
        QTemporaryDir copyFolder;
        if (!runnableAs(program, uid, gid)) {
            ASSERT_TRUE(copyFolder.isValid());
            const QString copy = copyFolder.path() + QStringLiteral("/") + QFileInfo(program).fileName();
            ASSERT_TRUE(QFile::copy(program, copy));
            ASSERT_EQ(::chmod(QFile::encodeName(copyFolder.path()).constData(), 0755), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(copy).constData(), 0755), 0);
            if (!runnableAs(copy, uid, gid)) {
                GTEST_SKIP() << "the user nobody can run neither this program (" << program.toStdString()
                             << ") nor a copy of it (" << copy.toStdString()
                             << "): a folder above each is closed to other users";
            }
            program = copy;
        }
        QTemporaryDir folder;
        ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0777), 0);
        const QString path = folder.path() + QStringLiteral("/pindory.lock");
        ChildProcess foreign(
            path,
            [uid, gid] {
                if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) {
                    ::_exit(127);
                }
            },
            program);
        ASSERT_TRUE(foreign.ready()) << foreign.output().toStdString();

        SingleInstance instance(path);
        EXPECT_FALSE(instance.acquire());
        EXPECT_FALSE(instance.heldByAnother());
        EXPECT_TRUE(instance.failureReason().contains(QString::number(foreign.pid())))
            << instance.failureReason().toStdString();
        EXPECT_TRUE(instance.failureReason().contains(QStringLiteral("of user nobody")))
            << instance.failureReason().toStdString();
    }
}

} // namespace
} // namespace pindory::test
