#include "SingleInstance.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pindory::test {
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

} // namespace
} // namespace pindory::test
