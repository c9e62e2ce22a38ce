/*
 * Starts the built pindory program as a child process with its XDG data and config homes pointed
 * at throwaway folders, and checks that each unusable data folder ends it with exit code 1 and a
 * reason on standard error. startProgram sets the environment and launches; runProgram waits,
 * kills a child that hangs, and gathers status and standard error into an Outcome. makeImmutable
 * and entriesWithModes prepare folders and snapshot them, so a test can check that a refused start
 * left no file or mode change behind. One test then restores write access and polls the database
 * until the first note appears.
 */
#include "PindoryDatabase.h"
#include "StoreTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

// The program itself, started as a user would start it, with a data folder it
// cannot use: it must say why and end with a failure status, not end quietly
// as if another copy were running.

namespace {

// Result of one run as runProgram collects it; finished is false only when the one-minute wait ran
// out and the child had to be killed.
struct Outcome {
    bool finished = false;
    int exitCode = -1;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    QString standardError;
};

// The rest of the environment is inherited; only the data home, the config home and the Qt
// platform are overridden, the offscreen platform letting the program start with no display.
void startProgram(QProcess& program, const QString& dataHome, const QString& configHome)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    // start only begins the launch; the caller decides how long to wait and whether to stop the
    // child.
    program.start(QStringLiteral(PINDORY_BINARY_DIR "/pindory"), {});
}

Outcome runProgram(const QString& dataHome, const QString& configHome)
{
    QProcess program;
    startProgram(program, dataHome, configHome);
    Outcome outcome;
    // A child still running after 60 seconds counts as not finished; it is killed and given 10
    // more seconds, so its status and standard error can still be read.
    outcome.finished = program.waitForFinished(60000);
    if (!outcome.finished) {
        program.kill();
        program.waitForFinished(10000);
    }
    outcome.exitCode = program.exitCode();
    outcome.exitStatus = program.exitStatus();
    outcome.standardError = QString::fromUtf8(program.readAllStandardError());
    return outcome;
}

// chattr +i on a folder (even root cannot create files in it); the reason when
// this file system or user cannot.
QString makeImmutable(const QString& path, bool immutable)
{
    // Merged channels let readAll return chattr's complaint whichever stream it wrote to.
    QProcess chattr;
    chattr.setProcessChannelMode(QProcess::MergedChannels);
    chattr.start(QStringLiteral("chattr"), { immutable ? QStringLiteral("+i") : QStringLiteral("-i"), path });
    // An empty result means the flag was changed; any non-empty string is the reason, for the
    // caller to report.
    if (!chattr.waitForFinished(10000)) {
        return QStringLiteral("chattr did not run");
    }
    if (chattr.exitStatus() != QProcess::NormalExit || chattr.exitCode() != 0) {
        return QString::fromLocal8Bit(chattr.readAll()).trimmed();
    }
    return {};
}

