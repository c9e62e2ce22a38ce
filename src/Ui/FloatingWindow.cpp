#include "FloatingWindow.h"

#include "WindowLevels.h"
#include "WindowSystem.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace pindory {

namespace {

// Re-applies the workspace hints just before each show: the window manager
// drops the state of a window when it is hidden, and a window that is not yet
// mapped takes its state from its properties.
class ShowHintFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            FloatingWindow::showOnAllWorkspaces(static_cast<QWidget*>(watched));
        }
        return false;
    }
};

ShowHintFilter& showHintFilter()
{
    static ShowHintFilter filter;
    return filter;
}

const char* const stackingProperty = "pindoryFullScreenStacking";

// Hides a window, and where the window system can tell, waits until the
// window manager has let go of it, so that it can be mapped again as an
// unmanaged window: a map request before that is lost in the window manager's
// cleanup.
void hideAndWaitForWithdrawal(QWidget* window)
{
    if (WindowSystem* system = WindowSystem::installed()) {
        system->hideAndWaitForWithdrawal(window);
    } else {
        window->hide();
    }
}

// Asks the window manager to keep a shown window above the normal ones, or not.
void setKeptAbove(QWidget* window, bool above)
{
    if (WindowSystem* system = WindowSystem::installed()) {
        system->setKeptAbove(window, above);
    }
}

} // namespace

void FloatingWindow::configure(QWidget* window, int level, bool acceptsFocus)
{
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    if (!acceptsFocus) {
        flags |= Qt::WindowDoesNotAcceptFocus;
    }
    window->setWindowFlags(flags);
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->setAttribute(Qt::WA_QuitOnClose, false);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    WindowLevels::setLevel(window, level);
    window->removeEventFilter(&showHintFilter());
    window->installEventFilter(&showHintFilter());
}

void FloatingWindow::setFullScreenStacking(QWidget* window, FullScreenStacking stacking)
{
    window->setProperty(stackingProperty, int(stacking));
    const bool bypass = stacking == FullScreenStacking::above;
    if (window->windowFlags().testFlag(Qt::X11BypassWindowManagerHint) != bypass) {
        // The window manager looks at this when the window is mapped.
        const bool visible = window->isVisible();
        if (visible) {
            hideAndWaitForWithdrawal(window);
        }
        window->setWindowFlag(Qt::X11BypassWindowManagerHint, bypass);
        if (visible) {
            window->show();
        }
    }
    if (!window->isVisible()) {
        return;
    }
    switch (stacking) {
    case FullScreenStacking::above:
        window->raise();
        break;
    case FullScreenStacking::below:
        // The "kept above" state goes by request, not by Qt's window flag: Qt
        // makes a new native window when that flag changes.
        setKeptAbove(window, false);
        window->lower();
        break;
    case FullScreenStacking::ordinary:
        setKeptAbove(window, true);
        break;
    }
}

FloatingWindow::FullScreenStacking FloatingWindow::fullScreenStacking(const QWidget* window)
{
    return FullScreenStacking(window->property(stackingProperty).toInt());
}

quintptr FloatingWindow::nativeWindow(QWidget* window)
{
    return WindowSystem::nativeWindow(window);
}

void FloatingWindow::showOnAllWorkspaces(QWidget* window)
{
    WindowSystem* system = WindowSystem::installed();
    if (system && window) {
        system->showOnAllWorkspaces(window);
    }
}

} // namespace pindory
