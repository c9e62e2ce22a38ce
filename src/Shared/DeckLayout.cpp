/*
 * Computes a deck's fanned geometry in one pass. make centres the pill on the middle of the
 * visible frame and keeps it inside. It stacks the cards down from the pill's centre line and
 * decides whether the plus control fits below the stack or must go above. Then it places the chip,
 * plus control, pill and slop, derives the panel frame from their union and shifts every local
 * rectangle so that the union's bottom lies at y 0. hittableRects and acceptsHit read the finished
 * layout for click tests.
 */
#include "DeckLayout.h"

#include "DeckTweaks.h"

#include <algorithm>

namespace pindory {

DeckLayout DeckLayout::make(const Rect& screenFrame, const Rect& visibleFrame, EdgeSide edge, int dashCount,
    int fanCardCount, int overflowCount, double cardWidth)
{
    const Rect& visible = visibleFrame;
    const bool right = edge == EdgeSide::right;
    const double width = cardWidth;
    // On the right edge the cards start panelMargin in from the panel's inner side; on the left
    // edge they start at 0.
    const double x0 = right ? panelMargin : 0;
    const int cards = std::max(0, fanCardCount);
    const int overflow = std::max(0, overflowCount);
    // The overflow chip takes one more pitch slot below the cards.
    const int slots = cards + (overflow > 0 ? 1 : 0);

    const int dashes = std::clamp(dashCount, 0, maximumDashes);
    // 2 dashes give 16 + 28 = 44, raised to the 72 minimum; 5 dashes give 86; 20 dashes are capped
    // at 8 and give 128.
    const double pillHeight = std::max(pillMinimumHeight, pillBaseHeight + pillHeightPerDash * dashes);

    double pillBottom = visible.midY() - pillHeight / 2;
    if (pillBottom + pillHeight > visible.maxY()) {
        pillBottom = visible.maxY() - pillHeight;
    }
    // The top is clamped before the bottom, so a pill taller than the visible frame keeps its
    // bottom at minY.
    if (pillBottom < visible.minY()) {
        pillBottom = visible.minY();
    }

    // The top card is centred on the pill's middle. Each later card lies cardPitch lower, so
    // neighbouring cards overlap by 6.
    double top = pillBottom + pillHeight / 2 - cardHeight / 2; // bottom of the top card
    bool plusIsAbove = false;
    if (slots == 0) {
        plusIsAbove = pillBottom - plusGap - plusHeight < visible.minY();
    } else {
        // With 3 slots the plus control would end at top - 84 - 4 - 28.
        const double plusBottomBelow = top - cardPitch * (slots - 1) - plusGap - plusHeight;
        if (plusBottomBelow < visible.minY()) {
            plusIsAbove = true;
            const double plusTopAbove = top + cardHeight + plusGap + plusHeight;
            if (plusTopAbove > visible.maxY()) {
                // The whole stack moves down until the plus control above it ends at the visible
                // top.
                top -= plusTopAbove - visible.maxY();
            }
        }
    }

    DeckLayout layout;
    layout.edge = edge;
    layout.plusIsAbove = plusIsAbove;
    for (int i = 0; i < cards; ++i) {
        layout.cardFrames.append(Rect { x0, top - cardPitch * i, width, cardHeight });
    }

    double stackBottom = pillBottom;
    double stackTop = pillBottom + pillHeight;
    if (overflow > 0) {
        const double slotBottom = top - cardPitch * cards;
        const double chipWidth = DeckTweaks::overflowChipWidth(overflow);
        const double chipX = right ? x0 + width - overflowInset - chipWidth : overflowInset;
        layout.overflowFrame = Rect { chipX, slotBottom + overflowRaise, chipWidth, overflowHeight };
        stackBottom = slotBottom;
        // With only the chip, the stack's top is where a card in the chip's slot would end.
        stackTop = cards > 0 ? layout.cardFrames.first().maxY() : slotBottom + cardHeight;
    } else if (cards > 0) {
        stackBottom = layout.cardFrames.last().minY();
        stackTop = layout.cardFrames.first().maxY();
    }

    const double plusX = right ? x0 + width - plusWidth : 0;
    const double plusY = plusIsAbove ? stackTop + plusGap : stackBottom - plusGap - plusHeight;
    layout.plusFrame = Rect { plusX, plusY, plusWidth, plusHeight };

    const double pillX = right ? x0 + width - pillWidth : 0;
    layout.pillFrame = Rect { pillX, pillBottom, pillWidth, pillHeight };
    layout.slopFrame = Rect { right ? pillX - slopWidth : pillWidth, pillBottom, slopWidth, pillHeight };

    const Rect all = layout.stackEnvelope();
    layout.panelFrame = Rect { right ? screenFrame.maxX() - width - panelMargin : screenFrame.minX(), all.minY(),
        width + panelMargin, all.height };

    // Subtracting the union's bottom puts the lowest rectangle at panel y 0, matching panelFrame,
    // which starts at all.minY().
    const double shift = all.minY();
    auto toPanel = [shift](Rect& rect) { rect.y -= shift; };
    toPanel(layout.pillFrame);
    toPanel(layout.slopFrame);
    toPanel(layout.plusFrame);
    for (Rect& card : layout.cardFrames) {
        toPanel(card);
    }
    if (layout.overflowFrame) {
        toPanel(*layout.overflowFrame);
    }
    return layout;
}

Rect DeckLayout::stackEnvelope() const
{
    Rect envelope = pillFrame.united(slopFrame).united(plusFrame);
    for (const Rect& card : cardFrames) {
        envelope = envelope.united(card);
    }
    if (overflowFrame) {
        envelope = envelope.united(*overflowFrame);
    }
    return envelope;
}

QList<Rect> DeckLayout::hittableRects(int revealedCount, bool isFan) const
{
    QList<Rect> rects;
    const Rect pillArea = pillFrame.united(slopFrame);
    rects.append(pillArea);
    // A collapsed deck with nothing revealed takes clicks on the pill and slop only.
    if (!isFan && revealedCount < 1) {
        return rects;
    }
    for (int i = 0; i < cardFrames.size() && i < revealedCount; ++i) {
        rects.append(cardFrames[i]);
    }
    if (overflowFrame && revealedCount > cardFrames.size()) {
        rects.append(*overflowFrame);
    }
    rects.append(plusFrame);
    if (overflowFrame) {
        // These unions bridge the plus control to the chip, the last card or the pill, so the gap
        // between them also takes clicks.
        rects.append(plusFrame.united(*overflowFrame));
    } else if (!cardFrames.isEmpty()) {
        rects.append(plusFrame.united(cardFrames.last()));
    } else {
        rects.append(plusFrame.united(pillFrame));
    }
    const Rect envelope = stackEnvelope();
    rects.append(Rect {
        edge == EdgeSide::right ? panelFrame.width - edgeStripWidth : 0, envelope.y, edgeStripWidth, envelope.height });
    return rects;
}

bool DeckLayout::acceptsHit(const QPointF& panelPoint, int revealedCount, bool isFan) const
{
    const QList<Rect> rects = hittableRects(revealedCount, isFan);
    return std::any_of(rects.begin(), rects.end(),
        [&panelPoint](const Rect& rect) { return rect.contains(panelPoint.x(), panelPoint.y()); });
}

} // namespace pindory
