/*
 * Tests the one-time notice on first launch. showIfNeeded reads a flag from the defaults file and
 * sets it. It then shows the alert through an injected callback that returns the pressed button,
 * and opens the download page for the second button. The fixture clears the test-session variable
 * so the notice is not skipped, keeps the defaults in a temporary folder, and records every alert
 * along with the flag as read while the alert was up.
 */
#include "FirstLaunchNotice.h"
#include "BundleInfo.h"
#include "FakeWorkspace.h"
#include "UserDefaults.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace pindory::test {
namespace {

// Runs the notice outside the test session (which would skip it), with its
// defaults in a temporary folder and a scripted answer.
class FirstLaunchNoticeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Whether the variable is set is kept apart from its value, because an empty value still
        // counts as set.
        saved = qgetenv(FirstLaunchNotice::testSessionVariable());
        wasSet = qEnvironmentVariableIsSet(FirstLaunchNotice::testSessionVariable());
        qunsetenv(FirstLaunchNotice::testSessionVariable());
    }

    void TearDown() override
    {
        if (wasSet) {
            qputenv(FirstLaunchNotice::testSessionVariable(), saved);
        }
    }

    QString defaultsPath() const { return folder.path() + QStringLiteral("/Pindory/defaults.conf"); }

    void show(int answer)
    {
        // Each call makes a new UserDefaults on the same file, so a second show sees what the
        // first one wrote.
        UserDefaults defaults(defaultsPath());
        FirstLaunchNotice::showIfNeeded(defaults, workspace, [&](const FirstLaunchNotice::Alert& alert) {
            shown.append(alert);
            // The flag is set before the notice is up.
            flagWhileShown = UserDefaults(defaultsPath()).boolForKey(QStringLiteral("didShowUnsignedPreviewNotice"));
            return answer;
        });
    }

    QTemporaryDir folder;
    FakeWorkspace workspace;
    QList<FirstLaunchNotice::Alert> shown;
    std::optional<bool> flagWhileShown;
    QByteArray saved;
    bool wasSet = false;
};

TEST_F(FirstLaunchNoticeTest, AFreshAccountSeesTheNoticeOnce)
{
    show(FirstLaunchNotice::firstButton);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].messageText, QStringLiteral("Pindory is open"));
    EXPECT_EQ(shown[0].informativeText,
        QStringLiteral("This preview is distributed before our packages are ready. The install guide shows how to "
                       "add Pindory to your desktop’s menu and start-up. Future launches work normally."));
    EXPECT_EQ(shown[0].buttons, (QStringList { QStringLiteral("Continue"), QStringLiteral("View Install Guide") }));
    EXPECT_EQ(flagWhileShown, std::optional<bool>(true));
    // Continue opens nothing.
    EXPECT_TRUE(workspace.openedUrls.isEmpty());

    show(FirstLaunchNotice::secondButton);
    // The second call finds the flag and shows nothing, even though its button would have opened
    // the page.
    EXPECT_EQ(shown.size(), 1);
    EXPECT_TRUE(QFile::exists(defaultsPath()));
}

TEST_F(FirstLaunchNoticeTest, ViewInstallGuideOpensTheDownloadPage)
{
    show(FirstLaunchNotice::secondButton);
    ASSERT_EQ(workspace.openedUrls.size(), 1);
    EXPECT_EQ(workspace.openedUrls[0], QUrl(BundleInfo::current().downloadPage));
    EXPECT_TRUE(workspace.openedUrls[0].path().endsWith(QStringLiteral("/download/")));
}

TEST_F(FirstLaunchNoticeTest, ANoticeClosedOtherwiseOpensNothing)
{
    // 0 is neither button, as when the alert is dismissed without a choice.
    show(0);
    EXPECT_EQ(shown.size(), 1);
    EXPECT_TRUE(workspace.openedUrls.isEmpty());
}

TEST_F(FirstLaunchNoticeTest, TheTestSessionNeitherShowsNorSetsTheFlag)
{
    // Only the presence of the variable matters; an empty value still marks a test session.
    qputenv(FirstLaunchNotice::testSessionVariable(), "");
    show(FirstLaunchNotice::secondButton);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(UserDefaults(defaultsPath()).boolForKey(QStringLiteral("didShowUnsignedPreviewNotice")));
    EXPECT_TRUE(workspace.openedUrls.isEmpty());
}

TEST_F(FirstLaunchNoticeTest, AFlagThatIsNotTrueCountsAsNotShown)
{
    QDir().mkpath(folder.path() + QStringLiteral("/Pindory"));
    QFile file(defaultsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A value that is not a boolean must read as false, so the notice shows and the flag is
    // written as true.
    file.write("[General]\ndidShowUnsignedPreviewNotice=maybe\n");
    file.close();
    show(FirstLaunchNotice::firstButton);
    EXPECT_EQ(shown.size(), 1);
    EXPECT_TRUE(UserDefaults(defaultsPath()).boolForKey(QStringLiteral("didShowUnsignedPreviewNotice")));
}

TEST(UserDefaultsTest, TheStandardFileIsUnderTheConfigDirectory)
{
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/tmp/pindory-config-test");
    EXPECT_EQ(UserDefaults::standardPath(),
        QStringLiteral("/tmp/pindory-config-test/Pindory/") + BundleInfo::current().identifier
            + QStringLiteral(".conf"));
    qputenv("XDG_CONFIG_HOME", saved);
}

} // namespace
} // namespace pindory::test
