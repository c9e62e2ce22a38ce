/*
 * Checks that DisplayCatalog mirrors a screen source and emits `changed` exactly once for each
 * real change. The first two tests drive it through a FakeScreenCatalog, where `setScreens` and
 * `screensChanged` fire synchronously. The last test drives the application's own screens through
 * the offscreen platform's run-time configuration. OffscreenScreens snapshots that configuration
 * when it is built and writes it back when it is destroyed, so a failing or skipped test still
 * leaves the original screens for the next one.
 */
#include "DisplayCatalog.h"
#include "FakeScreenCatalog.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <qpa/qplatformnativeinterface.h>

#include <gtest/gtest.h>

using namespace pindory;

namespace {

// The two rectangles differ (900 against 875 high), so a mix-up between the frame and the second
// rectangle would show in comparisons.
const Screen laptop { QStringLiteral("A"), { 0, 0, 1440, 900 }, { 0, 0, 1440, 875 }, 1u };
// The x of 1440 equals the laptop's width, so the monitor sits directly to the laptop's right.
const Screen monitor { QStringLiteral("B"), { 1440, 0, 1920, 1080 }, { 1440, 0, 1920, 1080 }, 2u };

TEST(DisplayCatalogTest, EmitsChangedOnceForEveryChangeWithoutCoalescing)
{
    test::FakeScreenCatalog screens({ laptop });
    int calls = 0;
    DisplayCatalog catalog(screens);
    // The counter and the QSignalSpy both count the same emissions, so the expectations below
    // check the count in two ways.
    QObject::connect(&catalog, &DisplayCatalog::changed, &catalog, [&calls] { ++calls; });
    QSignalSpy changed(&catalog, &DisplayCatalog::changed);
    // Building the catalog over a source that already has screens emits nothing.
    EXPECT_EQ(calls, 0);

    screens.setScreens({ laptop, monitor });
    // The same two screens in another order still count as a change, and the two calls are not
    // merged into one.
    screens.setScreens({ monitor, laptop });
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(catalog.screens(), (QList<Screen> { monitor, laptop }));
    // The main screen follows the first entry of the list: after the reorder that entry is the
    // monitor.
    EXPECT_EQ(catalog.mainScreen(), monitor);
    screens.setMouseLocation(QPointF(1500, 20));
    // The mouse location is read from the source on demand; the test does not check whether it
    // affects the change count.
    EXPECT_EQ(catalog.mouseLocation(), QPointF(1500, 20));
}

TEST(DisplayCatalogTest, ASignalThatChangesNothingEmitsNothing)
{
    test::FakeScreenCatalog screens({ laptop });
    int calls = 0;
    DisplayCatalog catalog(screens);
    QObject::connect(&catalog, &DisplayCatalog::changed, &catalog, [&calls] { ++calls; });
    // A bare `screensChanged` with an unchanged list, and then the same list set again, must both
    // be filtered out by comparing lists.
    Q_EMIT screens.screensChanged();
    screens.setScreens({ laptop });
    EXPECT_EQ(calls, 0);
    // Going from one screen to none is a change, and then there is no main screen, so the optional
    // is empty.
    screens.setScreens({});
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(catalog.mainScreen().has_value());
}

// The offscreen platform's screens, changed at run time through its
// configuration: a second screen added, moved and removed again.
class OffscreenScreens {
public:
    // Looks up the platform's `configuration` and `setConfiguration` hooks by name. On platforms
    // without them the pointers stay null and `available()` is false.
    OffscreenScreens()
    {
        QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
        m_get = reinterpret_cast<GetFn>(native->nativeResourceForIntegration("configuration"));
        m_set = reinterpret_cast<SetFn>(native->nativeResourceForIntegration("setConfiguration"));
        if (m_get) {
            // The snapshot taken here is what `restore()` and the destructor write back, and what
            // `addSecondScreen` builds on.
            m_original = m_get(native);
        }
    }
    ~OffscreenScreens()
    {
        // Restoring on destruction undoes a test that ended early, for example at an ASSERT,
        // before it called `restore()`.
        if (m_set) {
            m_set(m_original, QGuiApplication::platformNativeInterface());
        }
    }
    // Without a `screens` array in the snapshot there is nothing to append to, so the test skips.
    bool available() const { return m_get && m_set && m_original.contains(QLatin1String("screens")); }

    // The original screens plus one named B at (x, 0), 1920 x 1080.
    void addSecondScreen(int x)
    {
        // Each call starts from the snapshot, not the current configuration, so a second call
        // moves B instead of adding a third screen.
        QJsonObject config = m_original;
        QJsonArray list = config.value(QLatin1String("screens")).toArray();
        list.append(QJsonObject { { QStringLiteral("name"), QStringLiteral("B") }, { QStringLiteral("x"), x },
            { QStringLiteral("y"), 0 }, { QStringLiteral("width"), 1920 }, { QStringLiteral("height"), 1080 },
            { QStringLiteral("logicalDpi"), 96 }, { QStringLiteral("logicalBaseDpi"), 96 },
            { QStringLiteral("dpr"), 1 } });
        config.insert(QLatin1String("screens"), list);
        // The catalog is expected to react to this synchronously, except where Qt reports a move
        // in two parts.
        m_set(config, QGuiApplication::platformNativeInterface());
    }
    void restore() { m_set(m_original, QGuiApplication::platformNativeInterface()); }

private:
    using GetFn = QJsonObject (*)(QPlatformNativeInterface*);
    using SetFn = void (*)(const QJsonObject&, QPlatformNativeInterface*);
    GetFn m_get = nullptr;
    SetFn m_set = nullptr;
    QJsonObject m_original;
};

// Runs only on the offscreen platform with its configuration hooks; otherwise it skips instead of
// failing.
TEST(DisplayCatalogTest, FollowsTheApplicationsScreensOncePerChange)
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        GTEST_SKIP() << "needs the offscreen platform";
    }
    OffscreenScreens offscreen;
    if (!offscreen.available()) {
        GTEST_SKIP() << "the offscreen platform has no run-time configuration";
    }
    int calls = 0;
    // Built with no source, the catalog follows QGuiApplication's screens.
    DisplayCatalog catalog;
    QObject::connect(&catalog, &DisplayCatalog::changed, &catalog, [&calls] { ++calls; });
    const QList<Screen> before = catalog.screens();
    ASSERT_FALSE(before.isEmpty());
    // B is placed flush against the right edge of the first screen, for example at x = 1440 when
    // that screen is 1440 wide.
    const int width = int(before.first().frame.width);

    offscreen.addSecondScreen(width);
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(catalog.screens().size(), before.size() + 1);
    EXPECT_EQ(catalog.screens().first(), before.first()); // the platform's order: primary first
    const Screen added = catalog.screens().last();
    EXPECT_EQ(added.name, QStringLiteral("B"));
    EXPECT_EQ(added.frame.x, width);
    EXPECT_EQ(added.frame.width, 1920);

    // Moved: Qt reports the new geometry and the new usable area, which
    // make one call.
    offscreen.addSecondScreen(width + 100);
    // Processing pending events lets every notification Qt sends for the move arrive before the
    // count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(catalog.screens().last().frame.x, width + 100);

    // Removing B is one more change, and the list goes back to exactly the snapshot taken before.
    offscreen.restore();
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(catalog.screens(), before);
}

} // namespace
