#pragma once

#include "Rect.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointF>

namespace pindory {

// What a deck's panel hands to its controller: pointer entry and exit, left
// clicks, scrolling and right-clicks, and which points of the panel take
// clicks at all. The panel's content view holds its handler as
// QPointer<DeckInputHandling> and calls it on the main thread. Panel points
// are panel-local application coordinates: origin at the panel's bottom-left
// corner, y up (the coordinates of DeckLayout's rectangles).
class DeckInputHandling : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~DeckInputHandling() override;

    // Whether the deck takes a mouse event at this panel point; where it does
    // not, the event goes to whatever lies below the panel.
    virtual bool acceptsHit(const QPointF& panelPoint) = 0;
    // The panel-local rectangles in which acceptsHit is true, for the window
    // system's input region. The content view asks for them in
    // DeckContentView::updateInputRegion().
    virtual QList<Rect> hittableRects() = 0;
    virtual void pointerEntered() = 0;
    virtual void pointerExited() = 0;
    // A left mouse press that no deck view took; returns whether it was used.
    virtual bool handleMouseDown(const QPointF& panelPoint) = 0;
    // A scroll over the deck. scrollingDeltaY is in points, positive when the
    // content moves down (wheel turned away from the user), negative toward
    // later content.
    virtual void handleScroll(double scrollingDeltaY) = 0;
    // A right mouse press over the deck: pop up the pill menu at this position
    // (Qt global coordinates, as QMenu::popup takes them).
    virtual void showPillMenu(const QPoint& globalPosition) = 0;
    // Whether the pointer's entry and exit can change anything now. While
    // they cannot (a deck kept open), the panel does not poll the pointer.
    virtual bool followsPointer() const { return true; }

Q_SIGNALS:
    // followsPointer() may have changed.
    void followsPointerChanged();
};

} // namespace pindory
