#include "Rect.h"

#include <gtest/gtest.h>

using namespace pindory;

TEST(RectTest, UnitedHoldsBothWhateverTheSignOfTheSizes)
{
    const struct {
        Rect a;
        Rect b;
        Rect united;
    } cases[] = {
        { { 0, 0, 10, 10 }, { 20, 5, 10, 20 }, { 0, 0, 30, 25 } },
        { { 20, 5, 10, 20 }, { 0, 0, 10, 10 }, { 0, 0, 30, 25 } },
        { { 5, 5, 2, 2 }, { 0, 0, 20, 20 }, { 0, 0, 20, 20 } },
        // A negative width or height spans to the left of or below its corner.
        { { 10, 10, -10, -5 }, { 12, 0, 3, 3 }, { 0, 0, 15, 10 } },
        // An empty rectangle still counts by its corner.
        { { -4, 2, 0, 0 }, { 0, 0, 1, 1 }, { -4, 0, 5, 2 } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.united(c.b), c.united) << c.a.x << " " << c.b.x;
    }
}
