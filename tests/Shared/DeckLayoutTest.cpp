#include "DeckLayout.h"
#include "DeckGeometry.h"
#include "DeckTweaks.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace pindory;

namespace {

std::string text(const Rect& r)
{
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + ", "
        + std::to_string(r.height) + ")";
}

#define EXPECT_RECT(actual, expected) EXPECT_EQ((actual), (expected)) << text(actual) << " != " << text(expected)

const Rect laptop { 0, 0, 1440, 900 };
const Rect laptopVisible { 0, 0, 1440, 875 };

Rect unite(const Rect& a, const Rect& b)
{
    const double minX = std::min(a.minX(), b.minX());
    const double minY = std::min(a.minY(), b.minY());
    return Rect { minX, minY, std::max(a.maxX(), b.maxX()) - minX, std::max(a.maxY(), b.maxY()) - minY };
}

TEST(DeckLayoutTest, ThreeCardsOnTheRightEdgeOfALaptop)
{
    const DeckLayout layout = DeckLayout::make(laptop, laptopVisible, EdgeSide::right, 3, 3, 0, 200);
    EXPECT_RECT(layout.panelFrame, (Rect { 1236, 297.5, 204, 176 }));
    EXPECT_RECT(layout.pillFrame, (Rect { 192, 104, 12, 72 }));
    EXPECT_RECT(layout.slopFrame, (Rect { 184, 104, 8, 72 }));
    ASSERT_EQ(layout.cardFrames.size(), 3);
    EXPECT_RECT(layout.cardFrames[0], (Rect { 4, 116, 200, 48 }));
    EXPECT_RECT(layout.cardFrames[1], (Rect { 4, 74, 200, 48 }));
    EXPECT_RECT(layout.cardFrames[2], (Rect { 4, 32, 200, 48 }));
    EXPECT_FALSE(layout.overflowFrame.has_value());
    EXPECT_RECT(layout.plusFrame, (Rect { 186, 0, 18, 28 }));
    EXPECT_FALSE(layout.plusIsAbove);
    EXPECT_EQ(layout.edge, EdgeSide::right);
    // In screen coordinates the cards sit at 413.5, 371.5 and 329.5.
    EXPECT_EQ(layout.panelFrame.y + layout.cardFrames[2].y, 329.5);
}

TEST(DeckLayoutTest, AnEmptyDeckIsThePillWithThePlusControlBelowIt)
{
    struct Case {
        EdgeSide edge;
        Rect screen;
        Rect visible;
        DeckLayout expected;
        Rect pillArea; // pill and slop together
    };
    DeckLayout right;
    right.edge = EdgeSide::right;
    // p = 450 - 36 = 414; the plus control hangs 4 below it at 382.
    right.panelFrame = Rect { 1336, 382, 104, 104 };
    right.pillFrame = Rect { 92, 32, 12, 72 };
    right.slopFrame = Rect { 84, 32, 8, 72 };
    right.plusFrame = Rect { 86, 0, 18, 28 };
    DeckLayout left;
    left.edge = EdgeSide::left;
    // A second display to the right of the first, with a top bar of 30:
    // p = 525 - 36 = 489, the plus control at 457; the extra 4 on the inner side.
    left.panelFrame = Rect { 1440, 457, 104, 104 };
    left.pillFrame = Rect { 0, 32, 12, 72 };
    left.slopFrame = Rect { 12, 32, 8, 72 };
    left.plusFrame = Rect { 0, 0, 18, 28 };
    // Too close to the bottom (p = 19, 19 - 32 < 10): the plus control goes
    // 4 above the pill.
    DeckLayout above;
    above.edge = EdgeSide::right;
    above.plusIsAbove = true;
    above.panelFrame = Rect { 1336, 19, 104, 104 };
    above.pillFrame = Rect { 92, 0, 12, 72 };
    above.slopFrame = Rect { 84, 0, 8, 72 };
    above.plusFrame = Rect { 86, 76, 18, 28 };
    const Case cases[] = {
        { EdgeSide::right, laptop, laptop, right, Rect { 84, 32, 20, 72 } },
        { EdgeSide::left, { 1440, 0, 1920, 1080 }, { 1440, 0, 1920, 1050 }, left, Rect { 0, 32, 20, 72 } },
        { EdgeSide::right, laptop, { 0, 10, 1440, 90 }, above, Rect { 84, 0, 20, 72 } },
    };
    for (const Case& c : cases) {
        const DeckLayout layout = DeckLayout::make(c.screen, c.visible, c.edge, 0, 0, 0, 100);
        EXPECT_RECT(layout.panelFrame, c.expected.panelFrame);
        EXPECT_RECT(layout.pillFrame, c.expected.pillFrame);
        EXPECT_RECT(layout.slopFrame, c.expected.slopFrame);
        EXPECT_RECT(layout.plusFrame, c.expected.plusFrame);
        EXPECT_EQ(layout, c.expected);
        // Collapsed, only pill and slop take clicks.
        const QList<Rect> hits = layout.hittableRects(0, false);
        ASSERT_EQ(hits.size(), 1);
        EXPECT_RECT(hits[0], c.pillArea);
    }
}

TEST(DeckLayoutTest, PillHeightFollowsTheDashCountWithinZeroToEight)
{
    const struct {
        int dashes;
        double height;
    } cases[] = { { -3, 72 }, { 0, 72 }, { 4, 72 }, { 5, 86 }, { 7, 114 }, { 8, 128 }, { 9, 128 }, { 100, 128 } };
    for (const auto& c : cases) {
        const DeckLayout layout = DeckLayout::make(laptop, laptop, EdgeSide::right, c.dashes, 0, 0, 100);
        EXPECT_EQ(layout.pillFrame.height, c.height) << c.dashes;
        // Centred on the visible frame's middle.
        EXPECT_EQ(layout.panelFrame.y + layout.pillFrame.midY(), 450) << c.dashes;
    }
}

TEST(DeckLayoutTest, APillTallerThanTheVisibleFrameSitsOnItsBottom)
{
    const DeckLayout layout = DeckLayout::make(laptop, { 0, 20, 1440, 50 }, EdgeSide::left, 0, 0, 0, 100);
    EXPECT_EQ(layout.panelFrame.y + layout.pillFrame.y, 20);
    EXPECT_EQ(layout.panelFrame.y + layout.pillFrame.maxY(), 92); // past the visible top at 70
}

TEST(DeckLayoutTest, AStackTooTallBelowPutsThePlusControlAboveAndMovesDownWhenItMust)
{
    // 8 cards and an overflow chip on a 300 pt visible frame: the plus control
    // would end far below the bottom, so it goes 4 above the top card.
    const DeckLayout tall = DeckLayout::make(laptop, { 0, 0, 1440, 300 }, EdgeSide::right, 8, 8, 3, 150);
    EXPECT_TRUE(tall.plusIsAbove);
    // p = 150 - 64 = 86, t = 126: the top card's top at 174, the plus control at 178.
    EXPECT_EQ(tall.panelFrame.y + tall.cardFrames[0].y, 126);
    EXPECT_EQ(tall.panelFrame.y + tall.plusFrame.y, 178);
    EXPECT_EQ(tall.plusFrame.y, tall.cardFrames[0].maxY() + 4);

    // 100 pt visible: the pill sits at 0 (t = 40); the plus control's top
    // would be 120, 20 past the visible top, so the whole stack moves down 20
    // and runs past the bottom.
    const DeckLayout shortScreen = DeckLayout::make(laptop, { 0, 0, 1440, 100 }, EdgeSide::right, 8, 8, 3, 150);
    EXPECT_TRUE(shortScreen.plusIsAbove);
    EXPECT_EQ(shortScreen.panelFrame.y + shortScreen.cardFrames[0].y, 20);
    EXPECT_EQ(shortScreen.panelFrame.y + shortScreen.plusFrame.maxY(), 100);
    EXPECT_EQ(shortScreen.panelFrame.y + shortScreen.pillFrame.y, 0); // the pill does not move
    EXPECT_LT(shortScreen.panelFrame.y, 0);
    // The panel starts at the lowest piece, the chip (not its whole slot).
    EXPECT_EQ(shortScreen.panelFrame.y, 20 - 42 * 8 + 11);
    EXPECT_EQ(shortScreen.overflowFrame->y, 0);
}

TEST(DeckLayoutTest, TheOverflowChipSitsInTheSlotAfterTheLastCardEightInFromTheEdge)
{
    for (const EdgeSide edge : { EdgeSide::right, EdgeSide::left }) {
        const DeckLayout layout = DeckLayout::make(laptop, laptopVisible, edge, 8, 8, 12, 180);
        ASSERT_TRUE(layout.overflowFrame.has_value());
        const Rect chip = *layout.overflowFrame;
        EXPECT_EQ(chip.width, DeckTweaks::overflowChipWidth(12));
        EXPECT_GE(chip.width, 52);
        EXPECT_EQ(chip.height, 26);
        // The slot after the eighth card: 42 below it, chip 11 above its bottom,
        // so centred in the 48 pt slot.
        const double slotBottom = layout.cardFrames[7].y - 42;
        EXPECT_EQ(chip.y, slotBottom + 11);
        EXPECT_EQ(chip.midY(), slotBottom + 24);
        if (edge == EdgeSide::right) {
            EXPECT_EQ(chip.maxX(), layout.panelFrame.width - 8);
            EXPECT_EQ(layout.panelFrame.maxX(), 1440);
        } else {
            EXPECT_EQ(chip.x, 8);
            EXPECT_EQ(layout.panelFrame.x, 0);
        }
        // Plus control hangs below the chip's slot.
        EXPECT_FALSE(layout.plusIsAbove);
        EXPECT_EQ(layout.plusFrame.y, slotBottom - 4 - 28);
        EXPECT_EQ(layout.plusFrame.y, 0);
    }
    // Only a chip, no cards: the slot starts where the top card would.
    const DeckLayout chipOnly = DeckLayout::make(laptop, laptopVisible, EdgeSide::right, 3, 0, 3, 100);
    EXPECT_EQ(chipOnly.panelFrame.y + chipOnly.overflowFrame->y, 413.5 + 11);
    EXPECT_EQ(chipOnly.panelFrame.y + chipOnly.plusFrame.y, 413.5 - 32);
}

TEST(DeckLayoutTest, HittableRectanglesFollowTheRevealedSlots)
{
    const DeckLayout full = DeckLayout::make(laptop, laptopVisible, EdgeSide::right, 8, 8, 4, 200);
    const Rect pillArea = unite(full.pillFrame, full.slopFrame);
    Rect envelope = unite(pillArea, full.plusFrame);
    for (const Rect& card : full.cardFrames) {
        envelope = unite(envelope, card);
    }
    envelope = unite(envelope, *full.overflowFrame);
    const Rect strip { full.panelFrame.width - 20, envelope.y, 20, envelope.height };
    const Rect bridge = unite(full.plusFrame, *full.overflowFrame);

    // Fanning, nothing revealed yet: pill, plus, bridge and edge strip.
    EXPECT_EQ(full.hittableRects(0, true), (QList<Rect> { pillArea, full.plusFrame, bridge, strip }));
    // Everything revealed: 1 + 8 + 1 + 1 + 1 + 1.
    QList<Rect> all { pillArea };
    all.append(full.cardFrames);
    all.append({ *full.overflowFrame, full.plusFrame, bridge, strip });
    EXPECT_EQ(full.hittableRects(9, true), all);
    EXPECT_EQ(full.hittableRects(9, true).size(), 13);
    // Hiding (collapsed with three cards still out): those cards still take clicks.
    EXPECT_EQ(full.hittableRects(3, false),
        (QList<Rect> {
            pillArea, full.cardFrames[0], full.cardFrames[1], full.cardFrames[2], full.plusFrame, bridge, strip }));
    EXPECT_EQ(full.hittableRects(0, false), QList<Rect> { pillArea });

    // Bridge to the last card without a chip, to the pill without cards; the
    // strip is on the screen edge's side.
    const DeckLayout cards = DeckLayout::make(laptop, laptopVisible, EdgeSide::left, 2, 2, 0, 120);
    EXPECT_EQ(cards.hittableRects(2, true)[4], unite(cards.plusFrame, cards.cardFrames[1]));
    EXPECT_EQ(cards.hittableRects(2, true)[5].x, 0);
    const DeckLayout empty = DeckLayout::make(laptop, laptopVisible, EdgeSide::right, 0, 0, 0, 100);
    EXPECT_EQ(empty.hittableRects(1, true)[2], unite(empty.plusFrame, empty.pillFrame));
}

TEST(DeckLayoutTest, AHitIncludesMinimumEdgesAndExcludesMaximumEdges)
{
    const DeckLayout layout = DeckLayout::make(laptop, laptopVisible, EdgeSide::right, 3, 3, 0, 200);
    const Rect pillArea = unite(layout.pillFrame, layout.slopFrame); // (184, 104, 20, 72)
    const struct {
        QPointF point;
        int revealed;
        bool fan;
        bool hit;
    } cases[] = {
        { { 184, 104 }, 0, false, true }, { { 203.9, 175.9 }, 0, false, true }, { { 204, 140 }, 0, false, false },
        { { 190, 176 }, 0, false, false }, { { 183.9, 140 }, 0, false, false },
        { { 50, 140 }, 0, false, false }, // where the top card would be
        { { 50, 140 }, 1, true, true }, // the top card, revealed
        { { 50, 100 }, 1, true, false }, // the second card, not yet
        { { 50, 100 }, 2, true, true }, { { 190, 10 }, 0, true, true }, // the plus control
        { { 190, 10 }, 0, false, false },
        { { 10, 10 }, 3, true, true }, // the bridge from the last card to the plus control
        { { 1, 140 }, 3, true, false }, // the panel's inner margin
    };
    for (const auto& c : cases) {
        EXPECT_EQ(layout.acceptsHit(c.point, c.revealed, c.fan), c.hit)
            << c.point.x() << ", " << c.point.y() << " revealed " << c.revealed << " fan " << c.fan;
    }
    EXPECT_EQ(pillArea, (Rect { 184, 104, 20, 72 }));
}

TEST(DeckLayoutTest, EqualityComparesEveryField)
{
    const DeckLayout empty;
    EXPECT_EQ(empty.panelFrame, Rect {});
    EXPECT_TRUE(empty.cardFrames.isEmpty());
    EXPECT_FALSE(empty.overflowFrame.has_value());
    EXPECT_FALSE(empty.plusIsAbove);
    EXPECT_EQ(empty.edge, EdgeSide::right);

    const DeckLayout a = DeckLayout::make(laptop, laptopVisible, EdgeSide::right, 3, 3, 0, 200);
    EXPECT_EQ(a, DeckLayout::make(laptop, laptopVisible, EdgeSide::right, 3, 3, 0, 200));
    EXPECT_FALSE(a == DeckLayout::make(laptop, laptopVisible, EdgeSide::right, 3, 3, 1, 200));
    EXPECT_FALSE(a == DeckLayout::make(laptop, laptopVisible, EdgeSide::left, 3, 3, 0, 200));
    EXPECT_FALSE(a == DeckLayout::make(laptop, laptopVisible, EdgeSide::right, 3, 3, 0, 200.5));
    DeckLayout flipped = a;
    flipped.plusIsAbove = true;
    EXPECT_FALSE(a == flipped);
}

TEST(DeckLayoutTest, CardWidthFollowsTheWidestTitleWithin100To200)
{
    const QFontMetricsF metrics(DeckGeometry::cardTitleFont());
    EXPECT_EQ(DeckGeometry::cardTitleFont().pixelSize(), 14);
    EXPECT_EQ(DeckGeometry::fanCardWidth({}), 100);
    EXPECT_EQ(DeckGeometry::fanCardWidth({ QStringLiteral("A") }), 100);
    EXPECT_EQ(DeckGeometry::fanCardWidth({ QString(80, QLatin1Char('W')) }), 200);
    const QString middle = QStringLiteral("Groceries for Sunday");
    const double expected = std::ceil(metrics.horizontalAdvance(middle) + 30);
    ASSERT_GT(expected, 100);
    ASSERT_LT(expected, 200);
    EXPECT_EQ(DeckGeometry::fanCardWidth({ QStringLiteral("Untitled"), middle, QStringLiteral("Tea") }), expected);
}

TEST(DeckLayoutTest, OverflowChipWidthFitsItsTextAndChevron)
{
    const QFontMetricsF metrics(DeckTweaks::overflowChipFont());
    EXPECT_EQ(DeckTweaks::overflowChipText(12), QStringLiteral("+12"));
    EXPECT_EQ(DeckTweaks::overflowChipFont().pixelSize(), 12);
    const struct {
        int count;
        const char* text;
    } cases[] = { { 1, "+1" }, { 12, "+12" }, { 1234567, "+1234567" } };
    for (const auto& c : cases) {
        const double text = metrics.horizontalAdvance(QLatin1String(c.text));
        EXPECT_EQ(DeckTweaks::overflowChipWidth(c.count), std::max(52.0, std::ceil(text + 39))) << c.count;
    }
    EXPECT_GT(DeckTweaks::overflowChipWidth(1234567), 52);
}

} // namespace
