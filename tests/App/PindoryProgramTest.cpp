#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

// The program itself, started as a user would start it, with a data folder it
// cannot use: it must say why and end with a failure status, not end quietly
// as if another copy were running.

namespace {

struct Outcome {
    bool finished = false;
    int exitCode = -1;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    QString standardError;
};

Outcome runProgram(const QString& dataHome, const QString& configHome)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(PINDORY_BINARY_DIR "/pindory"), {});
    Outcome outcome;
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
    QProcess chattr;
    chattr.setProcessChannelMode(QProcess::MergedChannels);
    chattr.start(QStringLiteral("chattr"), { immutable ? QStringLiteral("+i") : QStringLiteral("-i"), path });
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
    const Case cases[] = {
        { "the Pindory folder is a file",
            [](const QString& root) {
                QFile file(root + QStringLiteral("/Pindory"));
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
        QTemporaryDir root;
        QTemporaryDir config;
        ASSERT_TRUE(root.isValid() && config.isValid());
        const Outcome outcome = runProgram(c.prepare(root.path()), config.path());
        ASSERT_TRUE(outcome.finished) << "the program kept running";
        EXPECT_EQ(outcome.exitStatus, QProcess::NormalExit);
        EXPECT_EQ(outcome.exitCode, 1);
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
    if (!problem.isEmpty()) {
        GTEST_SKIP() << "this file system cannot make the folder read-only: " << problem.toStdString();
    }
    const Outcome outcome = runProgram(root.path(), config.path());
    EXPECT_EQ(makeImmutable(folder, false), QString());
    ASSERT_TRUE(outcome.finished) << "the program kept running";
    EXPECT_EQ(outcome.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(
        outcome.standardError.contains(QLatin1String("Pindory: NoteStore failed to open: cannot create the lock file")))
        << outcome.standardError.toStdString();
    EXPECT_TRUE(QDir(folder).isEmpty());
}

} // namespace
