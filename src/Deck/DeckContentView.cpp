/*
 * A transparent widget over the deck that takes pointer input only inside the rectangles its input
 * handler reports as hittable, and lets the rest pass to what lies below. It keeps an input region
 * in view coordinates, rebuilt on resize, on a handler change and on the model's layout,
 * presentation and revealed-count changes. It pushes that region to the top-level window as an X
 * input shape or else a window mask. It filters its parent and the window's QWindow to reapply the
 * region when native windows appear and to drop mouse events outside the hittable rectangles.
 * Pointer enter and exit come from a PointerMonitor's positions when one is set, else from Qt's
 * enter and leave events; the handler and model use panel coordinates whose y grows upward.
 */
#include "DeckContentView.h"

#include "DeckHostingView.h"
#include "DeckModel.h"
#include "InputShape.h"
#include "PointerMonitor.h"

#include <QApplication>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPlatformSurfaceEvent>
#include <QRegion>
#include <QResizeEvent>
#include <QWheelEvent>
#include <QWindow>

#include <cmath>

namespace pindory {

namespace {

// Points scrolled by one line of a wheel notch.
constexpr double pointsPerWheelLine = 16;

// These platforms have no real windows to shape.
bool isOffscreen()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

} // namespace

DeckContentView::DeckContentView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setMouseTracking(true);
    // The parent's show, hide, move and resize events drive pointer tracking; event() moves the
    // filter to a new parent.
    if (parent) {
        parent->installEventFilter(this);
    }
}

DeckContentView::~DeckContentView()
{
    // Withdraws this view's polling request so the monitor does not keep polling for it.
    if (m_pointer) {
        m_pointer->requestPolling(this, false);
    }
}

void DeckContentView::setInputHandler(DeckInputHandling* handler)
{
    disconnect(m_inputConnection);
    m_input = handler;
    if (handler) {
        m_inputConnection
            = connect(handler, &DeckInputHandling::followsPointerChanged, this, &DeckContentView::updatePolling);
    }
    // A new handler has not been told about the pointer yet.
    m_pointerInside = false;
    updateInputRegion();
    trackPointer();
}

void DeckContentView::setPointerMonitor(PointerMonitor* monitor)
{
    disconnect(m_pointerConnection);
    // The old monitor's request is withdrawn before the switch.
    if (m_pointer) {
        m_pointer->requestPolling(this, false);
    }
    m_pointer = monitor;
    if (monitor) {
        m_pointerConnection = connect(monitor, &PointerMonitor::moved, this, &DeckContentView::trackPointer);
    }
    trackPointer();
}

void DeckContentView::trackPointer()
{
    if (!m_pointer) {
        return;
    }
    const QWidget* panel = window();
    const bool shown = isVisible() && panel && panel->isVisible();
    // Inside means the pointer's global position lies in the view's global rectangle while both
    // the view and its window are visible; hiding the window therefore reports an exit.
    setPointerInside(shown && QRect(mapToGlobal(QPoint(0, 0)), size()).contains(m_pointer->position()));
    updatePolling();
}

void DeckContentView::setPointerInside(bool inside)
{
    // Repeats are dropped, so the handler sees enters and exits alternate; with no handler nothing
    // is recorded.
    if (inside == m_pointerInside || !m_input) {
        return;
    }
    m_pointerInside = inside;
    if (inside) {
        m_input->pointerEntered();
    } else {
        m_input->pointerExited();
    }
}

void DeckContentView::updatePolling()
{
    if (!m_pointer) {
        return;
    }
    const QWidget* panel = window();
    const bool shown = isVisible() && panel && panel->isVisible();
    const bool fanned = m_model && m_model->presentation() == DeckPresentation::fan;
    // Polling is asked for only while the handler follows the pointer and the view is shown, and
    // only while the pointer is inside or the deck is fanned, so a fanned deck keeps polling after
    // the pointer leaves.
    m_pointer->requestPolling(this, m_input && m_input->followsPointer() && shown && (m_pointerInside || fanned));
}

