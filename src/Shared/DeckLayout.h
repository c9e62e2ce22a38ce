#pragma once

#include "EdgeSide.h"
#include "Rect.h"

#include <QList>
#include <QPointF>

#include <optional>

namespace pindory {

// The geometry of one deck in its fully fanned state: the pill on the screen
// edge, the column of fan cards, the overflow chip, the plus control, the
// deck panel's frame, and the rectangles of the panel that take clicks.
// Application coordinates (points, origin bottom left, y up). panelFrame is
// in screen coordinates; every other rectangle is panel-local (origin at the
// panel's bottom-left corner, y up). A plain value; equality is exact.
struct DeckLayout {
    static constexpr double pillWidth = 12;
    static constexpr double pillMinimumHeight = 72;
    static constexpr double pillBaseHeight = 16;
    static constexpr double pillHeightPerDash = 14;
    static constexpr int maximumDashes = 8;
    static constexpr double slopWidth = 8;
    static constexpr double cardHeight = 48;
    static constexpr double cardPitch = 42;
    static constexpr double plusGap = 4;
    static constexpr double plusWidth = 18;
    static constexpr double plusHeight = 28;
    static constexpr double overflowHeight = 26;
    static constexpr double overflowRaise = 11;
    static constexpr double overflowInset = 8;
    // The panel is this much wider than a card, on the card's inner side.
    static constexpr double panelMargin = 4;
    static constexpr double edgeStripWidth = 20;

    Rect panelFrame;
    Rect pillFrame;
    // A strip beside the pill, on its inner side, that widens its click target.
    Rect slopFrame;
    // One per fan card, the top card first.
    QList<Rect> cardFrames;
    // Absent when no note lies beyond the visible window.
    std::optional<Rect> overflowFrame;
    Rect plusFrame;
    // The plus control sits above the stack instead of below it.
    bool plusIsAbove = false;
    EdgeSide edge = EdgeSide::right;

    // The layout of a deck on a screen with the given full frame and visible
    // frame (the part left by panels and docks): vertical placement follows the
    // visible frame, the panel's horizontal position the full frame. dashCount
    // is taken within 0...8; fanCardCount and overflowCount below 0 count as 0.
    static DeckLayout make(const Rect& screenFrame, const Rect& visibleFrame, EdgeSide edge, int dashCount,
        int fanCardCount, int overflowCount, double cardWidth);

    // The panel-local rectangles that take clicks with revealedCount slots
    // revealed (cards first, then the overflow chip) and the deck fanned or
    // not: pill and slop; a collapsed deck with nothing revealed stops there;
    // else the revealed cards, the chip when revealed, the plus control, the
    // bridge from the stack to the plus control and the strip along the
    // screen edge.
    QList<Rect> hittableRects(int revealedCount, bool isFan) const;
    // Whether some rectangle of hittableRects(revealedCount, isFan) contains
    // the panel-local point (minimum edges inside, maximum edges outside).
    bool acceptsHit(const QPointF& panelPoint, int revealedCount, bool isFan) const;

    bool operator==(const DeckLayout&) const = default;

private:
    // Union of every card, the chip, the plus control and pill with slop.
    Rect stackEnvelope() const;
};

} // namespace pindory
