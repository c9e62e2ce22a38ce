#include "DisplayCatalog.h"
#include "FakeScreenCatalog.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pindory;

namespace {

const Screen laptop{QStringLiteral("A"), {0, 0, 1440, 900}, {0, 0, 1440, 875}, 1u};
const Screen monitor{QStringLiteral("B"), {1440, 0, 1920, 1080}, {1440, 0, 1920, 1080}, 2u};

TEST(DisplayCatalogTest, CallsOnChangeOnceForEveryChangeWithoutCoalescing)
{
    test::FakeScreenCatalog screens({laptop});
    int calls = 0;
    DisplayCatalog catalog(screens, [&calls] { ++calls; });
    QSignalSpy changed(&catalog, &DisplayCatalog::changed);
    EXPECT_EQ(calls, 0);

    screens.setScreens({laptop, monitor});
    screens.setScreens({monitor, laptop});
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(catalog.screens(), (QList<Screen>{monitor, laptop}));
    EXPECT_EQ(catalog.mainScreen(), monitor);
    screens.setMouseLocation(QPointF(1500, 20));
    EXPECT_EQ(catalog.mouseLocation(), QPointF(1500, 20));
}

TEST(DisplayCatalogTest, OverTheApplicationsScreens)
{
    int calls = 0;
    DisplayCatalog catalog([&calls] { ++calls; });
    EXPECT_FALSE(catalog.screens().isEmpty());
    EXPECT_TRUE(catalog.mainScreen().has_value());
    Q_EMIT catalog.screenCatalog().screensChanged();
    EXPECT_EQ(calls, 1);
}

} // namespace