void DeckContentView::installHosting(DeckHostingView* hosting)
{
    // The previous hosting view is deleted later, not at once; the new one fills this view, and
    // resizeEvent keeps it that way.
    if (m_hosting) {
        m_hosting->deleteLater();
    }
    m_hosting = hosting;
    if (hosting) {
        hosting->setParent(this);
        hosting->setGeometry(rect());
        hosting->show();
    }
}

void DeckContentView::followModel(const DeckModel* model)
{
    // All three model connections are dropped first, so an old model stops driving updates.
    for (QMetaObject::Connection& connection : m_modelConnections) {
        disconnect(connection);
    }
    m_model = model;
    updatePolling();
    if (!model) {
        return;
    }
    m_modelConnections[0] = connect(model, &DeckModel::layoutChanged, this, &DeckContentView::updateInputRegion);
    m_modelConnections[1] = connect(model, &DeckModel::presentationChanged, this, [this] {
        updateInputRegion();
        updatePolling();
    });
    m_modelConnections[2] = connect(model, &DeckModel::revealedCountChanged, this, &DeckContentView::updateInputRegion);
    updateInputRegion();
}

QPointF DeckContentView::panelPoint(const QPointF& viewPoint, double height)
{
    // Flips y: with height 100, view point (10, 30) becomes panel point (10, 70).
    return QPointF(viewPoint.x(), height - viewPoint.y());
}

QRect DeckContentView::viewRect(const Rect& panelRect, double height)
{
    // Rounds outward so every pixel touched is covered: panel x 2.5…10.2 and y 20.4…30.6 at height
    // 100 give left 2, right 11, top floor(69.4) = 69 and bottom ceil(79.6) = 80, a 9×11 rectangle
    // at (2, 69).
    const int left = int(std::floor(panelRect.minX()));
    const int right = int(std::ceil(panelRect.maxX()));
    const int top = int(std::floor(height - panelRect.maxY()));
    const int bottom = int(std::ceil(height - panelRect.minY()));
    return QRect(left, top, right - left, bottom - top);
}

double DeckContentView::scrollingDeltaY(const QWheelEvent& event)
{
    // Pixel deltas are used as they are; otherwise angle deltas count 120 per notch, so one notch
    // at 3 wheel lines gives 1 × 3 × 16 = 48 points.
    if (!event.pixelDelta().isNull()) {
        return event.pixelDelta().y();
    }
    return event.angleDelta().y() / 120.0 * QApplication::wheelScrollLines() * pointsPerWheelLine;
}

bool DeckContentView::takesEventAt(const QPointF& viewPoint) const
{
    return m_input && m_input->acceptsHit(panelPoint(viewPoint, height()));
}

void DeckContentView::updateInputRegion()
{
    // Rectangles are clipped to the view and empty ones dropped; with no handler the region stays
    // empty.
    m_inputRegion.clear();
    if (m_input) {
        const double viewHeight = height();
        const QRect bounds = rect();
        for (const Rect& rect : m_input->hittableRects()) {
            const QRect clipped = viewRect(rect, viewHeight).intersected(bounds);
            if (!clipped.isEmpty()) {
                m_inputRegion.append(clipped);
            }
        }
    }
    applyInputRegion();
}

void DeckContentView::applyInputRegion()
{
    QWidget* panel = window();
    // A view that is its own window is not shaped, and nothing is applied before the native window
    // exists; the Show and PlatformSurface events apply it later.
    if (!panel || panel == this || !panel->testAttribute(Qt::WA_WState_Created) || isOffscreen()) {
        return; // applied once the window exists; offscreen has no windows below
    }
    if (InputShape::set(panel, m_inputRegion)) {
        return;
    }
    // Without X input shapes (another window system), the window mask, which
    // there limits input and leaves the drawing alone.
    QRegion region;
    for (const QRect& rect : m_inputRegion) {
        // Moves each rectangle from view coordinates into window coordinates.
        region += rect.translated(mapTo(panel, QPoint(0, 0)));
    }
    if (QWindow* handle = panel->windowHandle()) {
        // The 1×1 rectangle at (-1, -1) lies outside the window, so an empty region leaves no
        // point of the window taking input.
        handle->setMask(region.isEmpty() ? QRegion(-1, -1, 1, 1) : region);
    }
}

