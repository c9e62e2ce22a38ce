/*
 * Paints a 40 by 20 box with radius 6 onto a transparent premultiplied image and probes single
 * pixels. The probes check where the edge stroke and the fill land, that the corners stay clear,
 * and that an invalid colour drops that part of the box.
 */
#include "RoundedBox.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace pindory;

namespace {

QImage paintedBox(const QColor& fill, const QColor& edge, double edgeWidth)
{
    QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // With a radius of 6, the extreme corner pixels (0, 0) and (39, 19) lie outside the curve.
    RoundedBox::paint(painter, QRectF(0, 0, 40, 20), 6, fill, edge, edgeWidth);
    return image;
}

} // namespace

// The edge is the outermost row and column of the box, the fill everything
// within it, and the corners stay clear.
TEST(RoundedBoxTest, EdgeInsideTheBoxFillWithinItCornersClear)
{
    const QImage box = paintedBox(Qt::white, Qt::black, 1);
    const QRgb edge = qRgb(0, 0, 0);
    const QRgb fill = qRgb(255, 255, 255);
    EXPECT_EQ(box.pixel(20, 0), edge);
    EXPECT_EQ(box.pixel(20, 19), edge);
    EXPECT_EQ(box.pixel(0, 10), edge);
    EXPECT_EQ(box.pixel(39, 10), edge);
    EXPECT_EQ(box.pixel(20, 1), fill);
    EXPECT_EQ(box.pixel(1, 10), fill);
    EXPECT_EQ(box.pixel(20, 10), fill);
    EXPECT_EQ(qAlpha(box.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(box.pixel(39, 19)), 0);
}

TEST(RoundedBoxTest, AnInvalidColourLeavesItsPartOut)
{
    const QImage edgeOnly = paintedBox(QColor(), Qt::black, 1);
    EXPECT_EQ(edgeOnly.pixel(20, 0), qRgb(0, 0, 0));
    // With no fill colour, the centre stays fully transparent.
    EXPECT_EQ(qAlpha(edgeOnly.pixel(20, 10)), 0);

    const QImage fillOnly = paintedBox(Qt::white, QColor(), 1);
    // With no edge colour, the fill reaches the outermost row itself.
    EXPECT_EQ(fillOnly.pixel(20, 0), qRgb(255, 255, 255));
    EXPECT_EQ(fillOnly.pixel(20, 10), qRgb(255, 255, 255));
}
