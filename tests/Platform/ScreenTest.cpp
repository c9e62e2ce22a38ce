#include "QtScreenCatalog.h"
#include "ScreenCoordinates.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

using namespace pindory;

TEST(ScreenCoordinatesTest, FlipsAroundThePrimaryScreenHeight)
{
    struct Case {
        QRectF qt;
        Rect application;
    };
    const double primaryHeight = 900;
    const Case cases[] = {
        { QRectF(0, 0, 1440, 900), Rect { 0, 0, 1440, 900 } }, // the primary screen itself
        { QRectF(100, 40, 280, 360), Rect { 100, 500, 280, 360 } }, // a window near the top
        { QRectF(1440, -180, 1920, 1080), Rect { 1440, 0, 1920, 1080 } }, // a taller screen to the right
        { QRectF(0, 900, 800, 600), Rect { 0, -600, 800, 600 } }, // a screen below the primary one
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScreenCoordinates::fromQt(c.qt, primaryHeight), c.application);
        EXPECT_EQ(ScreenCoordinates::toQt(c.application, primaryHeight), c.qt);
    }
    EXPECT_EQ(ScreenCoordinates::fromQt(QPointF(10, 0), primaryHeight), QPointF(10, 900));
    EXPECT_EQ(ScreenCoordinates::toQt(QPointF(10, 900), primaryHeight), QPointF(10, 0));
}

TEST(ScreenCoordinatesTest, UsesTheCurrentPrimaryScreen)
{
    const QRect primary = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(ScreenCoordinates::primaryHeight(), primary.height());
    EXPECT_EQ(
        ScreenCoordinates::fromQt(QRectF(primary)), (Rect { 0, 0, double(primary.width()), double(primary.height()) }));
    EXPECT_EQ(ScreenCoordinates::toQtGeometry(Rect { 10, 20, 280, 360 }), QRect(10, primary.height() - 380, 280, 360));
}

TEST(QtScreenCatalogTest, NumbersScreensByAStableHashAndNoneWithoutNames)
{
    EXPECT_EQ(QtScreenCatalog::screenNumber({}, {}, {}, {}), std::nullopt);
    // FNV-1a of the four texts, each ended by a zero byte: "" "" "" "A".
    EXPECT_EQ(QtScreenCatalog::screenNumber({}, {}, {}, QStringLiteral("A")), 0x6CACEFE6u);
    const auto first = QtScreenCatalog::screenNumber(
        QStringLiteral("ACME"), QStringLiteral("Wide 27"), QStringLiteral("123"), QStringLiteral("DP-1"));
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first,
        QtScreenCatalog::screenNumber(
            QStringLiteral("ACME"), QStringLiteral("Wide 27"), QStringLiteral("123"), QStringLiteral("DP-1")));
    // The same letters split differently between the texts are another screen.
    EXPECT_NE(first,
        QtScreenCatalog::screenNumber(
            QStringLiteral("ACM"), QStringLiteral("EWide 27"), QStringLiteral("123"), QStringLiteral("DP-1")));
}

TEST(QtScreenCatalogTest, ListsTheQtScreensInApplicationCoordinates)
{
    QtScreenCatalog catalog;
    const QList<QScreen*> qtScreens = QGuiApplication::screens();
    const QList<Screen> screens = catalog.screens();
    ASSERT_EQ(screens.size(), qtScreens.size());
    for (int i = 0; i < screens.size(); ++i) {
        EXPECT_EQ(screens[i].name, qtScreens[i]->name());
        EXPECT_EQ(screens[i].frame, ScreenCoordinates::fromQt(QRectF(qtScreens[i]->geometry())));
        EXPECT_EQ(screens[i].visibleFrame, ScreenCoordinates::fromQt(QRectF(qtScreens[i]->availableGeometry())));
    }
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        // The offscreen platform's one 800 x 800 screen is the primary one, so
        // flipping it about its own height leaves it where it is.
        ASSERT_EQ(screens.size(), 1);
        EXPECT_EQ(screens[0].frame, (Rect { 0, 0, 800, 800 }));
        EXPECT_EQ(screens[0].visibleFrame, (Rect { 0, 0, 800, 800 }));
    }
    ASSERT_TRUE(catalog.mainScreen().has_value());
    EXPECT_EQ(catalog.mainScreen()->frame, screens.first().frame);
}
