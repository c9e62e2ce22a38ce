#include "NotePlacement.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace pindory;

namespace pindory {
void PrintTo(const Rect& r, std::ostream* os)
{
    *os << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}
} // namespace pindory

namespace {

// A laptop's usable area: midY 437.5, maxX 1440, maxY 875.
const Rect visible { 0, 0, 1440, 875 };

TEST(NotePlacementTest, DefaultFrameSitsBesideTheDeckAboveItsTopLine)
{
    struct Case {
        QSizeF size;
        EdgeSide edge;
        Rect expected;
    };
    const Case cases[] = {
        // 1424 - 280 = 1144; (437.5 + 24) + 16 = 477.5; 477.5 + 360 fits under 875.
        { { 280, 360 }, EdgeSide::right, { 1144, 477.5, 280, 360 } },
        { { 280, 360 }, EdgeSide::left, { 16, 477.5, 280, 360 } },
        // Raised to the minimum size.
        { { 200, 100 }, EdgeSide::right, { 1184, 477.5, 240, 220 } },
        { { 240, 220 }, EdgeSide::left, { 16, 477.5, 240, 220 } },
        // Too tall to sit above the deck: hangs from the top instead.
        { { 280, 400 }, EdgeSide::right, { 1144, 475, 280, 400 } },
        // Taller than the display: cut to it.
        { { 280, 2000 }, EdgeSide::left, { 16, 0, 280, 875 } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NotePlacement::defaultFrame(c.size, visible, c.edge), c.expected)
            << c.size.width() << "x" << c.size.height();
    }
}

TEST(NotePlacementTest, DefaultFrameOnAnOffsetDisplay)
{
    const Rect second { 1440, -200, 1920, 1055 }; // midY 327.5, maxY 855
    EXPECT_EQ(NotePlacement::defaultFrame({ 280, 360 }, second, EdgeSide::left), (Rect { 1456, 367.5, 280, 360 }));
    EXPECT_EQ(NotePlacement::defaultFrame({ 280, 360 }, second, EdgeSide::right), (Rect { 3064, 367.5, 280, 360 }));
}

TEST(NotePlacementTest, ClampCutsToTheVisibleFrameAndMovesInside)
{
    struct Case {
        Rect frame;
        Rect expected;
    };
    const Case cases[] = {
        { { 100, 100, 280, 360 }, { 100, 100, 280, 360 } },
        { { -50, -10, 280, 360 }, { 0, 0, 280, 360 } },
        { { 1300, 700, 280, 360 }, { 1160, 515, 280, 360 } },
        { { -5, -5, 2000, 1000 }, { 0, 0, 1440, 875 } },
        // Width and height are taken as magnitudes; the origin as held.
        { { 100, 100, -280, -360 }, { 100, 100, 280, 360 } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NotePlacement::clamp(c.frame, visible), c.expected);
    }
}

TEST(NotePlacementTest, LiftAboveDeckMovesOnlyDockedFramesBelowTheDeckTop)
{
    struct Case {
        Rect frame;
        EdgeSide edge;
        Rect expected;
    };
    const Case cases[] = {
        // |1150 - 1144| = 6 is docked and 100.5 < 461.5.
        { { 1150, 100, 280, 360 }, EdgeSide::right, { 1150, 477.5, 280, 360 } },
        // 144 away from the docked x: unchanged.
        { { 1000, 100, 280, 360 }, EdgeSide::right, { 1000, 100, 280, 360 } },
        // 470.5 is not below 461.5: unchanged.
        { { 1150, 470, 280, 360 }, EdgeSide::right, { 1150, 470, 280, 360 } },
        // Exactly at the slack: 461 + 0.5 is not below 461.5.
        { { 1144, 461, 280, 360 }, EdgeSide::right, { 1144, 461, 280, 360 } },
        { { 1144, 460.9, 280, 360 }, EdgeSide::right, { 1144, 477.5, 280, 360 } },
        // Exactly 80 from the docked x still counts as docked.
        { { 96, 0, 280, 360 }, EdgeSide::left, { 96, 477.5, 280, 360 } },
        { { 96.5, 0, 280, 360 }, EdgeSide::left, { 96.5, 0, 280, 360 } },
        // Too tall to fit above the deck: hangs from the top.
        { { 16, 0, 280, 500 }, EdgeSide::left, { 16, 375, 280, 500 } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NotePlacement::liftAboveDeck(c.frame, visible, c.edge), c.expected);
    }
}

TEST(NotePlacementTest, CascadeStepsAwayFromWindowsOnTheSameSpot)
{
    struct Case {
        const char* name;
        Rect frame;
        QList<Rect> others;
        Rect expected;
    };
    const Case cases[] = {
        { "no others: only clamped", { -20, 10, 280, 360 }, {}, { 0, 10, 280, 360 } },
        { "no collision", { 100, 100, 280, 360 }, { { 108, 100, 280, 360 } }, { 100, 100, 280, 360 } },
        // Cannot go right (1424 + 28 > 1440): left and down, then 30 away.
        { "left and down", { 1144, 477.5, 280, 360 }, { { 1146, 475, 280, 360 } }, { 1116, 449.5, 280, 360 } },
        // (28, -28) clamps to (28, 0); no collision after that.
        { "bottom-left corner", { 0, 0, 280, 360 }, { { 3, 3, 280, 360 } }, { 28, 0, 280, 360 } },
        // No room sideways, the move down is clamped back: a move of length 0.
        { "no room at all", { 0, 0, 1440, 300 }, { { 0, 0, 280, 360 } }, { 0, 0, 1440, 300 } },
        // Two steps: the first lands on the second window.
        { "past two windows", { 100, 500, 280, 360 }, { { 100, 500, 280, 360 }, { 128, 472, 280, 360 } },
            { 156, 444, 280, 360 } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NotePlacement::cascade(c.frame, c.others, visible), c.expected) << c.name;
    }
}

TEST(NotePlacementTest, CascadeStopsAfterSixtyFourMoves)
{
    // A window at every point of the cascade's path keeps it moving; the
    // display is tall enough that it never settles.
    const Rect tall { 0, -100000, 100000, 200000 };
    QList<Rect> others;
    for (int i = 0; i <= 100; ++i) {
        others.append(Rect { 100.0 + 28 * i, 1000.0 - 28 * i, 280, 360 });
    }
    const Rect result = NotePlacement::cascade(Rect { 100, 1000, 280, 360 }, others, tall);
    EXPECT_EQ(result, (Rect { 100 + 28 * 64, 1000 - 28 * 64, 280, 360 }));
}

TEST(NotePlacementTest, FrameForNewNote)
{
    const QString here = QStringLiteral("0000ABCD");
    const QString other = QStringLiteral("00001234");
    struct Case {
        const char* name;
        std::optional<Rect> lastFrame;
        std::optional<QString> lastDisplayID;
        EdgeSide edge;
        QList<Rect> away;
        Rect expected;
    };
    const Case cases[] = {
        { "nothing remembered", std::nullopt, std::nullopt, EdgeSide::right, {}, { 1144, 477.5, 280, 360 } },
        { "remembered, docked, same display: position kept unclamped", Rect { 1100, 900, 300, 200 }, here,
            EdgeSide::right, {}, { 1100, 655, 300, 220 } },
        { "remembered on another display: default position, remembered size", Rect { 1100, 100, 300, 400 }, other,
            EdgeSide::right, {}, { 1124, 475, 300, 400 } },
        { "no remembered display", Rect { 1100, 100, 300, 400 }, std::nullopt, EdgeSide::right, {},
            { 1124, 475, 300, 400 } },
        { "remembered but not docked", Rect { 500, 100, 280, 360 }, here, EdgeSide::right, {},
            { 1144, 477.5, 280, 360 } },
        { "docked on the left", Rect { 90, 10, 280, 360 }, here, EdgeSide::left, {}, { 90, 10, 280, 360 } },
        { "small remembered size is raised; docking uses the stored width", Rect { 1224, 300, 200, 100 }, here,
            EdgeSide::right, {}, { 1200, 300, 240, 220 } },
        { "cascaded away from an open window", std::nullopt, std::nullopt, EdgeSide::left, { { 16, 477.5, 280, 360 } },
            { 44, 449.5, 280, 360 } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            NotePlacement::frameForNewNote(c.lastFrame, c.lastDisplayID, here, visible, c.edge, c.away), c.expected)
            << c.name;
    }
}

TEST(NotePlacementTest, FrameForOpening)
{
    struct Case {
        const char* name;
        Rect stored;
        QList<Rect> away;
        Rect expected;
    };
    const Case cases[] = {
        { "free-standing: as stored", { 300, 100, 280, 360 }, {}, { 300, 100, 280, 360 } },
        { "docked under the deck: lifted", { 1150, 100, 280, 360 }, {}, { 1150, 477.5, 280, 360 } },
        { "too small: raised, then lifted", { 1200, 50, 100, 100 }, {}, { 1200, 477.5, 240, 220 } },
        { "lifted, then cascaded", { 1144, 0, 280, 360 }, { { 1144, 477.5, 280, 360 } }, { 1116, 449.5, 280, 360 } },
        { "off screen: pulled inside", { -400, 2000, 280, 360 }, {}, { 0, 515, 280, 360 } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NotePlacement::frameForOpening(c.stored, visible, EdgeSide::right, c.away), c.expected) << c.name;
    }
}

TEST(NotePlacementTest, NextColor)
{
    using C = NoteColor;
    const QList<NoteColor> all { C::yellow, C::green, C::blue, C::purple, C::pink, C::orange, C::grey };
    EXPECT_EQ(NotePlacement::nextColor(C::grey, {}), C::yellow);
    EXPECT_EQ(NotePlacement::nextColor(C::grey, { C::yellow, C::green, C::yellow }), C::blue);
    EXPECT_EQ(
        NotePlacement::nextColor(C::yellow, { C::grey, C::yellow, C::green, C::blue, C::purple, C::pink }), C::orange);
    EXPECT_EQ(NotePlacement::nextColor(C::grey, all), C::yellow);
    EXPECT_EQ(NotePlacement::nextColor(C::blue, all), C::purple);
    EXPECT_EQ(NotePlacement::nextColor(C::orange, all + all), C::grey);
}

TEST(NotePlacementTest, DisplayTitle)
{
    struct Case {
        QString title;
        QString body;
        QString expected;
    };
    const Case cases[] = {
        { QStringLiteral("Groceries"), QStringLiteral("milk"), QStringLiteral("Groceries") },
        { QStringLiteral("  Plan \t"), QString(), QStringLiteral("Plan") },
        { QStringLiteral("   "), QStringLiteral("\n   \n  word here  \nnext"), QStringLiteral("word here") },
        { QString(), QString(), QStringLiteral("Untitled") },
        { QStringLiteral(" \n "), QStringLiteral(" \r\n\t"), QStringLiteral("Untitled") },
        // Every line break of the set, and the no-break and ideographic spaces.
        { QString(), QStringLiteral("\u000B\u000C\u0085\u2028\u2029\u00A0\u3000x\u2003"), QStringLiteral("x") },
        { QString(), QStringLiteral("\r\n\r\nfirst\r\nsecond"), QStringLiteral("first") },
        { QString(), QStringLiteral("a\u2028b"), QStringLiteral("a") },
        // Inner line breaks of the title are kept; only its ends are trimmed.
        { QStringLiteral("\none\ntwo\n"), QString(), QStringLiteral("one\ntwo") },
        // A zero-width space is not white space.
        { QStringLiteral("\u200B"), QStringLiteral("body"), QStringLiteral("\u200B") },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NotePlacement::displayTitle(c.title, c.body), c.expected) << c.title.toStdString();
    }
}

TEST(NotePlacementTest, AFrameIsGrabbableWhenItsTopBandIsWhollyOnOneScreen)
{
    // A 1440 x 900 screen and a 1920 x 1080 one to its right.
    const QList<Rect> frames = { Rect { 0, 0, 1440, 900 }, Rect { 1440, 0, 1920, 1080 } };
    const struct {
        Rect frame;
        bool grabbable;
    } cases[] = {
        { Rect { 100, 100, 280, 360 }, true }, { Rect { 1160, 540, 280, 360 }, true }, // top right corner of A, exactly
        { Rect { 1161, 100, 280, 360 }, false }, // one point over onto B
        { Rect { 100, 541, 280, 360 }, false }, // top above A
        { Rect { 100, -300, 280, 360 }, true }, // below A, but the band is on it
        { Rect { 1879, 100, 410, 360 }, true }, // on B
        { Rect { 3000, 100, 410, 360 }, false }, // past B's right edge
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NotePlacement::isGrabbable(c.frame, frames), c.grabbable) << c.frame.x << "," << c.frame.y;
    }
}

} // namespace
