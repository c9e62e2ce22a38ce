/*
 * Tests SessionPlatform, which decides from the environment and the command line whether Qt starts
 * on its platform as given, is sent to X11 through XWayland, or cannot start. choose is checked
 * against a table of environments and argument lists built in memory. prepare is checked against
 * the real process environment, which EnvironmentOverride changes for each block and restores when
 * the block ends. The system log's sink is pointed at a LogCapture for the test, so the single
 * refusal line can be read back.
 */
#include "SessionPlatform.h"
#include "LogCapture.h"
#include "SystemLog.h"

#include <QByteArray>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <optional>

using namespace pindory;

namespace {

using Choice = SessionPlatform::Choice;

// One row of the choose table. name labels a failure. environment lists only the variables that
// are set, and a QString() value counts as set but empty. arguments is the command line with the
// program name first.
struct Case {
    const char* name;
    std::map<QString, QString> environment;
    QStringList arguments;
    Choice expected;
};

// A default QProcessEnvironment is empty, so choose sees only the row's variables and nothing from
// the process running the test.
QProcessEnvironment environmentOf(const std::map<QString, QString>& variables)
{
    QProcessEnvironment environment;
    for (const auto& [name, value] : variables) {
        environment.insert(name, value);
    }
    return environment;
}

// Variable names shared by the table rows.
const QString wayland = QStringLiteral("WAYLAND_DISPLAY");
const QString x11 = QStringLiteral("DISPLAY");
const QString platform = QStringLiteral("QT_QPA_PLATFORM");

// Sets or unsets environment variables for one test and puts them back after.
class EnvironmentOverride {
public:
    // Saves the variable's earlier state before changing it, with nullopt meaning it was unset;
    // passing nullopt as the value unsets the variable.
    void set(const char* name, std::optional<QByteArray> value)
    {
        m_saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        value ? qputenv(name, *value) : qunsetenv(name);
    }
    ~EnvironmentOverride()
    {
        // Restoring in reverse order of set means that, if one name was set twice, the state saved
        // first is the one left in the end.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            it->second ? qputenv(it->first, *it->second) : qunsetenv(it->first);
        }
    }

private:
    // Names are held as raw pointers, so they must outlive the override; the string literals used
    // here do.
    std::vector<std::pair<const char*, std::optional<QByteArray>>> m_saved;
};

} // namespace

// A Wayland session runs through XWayland unless the user chose a platform;
// without XWayland it cannot run; an X11 session is left to Qt.
TEST(SessionPlatformTest, ChoosesXWaylandOnAWaylandSessionUnlessThePlatformWasChosen)
{
    // Only the program name, so no -platform argument takes part unless a row gives its own list.
    const QStringList plain { QStringLiteral("pindory") };
    const Case cases[] = {
        { "X11 session", { { x11, QStringLiteral(":0") } }, plain, Choice::asGiven },
        { "no display at all", {}, plain, Choice::asGiven },
        { "Wayland with XWayland", { { wayland, QStringLiteral("wayland-0") }, { x11, QStringLiteral(":1") } }, plain,
            Choice::x11ThroughXWayland },
        { "Wayland without XWayland", { { wayland, QStringLiteral("wayland-0") } }, plain, Choice::needsXWayland },
        { "empty DISPLAY is no XWayland", { { wayland, QStringLiteral("wayland-0") }, { x11, QString() } }, plain,
            Choice::needsXWayland },
        { "empty WAYLAND_DISPLAY is no Wayland", { { wayland, QString() }, { x11, QStringLiteral(":0") } }, plain,
            Choice::asGiven },
        { "user chose wayland",
            { { wayland, QStringLiteral("wayland-0") }, { x11, QStringLiteral(":1") },
                { platform, QStringLiteral("wayland") } },
            plain, Choice::asGiven },
        { "user chose a platform without XWayland",
            { { wayland, QStringLiteral("wayland-0") }, { platform, QStringLiteral("wayland") } }, plain,
            Choice::asGiven },
        { "empty QT_QPA_PLATFORM is no choice",
            { { wayland, QStringLiteral("wayland-0") }, { x11, QStringLiteral(":1") }, { platform, QString() } }, plain,
            Choice::x11ThroughXWayland },
        { "-platform argument", { { wayland, QStringLiteral("wayland-0") }, { x11, QStringLiteral(":1") } },
            { QStringLiteral("pindory"), QStringLiteral("-platform"), QStringLiteral("wayland") }, Choice::asGiven },
        { "--platform argument", { { wayland, QStringLiteral("wayland-0") } },
            { QStringLiteral("pindory"), QStringLiteral("--platform"), QStringLiteral("wayland") }, Choice::asGiven },
        { "-platform without a name", { { wayland, QStringLiteral("wayland-0") }, { x11, QStringLiteral(":1") } },
            { QStringLiteral("pindory"), QStringLiteral("-platform") }, Choice::x11ThroughXWayland },
    };
    // The row's name is printed with any mismatch.
    for (const Case& c : cases) {
        EXPECT_EQ(SessionPlatform::choose(environmentOf(c.environment), c.arguments), c.expected) << c.name;
    }
}

