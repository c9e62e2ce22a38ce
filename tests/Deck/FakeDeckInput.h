#pragma once

#include "DeckInputHandling.h"
#include "DeckLayout.h"

#include <QStringList>

namespace pindory::test {

// Records the input a deck panel hands on ("entered", "exited",
// "mouseDown x,y", "scroll d", "pillMenu x,y") and answers hits from a layout
// in a given state.
class FakeDeckInput : public DeckInputHandling {
public:
    using DeckInputHandling::DeckInputHandling;

    bool acceptsHit(const QPointF& panelPoint) override { return layout.acceptsHit(panelPoint, revealedCount, isFan); }
    QList<Rect> hittableRects() override { return layout.hittableRects(revealedCount, isFan); }
    void pointerEntered() override { calls.append(QStringLiteral("entered")); }
    void pointerExited() override { calls.append(QStringLiteral("exited")); }
    bool handleMouseDown(const QPointF& panelPoint) override
    {
        calls.append(QStringLiteral("mouseDown %1,%2").arg(panelPoint.x()).arg(panelPoint.y()));
        return consumesMouseDown;
    }
    void handleScroll(double scrollingDeltaY) override
    {
        calls.append(QStringLiteral("scroll %1").arg(scrollingDeltaY));
    }
    void showPillMenu(const QPoint& globalPosition) override
    {
        calls.append(QStringLiteral("pillMenu %1,%2").arg(globalPosition.x()).arg(globalPosition.y()));
    }

    DeckLayout layout;
    int revealedCount = 0;
    bool isFan = false;
    bool consumesMouseDown = true;
    QStringList calls;
};

} // namespace pindory::test
