#pragma once

#include "DeckInputHandling.h"
#include "Rect.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

namespace pindory {

class DeckHostingView;
class DeckModel;
class PointerMonitor;

// The content of a deck's panel: fills the panel, decides which mouse events
// the deck takes and hands them to its input handler.
//
// A mouse event is taken only where the handler's acceptsHit() agrees; without
// a handler the panel takes nothing. On X11 the window's input region (the X
// Shape input extent) is set to the handler's hittableRects(), so clicks
// elsewhere go to the windows below; updateInputRegion() must run whenever
// those rectangles change (followModel() arranges that). Inside Qt, events the
// handler does not accept are dropped before any child sees them.
//
// Pointer entry and exit go to pointerEntered()/pointerExited(). They follow
// the whole view, that is the whole panel, not the input region: the view
// compares the pointer's position from the PointerMonitor it is given with
// its own frame whenever the pointer moves or the view is
// shown, hidden, moved or resized. It asks the monitor to poll the pointer
// (for moves that send no motion event) only while that can matter: while the
// handler follows the pointer and the pointer is inside, or the deck it
// follows is fanned. Without a monitor it
// goes by the window's own enter and leave events. A left press no child took goes to
// handleMouseDown(); a right press to showPillMenu(); wheel events to
// handleScroll().
class DeckContentView : public QWidget {
    Q_OBJECT
public:
    explicit DeckContentView(QWidget* parent = nullptr);
    ~DeckContentView() override;

    DeckInputHandling* inputHandler() const { return m_input.data(); }
    // Sets (or with nullptr clears) the handler and updates the input region.
    void setInputHandler(DeckInputHandling* handler);

    // Sets (or with nullptr clears) where pointer motion comes from.
    void setPointerMonitor(PointerMonitor* monitor);
    // Whether the pointer is inside the view, as last reported to the handler.
    bool isPointerInside() const { return m_pointerInside; }

    // Adds the hosting view as a child that always fills this view.
    void installHosting(DeckHostingView* hosting);

    // Recomputes the window's input region from the handler's rectangles.
    void updateInputRegion();
    // Calls updateInputRegion() whenever the model's layout, presentation or
    // revealed count changes, for as long as both live; its presentation
    // decides whether the pointer is polled.
    void followModel(const DeckModel* model);

    // Whether the deck takes an event at this point of the view (Qt
    // coordinates, y down).
    bool takesEventAt(const QPointF& viewPoint) const;

    // Conversions between this view's Qt coordinates (y down) and panel-local
    // application coordinates (y up) for a view of the given height.
    static QPointF panelPoint(const QPointF& viewPoint, double height);
    // The whole-pixel Qt rectangle that covers a panel-local rectangle.
    static QRect viewRect(const Rect& panelRect, double height);
    // A wheel event's scroll in points (pixel delta when the device gives
    // one, else lines of 16 points, QApplication::wheelScrollLines() per notch).
    static double scrollingDeltaY(const QWheelEvent& event);

    // The input region last applied, in view coordinates (for tests).
    const QList<QRect>& inputRegion() const { return m_inputRegion; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void watchWindow();
    void applyInputRegion();
    // Compares the pointer with the view's frame and reports a change.
    void trackPointer();
    void setPointerInside(bool inside);
    // Asks for polling while the handler follows the pointer and the pointer
    // is inside or the deck is fanned.
    void updatePolling();

    QPointer<DeckInputHandling> m_input;
    QPointer<QWidget> m_hosting;
    QList<QRect> m_inputRegion;
    QMetaObject::Connection m_modelConnections[3];
    QPointer<const DeckModel> m_model;
    QPointer<PointerMonitor> m_pointer;
    QMetaObject::Connection m_pointerConnection;
    QMetaObject::Connection m_inputConnection;
    bool m_pointerInside = false;
};

} // namespace pindory