// prepare() hands Qt "-platform xcb" through the arguments (not through the
// environment, which programs started later would inherit), leaves an X11
// session's arguments alone, and refuses a Wayland session without XWayland
// with one line in the log.
TEST(SessionPlatformTest, PrepareAddsThePlatformArgumentOrRefusesWithOneLine)
{
    QStringList lines;
    LogCapture capture(lines);
    SystemLog::setSinkForTesting(&capture);
    // argv needs writable strings and a closing null pointer, as main receives them; original is
    // kept to check whether prepare replaced argv.
    char program[] = "pindory";
    char* original[] = { program, nullptr };

    {
        EnvironmentOverride environment;
        environment.set("QT_QPA_PLATFORM", std::nullopt);
        environment.set("WAYLAND_DISPLAY", QByteArray("wayland-0"));
        environment.set("DISPLAY", QByteArray(":1"));
        int argc = 1;
        char** argv = original;
        // Wayland with DISPLAY set and no platform chosen: prepare succeeds, raises argc to 3 and
        // points argv at a new array that still ends in a null pointer.
        ASSERT_TRUE(SessionPlatform::prepare(argc, argv));
        ASSERT_EQ(argc, 3);
        EXPECT_STREQ(argv[0], "pindory");
        EXPECT_STREQ(argv[1], "-platform");
        EXPECT_STREQ(argv[2], "xcb");
        EXPECT_EQ(argv[3], nullptr);
        // The platform travels only in the arguments; QT_QPA_PLATFORM stays unset.
        EXPECT_FALSE(qEnvironmentVariableIsSet("QT_QPA_PLATFORM"));
    }
    {
        EnvironmentOverride environment;
        environment.set("QT_QPA_PLATFORM", std::nullopt);
        environment.set("WAYLAND_DISPLAY", std::nullopt);
        environment.set("DISPLAY", QByteArray(":0"));
        int argc = 1;
        char** argv = original;
        ASSERT_TRUE(SessionPlatform::prepare(argc, argv));
        EXPECT_EQ(argc, 1);
        // On an X11 session prepare hands back the very same argv pointer and leaves argc at 1.
        EXPECT_EQ(argv, original);
    }
    // Neither accepted case may write anything to the log.
    EXPECT_TRUE(lines.isEmpty());
    {
        EnvironmentOverride environment;
        environment.set("QT_QPA_PLATFORM", std::nullopt);
        environment.set("WAYLAND_DISPLAY", QByteArray("wayland-0"));
        // Wayland with no DISPLAY at all: prepare must refuse and leave argc unchanged.
        environment.set("DISPLAY", std::nullopt);
        int argc = 1;
        char** argv = original;
        EXPECT_FALSE(SessionPlatform::prepare(argc, argv));
        EXPECT_EQ(argc, 1);
    }
    // The capture is a local, so the log's sink is cleared before the collected lines are checked.
    SystemLog::setSinkForTesting(nullptr);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.first(),
        QStringLiteral("Pindory needs XWayland: this Wayland session has no X server (DISPLAY is not set)."));
    EXPECT_TRUE(lines.first().contains(QStringLiteral("needs XWayland")));
    // The refusal must stay on a single line.
    EXPECT_FALSE(lines.first().contains(QLatin1Char('\n')));
}
