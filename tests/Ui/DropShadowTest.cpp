#include "DropShadow.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace pindory;

// A 100 by 80 shape blurred by 18 reaches 29 beyond it on every side; the
// shadow is black, solid well inside the shape, clear at the image's corners,
// fading outward across the shape's edge and the same on both sides.
TEST(DropShadowTest, BlurredShapeIsSolidInsideClearOutsideAndFadesEvenly)
{
    EXPECT_EQ(DropShadow::margin(18), 29);
    EXPECT_EQ(DropShadow::margin(10), 17);
    const QImage shadow = DropShadow::image(QSize(100, 80), 12, 18);
    ASSERT_EQ(shadow.size(), QSize(158, 138));

    EXPECT_EQ(shadow.pixel(79, 69), qRgba(0, 0, 0, 255));
    EXPECT_EQ(qAlpha(shadow.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(shadow.pixel(157, 137)), 0);

    // Along the middle row: rising from the left end to the centre, and the
    // right half mirrors the left.
    const int row = 69;
    int previous = -1;
    for (int x = 0; x <= 79; ++x) {
        const int alpha = qAlpha(shadow.pixel(x, row));
        EXPECT_GE(alpha, previous) << "at x " << x;
        previous = alpha;
        EXPECT_NEAR(alpha, qAlpha(shadow.pixel(157 - x, row)), 1) << "at x " << x;
    }
    // At the shape's edge (x 29) the shadow is about half strength.
    EXPECT_NEAR(qAlpha(shadow.pixel(29, row)), 128, 20);
}

// Painting places the blurred image around the shape, moved down by the
// offset, at the given opacity; nothing is drawn for no opacity.
TEST(DropShadowTest, PaintsAroundTheShapeMovedDownAtTheOpacity)
{
    QImage canvas(200, 200, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        DropShadow::paint(painter, QRectF(50, 50, 100, 60), 10, 10, 0.5, 8);
        DropShadow::paint(painter, QRectF(0, 0, 40, 40), 10, 10, 0, 8);
    }
    // The shape's centre (100, 80) lies under the shadow's solid middle: black at half.
    EXPECT_NEAR(qAlpha(canvas.pixel(100, 88)), 128, 2);
    EXPECT_EQ(qRed(canvas.pixel(100, 88)), 0);
    // Moved down: more shadow 10 below the shape's bottom (110) than 10 above its top (50).
    EXPECT_GT(qAlpha(canvas.pixel(100, 120)), qAlpha(canvas.pixel(100, 40)));
    // The shadow with no opacity left its square clear.
    EXPECT_EQ(qAlpha(canvas.pixel(5, 5)), 0);
}
