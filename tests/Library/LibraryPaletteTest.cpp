/*
 * Checks the library palette's exact sRGB colours and its shared colour objects, the dot-grid
 * column and row counts, and the pixels of a matrix backdrop with a yellow paper card on it. The
 * backdrop test shows the widget, grabs it into an RGB32 image and samples fixed points: dots, the
 * gaps between them, and the card's top, middle, bottom edge and rounded corner.
 */
#include "LibraryChrome.h"
#include "LibraryMatrixBackground.h"
#include "LibraryPaperFill.h"
#include "Screenshots.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>

namespace pindory {
namespace {

TEST(LibraryPaletteTest, ColoursAreTheGivenSRGBValues)
{
    // The colour is held by reference, so each row checks the object the accessor hands out rather
    // than a copy of it.
    struct Case {
        const char* name;
        const QColor& color;
        int red, green, blue;
    };
    const Case cases[] = {
        { "matrix", LibraryChrome::matrix(), 14, 15, 13 },
        { "matrix2", LibraryChrome::matrix2(), 19, 21, 18 },
        { "toastFill", LibraryChrome::toastFill(), 28, 30, 26 },
        { "ink", LibraryChrome::ink(), 232, 230, 221 },
        { "ink2", LibraryChrome::ink2(), 156, 154, 142 },
        { "mute", LibraryChrome::mute(), 99, 97, 90 },
        { "amber", LibraryChrome::amber(), 255, 176, 0 },
        { "amberInk", LibraryChrome::amberInk(), 26, 20, 8 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.color, QColor(c.red, c.green, c.blue)) << c.name;
    }
    // hair keeps ink's RGB but carries about 12 % alpha; rgb() drops alpha, so colour and opacity
    // are checked apart.
    EXPECT_EQ(LibraryChrome::hair().rgb(), qRgb(232, 230, 221)); // ink's colour
    EXPECT_NEAR(LibraryChrome::hair().alphaF(), 0.12, 0.001);
    // Equal addresses hold only if amber() returns a reference to one stored object on every call.
    EXPECT_EQ(&LibraryChrome::amber(), &LibraryChrome::amber()) << "built once and shared";
}

TEST(LibraryPaletteTest, DotGridCounts)
{
    // The counts fit ceil(size / 22), one dot for each multiple of 22 strictly below the size:
    // 1000 gives dots at 0 to 990, 46 of them; 22.5 gives 0 and 22; 0 gives none.
    EXPECT_EQ(LibraryMatrixBackground::columnCount(1000), 46);
    EXPECT_EQ(LibraryMatrixBackground::rowCount(680), 31);
    EXPECT_EQ(LibraryMatrixBackground::columnCount(22), 1);
    EXPECT_EQ(LibraryMatrixBackground::columnCount(22.5), 2);
    EXPECT_EQ(LibraryMatrixBackground::columnCount(0), 0);
}

// Sum of the absolute red, green and blue differences, with alpha ignored; it serves as a small
// tolerance for the blended paper fill.
int channelDistance(QRgb a, const QColor& b)
{
    return std::abs(qRed(a) - b.red()) + std::abs(qGreen(a) - b.green()) + std::abs(qBlue(a) - b.blue());
}

TEST(LibraryPaletteTest, BackdropWithAPaperCard)
{
    LibraryMatrixBackground background;
    background.resize(1000, 680);
    LibraryPaperFill paper(NoteColor::yellow, &background);
    paper.setGeometry(40, 40, 220, 260);
    background.show();
    test::saveScreenshot(&background, QStringLiteral("library-matrix-paper"));

    // Converting to RGB32 makes pixel() return opaque values that compare directly with QColor(r,
    // g, b).
    const QImage image = background.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(1000, 680));
    // Dots: at every 22 points from the top-left corner, faint; plain matrix between them.
    const QColor matrix(14, 15, 13);
    EXPECT_GT(qRed(image.pixel(0, 0)), matrix.red());
    EXPECT_LT(qRed(image.pixel(0, 0)), matrix.red() + 20);
    // 45 × 22 = 990 and 30 × 22 = 660 are the last dot column and row, matching the counts of 46
    // and 31 above.
    EXPECT_GT(qRed(image.pixel(45 * 22, 30 * 22)), matrix.red()) << "the last column and row";
    EXPECT_EQ(QColor(image.pixel(11, 11)), matrix);
    EXPECT_EQ(QColor(image.pixel(999, 679)), matrix);

    // Paper: brighter at the top centre, plain fill from 42 % of its height down.
    const QColor fill(0xF6E59B); // yellow paper
    const QRgb top = image.pixel(40 + 110, 40 + 3);
    const QRgb lower = image.pixel(40 + 110, 40 + 180);
    EXPECT_GT(qBlue(top), fill.blue() + 20);
    EXPECT_LE(channelDistance(lower, fill), 3);
    const QRgb edge = image.pixel(40 + 110, 40 + 259);
    EXPECT_GT(qBlue(edge), fill.blue()) << "a light edge at the bottom";
    // (41, 41) lies inside the card's rectangle but outside its rounded shape, so it must not
    // carry the fill.
    EXPECT_EQ(QColor(image.pixel(41, 41)).rgb() == fill.rgb(), false) << "the rounded corner";
}

} // namespace
} // namespace pindory