TEST(PindoryProgram, AnUnusableDataFolderEndsTheProgramWithItsReason)
{
    struct Case {
        const char* name;
        // Prepares the data home; returns the XDG_DATA_HOME to use.
        std::function<QString(const QString& root)> prepare;
    };
    // In the first case the data home exists but its Pindory entry is a plain file; in the second
    // the data home itself is a file, so nothing can be made beneath it.
    const Case cases[] = {
        { "the Pindory folder is a file",
            [](const QString& root) {
                QFile file(root + QStringLiteral("/Pindory"));
                // Opening for writing creates the empty file, and it is closed when file leaves
                // the lambda.
                EXPECT_TRUE(file.open(QIODevice::WriteOnly));
                return root;
            } },
        { "the data home is a file",
            [](const QString& root) {
                QFile file(root + QStringLiteral("/share"));
                EXPECT_TRUE(file.open(QIODevice::WriteOnly));
                return root + QStringLiteral("/share");
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh folders for each case, removed at the end of the iteration, so one case's
        // leftovers cannot affect the next.
        QTemporaryDir root;
        QTemporaryDir config;
        ASSERT_TRUE(root.isValid() && config.isValid());
        const Outcome outcome = runProgram(c.prepare(root.path()), config.path());
        ASSERT_TRUE(outcome.finished) << "the program kept running";
        EXPECT_EQ(outcome.exitStatus, QProcess::NormalExit);
        EXPECT_EQ(outcome.exitCode, 1);
        // Only the common prefix is checked, since the reason differs between the two cases.
        EXPECT_TRUE(outcome.standardError.contains(QLatin1String("Pindory: NoteStore failed to open: ")))
            << outcome.standardError.toStdString();
    }
}

TEST(PindoryProgram, AReadOnlyDataFolderEndsTheProgramWithItsReason)
{
    QTemporaryDir root;
    QTemporaryDir config;
    ASSERT_TRUE(root.isValid() && config.isValid());
    const QString folder = root.path() + QStringLiteral("/Pindory");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Tests run as root, whom file modes do not stop; the immutable flag does.
    const QString problem = makeImmutable(folder, true);
    // A non-empty reason means chattr is absent or refused on this file system, so the test is
    // skipped rather than failed.
    if (!problem.isEmpty()) {
        GTEST_SKIP() << "this file system cannot make the folder read-only: " << problem.toStdString();
    }
    const Outcome outcome = runProgram(root.path(), config.path());
    // The flag is cleared before any ASSERT that could return early; otherwise the immutable
    // folder would stay and QTemporaryDir could not remove it.
    EXPECT_EQ(makeImmutable(folder, false), QString());
    ASSERT_TRUE(outcome.finished) << "the program kept running";
    EXPECT_EQ(outcome.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(
        outcome.standardError.contains(QLatin1String("Pindory: NoteStore failed to open: cannot create the lock file")))
        << outcome.standardError.toStdString();
    // The refused start created nothing in the folder, neither a lock file nor a database.
    EXPECT_TRUE(QDir(folder).isEmpty());
}

// Every entry of the folder (dangling links too) with its permission bits and
// owner, and the folder's own.
QStringList entriesWithModes(const QString& folder)
{
    // Hidden and system entries are included so that -wal, -shm, lock files and dangling links all
    // appear.
    QStringList entries;
    const QStringList names
        = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    // "." comes first so the folder's own mode and owner are part of the snapshot.
    for (const QString& name : QStringList { QStringLiteral(".") } + names) {
        struct stat status { };
        ::lstat(QFile::encodeName(folder + QLatin1Char('/') + name).constData(), &status);
        // Each line is name, octal st_mode with its type bits, and owner uid, e.g. "pindory.sqlite
        // 100400 0" for a mode-0400 file of root; lstat describes a link itself, not its target,
        // and a failed lstat leaves the zeroed struct, giving "0 0".
        entries.append(QStringLiteral("%1 %2 %3").arg(name).arg(status.st_mode, 0, 8).arg(status.st_uid));
    }
    return entries;
}

TEST(PindoryProgram, ADatabaseItsOwnerMayNotWriteIsRefusedUntilItMayBeWrittenAgain)
{
    pindory::test::TemporaryDataHome home;
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    {
        // The scope opens and at once closes a database at the path, so the chmod below has a file
        // to act on and no connection stays open while the program runs.
        pindory::PindoryDatabase::open(home.databasePath());
    }
    const QString folder = QFileInfo(home.databasePath()).path();
    // 0400 leaves the owner read access only.
    ASSERT_EQ(::chmod(QFile::encodeName(home.databasePath()).constData(), 0400), 0);
    const QStringList before = entriesWithModes(folder);

    const Outcome refused = runProgram(home.path(), config.path());
    ASSERT_TRUE(refused.finished) << "the program kept running";
    EXPECT_EQ(refused.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(refused.exitCode, 1);
    // The reason names the full database path.
    EXPECT_TRUE(refused.standardError.contains(QStringLiteral("Pindory: NoteStore failed to open: ")
        + home.databasePath() + QStringLiteral(" cannot be written")))
        << refused.standardError.toStdString();
    // No -wal, -shm or lock file left behind, no mode changed.
    EXPECT_EQ(entriesWithModes(folder), before);

    // Once it may be written, the next start opens it and seeds the first note.
    ASSERT_EQ(::chmod(QFile::encodeName(home.databasePath()).constData(), 0600), 0);
    // Started without runProgram because this run should keep going; it is stopped with terminate
    // once a note is seen.
    QProcess program;
    startProgram(program, home.path(), config.path());
    int notes = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Loops until a note row is counted, the child exits or 60 seconds pass.
    while (notes == 0 && program.state() != QProcess::NotRunning && std::chrono::steady_clock::now() < deadline) {
        try {
            // Opened read-only so the test itself never creates or changes the database it is
            // watching.
            SQLite::Database db(home.databasePath().toStdString(), SQLite::OPEN_READONLY);
            notes = db.execAndGet("SELECT count(*) FROM notes").getInt();
        } catch (const std::exception&) {
            // Being opened, or not yet migrated.
        }
        if (notes == 0) {
            // Serves as a 100 ms pause that returns early if the child exits, which the loop
            // condition then notices.
            program.waitForFinished(100);
        }
    }
    // Exactly one note is the seeded first note; standard error is shown if none came.
    EXPECT_EQ(notes, 1) << program.readAllStandardError().toStdString();
    // terminate sends SIGTERM, which must end the program with status 0 as a normal exit.
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
}

// Each case leaves the folder in a state the program must refuse without creating or altering
// anything, checked against snapshots of both the folder and its parent.
TEST(PindoryProgram, ALinkedDatabaseOrADataFolderOfAnotherUserIsRefusedAndLeftAsItWas)
{
    struct Case {
        const char* name;
        // Prepares the Pindory folder; false when this user cannot.
        std::function<bool(const QString& root, const QString& folder)> prepare;
        const char* reason;
    };
    const Case cases[] = {
        { "the database is a symbolic link to a file that does not exist",
            [](const QString& root, const QString& folder) {
                EXPECT_TRUE(QDir().mkpath(folder));
                ::chmod(QFile::encodeName(folder).constData(), 0700);
                // The link points to elsewhere.sqlite in the data home, which does not exist, so a
                // start that followed it would create a new file there.
                return QFile::link(
                    root + QStringLiteral("/elsewhere.sqlite"), folder + QStringLiteral("/pindory.sqlite"));
            },
            "pindory.sqlite is a symbolic link" },
        { "the data folder belongs to another user and everybody may write it",
            [](const QString&, const QString& folder) {
                const struct passwd* nobody = ::getpwnam("nobody");
                EXPECT_TRUE(QDir().mkpath(folder));
                // Only root can give the folder to nobody; for any other user, or with no nobody
                // account, the case reports false and is skipped.
                return ::geteuid() == 0 && nobody != nullptr
                    && ::chown(QFile::encodeName(folder).constData(), nobody->pw_uid, nobody->pw_gid) == 0
                    && ::chmod(QFile::encodeName(folder).constData(), 0777) == 0;
            },
            "/Pindory belongs to another user" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        QTemporaryDir config;
        ASSERT_TRUE(root.isValid() && config.isValid());
        const QString folder = root.path() + QStringLiteral("/Pindory");
        // A case this user cannot prepare is noted on standard output and skipped, so the other
        // case still runs.
        if (!c.prepare(root.path(), folder)) {
            std::printf("skipped: %s (this user cannot prepare it)\n", c.name);
            continue;
        }
        // The parent is snapshotted too, so a link target created in root would show as a change.
        const QStringList folderBefore = entriesWithModes(folder);
        const QStringList rootBefore = entriesWithModes(root.path());

        const Outcome outcome = runProgram(root.path(), config.path());
        ASSERT_TRUE(outcome.finished) << "the program kept running";
        EXPECT_EQ(outcome.exitStatus, QProcess::NormalExit);
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_TRUE(outcome.standardError.contains(QLatin1String("Pindory: NoteStore failed to open: ")))
            << outcome.standardError.toStdString();
        // The case's own words tell the two refusals apart.
        EXPECT_TRUE(outcome.standardError.contains(QLatin1String(c.reason))) << outcome.standardError.toStdString();
        // Nothing made, nothing changed: no lock file, no link target.
        EXPECT_EQ(entriesWithModes(folder), folderBefore);
        EXPECT_EQ(entriesWithModes(root.path()), rootBefore);
    }
}

// A named pipe at the database path made the start wait for ever (and
// SIGTERM with it); a folder there said "disk I/O error". Each ends the start
// with what it is, before the lock file is made. The test keeps the pipe open
// at both ends, so that no opening of it can wait.
TEST(PindoryProgram, ADatabasePathThatIsNotAFileEndsTheStartWithWhatItIs)
{
    struct Case {
        const char* name;
        bool pipe;
        const char* words;
    };
    // The words are matched right after the full path in the reason, so both the path and the kind
    // of entry are checked.
    const Case cases[] = {
        { "a named pipe", true, " is a named pipe (FIFO), not a file: move it away" },
        { "a folder", false, " is a folder, not a file: move it away" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        QTemporaryDir config;
        ASSERT_TRUE(root.isValid() && config.isValid());
        const QString folder = root.path() + QStringLiteral("/Pindory");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
        const QString path = folder + QStringLiteral("/pindory.sqlite");
        const QByteArray native = QFile::encodeName(path);
        // Stays -1 in the folder case, so there is nothing to close after the run.
        int pipeEnds = -1;
        if (c.pipe) {
            ASSERT_EQ(::mkfifo(native.constData(), 0600), 0);
            // O_CLOEXEC keeps this descriptor out of the started program, so the pipe's ends are
            // held by the test alone.
            pipeEnds = ::open(native.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            ASSERT_GE(pipeEnds, 0);
        } else {
            ASSERT_TRUE(QDir().mkdir(path));
        }
        const QStringList before = entriesWithModes(folder);

        const Outcome outcome = runProgram(root.path(), config.path());
        // Closed only after the child has ended, so the pipe has both ends open for the whole run.
        if (pipeEnds >= 0) {
            ::close(pipeEnds);
        }
        ASSERT_TRUE(outcome.finished) << "the program kept running";
        EXPECT_EQ(outcome.exitStatus, QProcess::NormalExit);
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_TRUE(outcome.standardError.contains(
            QStringLiteral("Pindory: NoteStore failed to open: ") + path + QString::fromLatin1(c.words)))
            << outcome.standardError.toStdString();
        // No lock file, no -wal file.
        EXPECT_EQ(entriesWithModes(folder), before);
    }
}

} // namespace