void DeckContentView::watchWindow()
{
    // Removing before installing keeps the filter from being installed twice on the same QWindow.
    if (QWidget* panel = window(); panel && panel != this) {
        if (QWindow* handle = panel->windowHandle()) {
            handle->removeEventFilter(this);
            handle->installEventFilter(this);
        }
    }
}

bool DeckContentView::eventFilter(QObject* watched, QEvent* event)
{
    QWidget* panel = window();
    // Window events are only watched here, never consumed.
    if (watched == panel) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::WinIdChange:
        case QEvent::PlatformSurface:
            watchWindow();
            applyInputRegion();
            trackPointer();
            break;
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
            trackPointer();
            break;
        default:
            break;
        }
        return false;
    }
    if (panel && watched == panel->windowHandle()) {
        // Events outside the rectangles the deck takes never reach its views.
        switch (event->type()) {
        case QEvent::PlatformSurface:
            // Qt may give the window a new native window, without the region.
            if (static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType()
                == QPlatformSurfaceEvent::SurfaceCreated) {
                applyInputRegion();
            }
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // Returning true swallows the press, so presses outside the hittable rectangles never
            // reach the views.
            return !takesEventAt(mapFrom(panel, mouse->position()));
        }
        case QEvent::MouseMove: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // Moves with a button held always pass, so a drag begun inside keeps getting moves
            // outside the rectangles.
            return mouse->buttons() == Qt::NoButton && !takesEventAt(mapFrom(panel, mouse->position()));
        }
        case QEvent::Wheel: {
            const auto* wheel = static_cast<QWheelEvent*>(event);
            return !takesEventAt(mapFrom(panel, wheel->position()));
        }
        default:
            return false;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool DeckContentView::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange) {
        // Removing first keeps the filter from being installed twice on the same parent.
        if (QWidget* newParent = parentWidget()) {
            newParent->removeEventFilter(this);
            newParent->installEventFilter(this);
        }
        watchWindow();
    }
    return QWidget::event(event);
}

void DeckContentView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (m_pointer) {
        trackPointer(); // the window's own events follow its input region
    } else {
        setPointerInside(true);
    }
}

void DeckContentView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (m_pointer) {
        trackPointer();
    } else {
        setPointerInside(false);
    }
}

void DeckContentView::mousePressEvent(QMouseEvent* event)
{
    if (!m_input) {
        event->ignore();
        return;
    }
    if (event->button() == Qt::RightButton) {
        // A right press anywhere the event arrives opens the pill menu at the global position,
        // before any hit test.
        m_input->showPillMenu(event->globalPosition().toPoint());
        event->accept();
        return;
    }
    // Left presses the handler declines, and every other button, are ignored and go on to the
    // parent.
    if (event->button() == Qt::LeftButton && m_input->handleMouseDown(panelPoint(event->position(), height()))) {
        event->accept();
        return;
    }
    event->ignore();
}

void DeckContentView::wheelEvent(QWheelEvent* event)
{
    if (m_input) {
        m_input->handleScroll(scrollingDeltaY(*event));
    }
    // Wheel events are always accepted, even with no handler, so scrolling never goes on past this
    // view.
    event->accept();
}

void DeckContentView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_hosting) {
        m_hosting->setGeometry(rect());
    }
    // The height used for the y flip has changed, so every rectangle's place in the view moves and
    // the region is rebuilt.
    updateInputRegion();
}

} // namespace pindory
