#include "DeckPanel.h"

#include "DeckContentView.h"
#include "FloatingWindow.h"
#include "ScreenCoordinates.h"
#include "WindowLevels.h"

#include <QVBoxLayout>

namespace pindory {

DeckPanel::DeckPanel(QWidget* parent) : QWidget(parent)
{
    FloatingWindow::configure(this, WindowLevels::deck, false);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setWindowTitle(QString());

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
    // on each show); the desktop decides what shows over full-screen windows.
    m_behavior = behavior;
}

bool DeckPanel::canBecomeKey() const
{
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
    return m_frame ? *m_frame : ScreenCoordinates::fromQt(QRectF(geometry()));
}

void DeckPanel::setFrame(const Rect& frame)
{
    m_frame = frame;
    setGeometry(ScreenCoordinates::toQtGeometry(frame));
    update();
}

void DeckPanel::orderFrontRegardless()
{
    WindowLevels::orderFront(this);
}

void DeckPanel::orderOut()
{
    hide();
}

} // namespace pindory
