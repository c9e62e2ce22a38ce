/*
 * Builds a deck's floating window and keeps its stacking against full-screen windows up to date.
 * The constructor marks the window as non-activating and focusless, and fills it with one
 * DeckContentView through a zero-margin layout. Frame changes, a new collection behaviour, a new
 * FullScreenMonitor, each monitor change signal and each raise all lead into
 * updateFullScreenStacking. That method tests the panel's geometry against every full-screen frame
 * and passes the resulting stacking to FloatingWindow. frame() prefers the last Rect given to
 * setFrame over converting the Qt geometry back.
 */
#include "DeckPanel.h"

#include "DeckContentView.h"
#include "FloatingWindow.h"
#include "FullScreenMonitor.h"
#include "ScreenCoordinates.h"
#include "WindowLevels.h"

#include <QVBoxLayout>

namespace pindory {

DeckPanel::DeckPanel(QWidget* parent)
    : QWidget(parent)
{
    FloatingWindow::configure(this, WindowLevels::deck, false);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setWindowTitle(QString());

    // The layout keeps the content view at the panel's full size, with no margin or gap.
    m_content = new DeckContentView(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_content);
}

DeckPanel::~DeckPanel() = default;

DeckPanel::CollectionBehavior DeckPanel::collectionBehavior(bool overFullscreen)
{
    return overFullscreen ? CollectionBehavior::fullScreen : CollectionBehavior::ordinary;
}

void DeckPanel::setCollectionBehavior(CollectionBehavior behavior)
{
    // Both sets keep the panel on every workspace (FloatingWindow does that
    // on each show); they differ over full-screen windows.
    m_behavior = behavior;
    updateFullScreenStacking();
}

void DeckPanel::setFullScreenMonitor(FullScreenMonitor* monitor)
{
    // The old connection is dropped first so a replaced monitor no longer triggers restacking.
    // With a null monitor the panel is left unconnected and counts as never covered.
    disconnect(m_fullScreenConnection);
    m_fullScreenMonitor = monitor;
    if (monitor) {
        m_fullScreenConnection
            = connect(monitor, &FullScreenMonitor::changed, this, [this] { updateFullScreenStacking(); });
    }
    updateFullScreenStacking();
}

void DeckPanel::updateFullScreenStacking(bool force)
{
    using Stacking = FloatingWindow::FullScreenStacking;
    // covered becomes true if any full-screen frame shares area with the panel's geometry. Once it
    // is true, the || skips the remaining tests.
    bool covered = false;
    if (m_fullScreenMonitor) {
        const QRect own = geometry();
        for (const QRect& frame : m_fullScreenMonitor->fullScreenFrames()) {
            covered = covered || frame.intersects(own);
        }
    }
    Stacking stacking = Stacking::ordinary;
    if (covered) {
        // A covered panel with the fullScreen behaviour is put above the full-screen window. With
        // the ordinary behaviour it is put below. An uncovered panel is ordinary either way.
        stacking = m_behavior == CollectionBehavior::fullScreen ? Stacking::above : Stacking::below;
    }
    // Lowering makes the window manager restack and tell of it, so "below"
    // is not repeated on every change (that would never settle).
    if (stacking != m_stacking || stacking == Stacking::above || force) {
        m_stacking = stacking;
        FloatingWindow::setFullScreenStacking(this, stacking);
    }
}

bool DeckPanel::canBecomeKey() const
{
    // The panel refuses focus if either the window flag or the X11 attribute is set.
    return !windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus) && !testAttribute(Qt::WA_X11DoNotAcceptFocus);
}

bool DeckPanel::canBecomeMain() const
{
    return canBecomeKey() && !testAttribute(Qt::WA_ShowWithoutActivating);
}

int DeckPanel::level() const
{
    return WindowLevels::level(this);
}

void DeckPanel::setLevel(int level)
{
    WindowLevels::setLevel(this, level);
}

Rect DeckPanel::frame() const
{
    // m_frame keeps the exact Rect that was given, which avoids the rounding of going through
    // integer Qt geometry and back.
    return m_frame ? *m_frame : ScreenCoordinates::fromQt(QRectF(geometry()));
}

void DeckPanel::setFrame(const Rect& frame)
{
    m_frame = frame;
    setGeometry(ScreenCoordinates::toQtGeometry(frame));
    update();
    // A move or resize can bring the panel under a full-screen window or out from under one, so
    // the stacking is recomputed.
    updateFullScreenStacking();
}

void DeckPanel::orderFrontRegardless()
{
    WindowLevels::orderFront(this);
    // Raising may have put it above a full-screen window that should cover it.
    updateFullScreenStacking(true);
}

void DeckPanel::orderOut()
{
    hide();
}

} // namespace pindory
