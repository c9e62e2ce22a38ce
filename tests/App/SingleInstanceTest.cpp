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

} // namespace
} // namespace pindory::test
