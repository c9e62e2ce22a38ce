/*
 * Builds the settings window once and keeps it. The constructor creates a parentless top-level
 * widget owned through a unique_ptr, sets its flags, light palette and minimum size, and fills it
 * with the root view. It registers routeEvent with the shared EventRouter at window priority, and
 * the destructor unregisters it. routeEvent turns window-wide keys into closing, pane stepping or
 * button presses before the controls get them. present() centres the window, brings it to the
 * current workspace, orders it to the front and centres it again.
 */
#include "SettingsWindowController.h"

#include "CurrentWorkspace.h"
#include "EventRouter.h"
#include "SettingsRootView.h"
#include "SettingsStyle.h"
#include "WindowLevels.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

namespace pindory {

SettingsWindowController::SettingsWindowController(
    std::shared_ptr<AppSettings> settings, Workspace& workspace, StatusItem* statusItem, QObject* parent)
    : QObject(parent)
    , m_window(std::make_unique<QWidget>(nullptr, Qt::Window))
{
    QWidget* window = m_window.get();
    // Titled, closable and resizable, but without a minimise button.
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
        | Qt::WindowMaximizeButtonHint | Qt::WindowStaysOnTopHint);
    window->setWindowTitle(QStringLiteral("Pindory Settings"));
    // m_window owns the widget, so closing must only hide it; deleting on close would leave the
    // unique_ptr pointing at freed memory.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    // Closing this window does not quit the application, even when it is the last one visible.
    window->setAttribute(Qt::WA_QuitOnClose, false);
    WindowLevels::setLevel(window, WindowLevels::utility);
    window->setPalette(SettingsStyle::lightPalette());
    window->setAutoFillBackground(true);
    window->setMinimumSize(minimumWidth, minimumHeight);

    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    m_rootView = new SettingsRootView(std::move(settings), workspace, statusItem, window);
    layout->addWidget(m_rootView);
    // The window opens with no control focused; Tab moves into the pane.
    m_rootView->setFocusPolicy(Qt::ClickFocus);
    m_rootView->setFocus();

    window->resize(contentWidth, contentHeight);
    center();
    // The lambda captures this. The destructor's remove() keeps the router from calling into a
    // destroyed controller.
    EventRouter::shared().add(this, window, EventRouter::windowPriority,
        [this](QObject* watched, QEvent* event) { return routeEvent(watched, event); });
}

SettingsWindowController::~SettingsWindowController()
{
    EventRouter::shared().remove(this);
}

bool SettingsWindowController::routeEvent(QObject* watched, QEvent* event)
{
    // Only key presses aimed at widgets are handled; everything else is returned unhandled.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) {
        return false;
    }
    const auto* key = static_cast<const QKeyEvent*>(event);
    // Only these four modifiers are kept, so the keypad flag that Enter carries does not spoil the
    // exact comparisons below.
    const Qt::KeyboardModifiers held
        = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if ((key->key() == Qt::Key_Escape && held == Qt::NoModifier)
        || (key->key() == Qt::Key_W && held == Qt::ControlModifier)) {
        m_window->close();
        return true;
    }
    if ((key->key() == Qt::Key_PageDown || key->key() == Qt::Key_PageUp) && held == Qt::ControlModifier) {
        m_rootView->stepPane(key->key() == Qt::Key_PageDown ? 1 : -1);
        return true;
    }
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && held == Qt::NoModifier) {
        // Return acts only on a focused, enabled button; on other widgets, such as text fields, it
        // falls through to them.
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (button && button->hasFocus() && button->isEnabled()) {
            // An auto-repeated Return is consumed without a click, so holding the key presses the
            // button once.
            if (!key->isAutoRepeat()) {
                button->click();
            }
            return true;
        }
    }
    return false;
}

void SettingsWindowController::center()
{
    // A window that has not yet been shown may have no screen; the primary screen is used instead,
    // and nothing happens if there is none.
    const QScreen* screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    const QRect area = screen->availableGeometry();
    // Moving the frame rather than the client area keeps the title bar inside the centred
    // rectangle.
    QRect frame = m_window->frameGeometry();
    frame.moveCenter(area.center());
    m_window->move(frame.topLeft());
}

void SettingsWindowController::present()
{
    center();
    // Comes to the workspace the user is on rather than taking the user to it.
    CurrentWorkspace::bringWindow(m_window.get());
    WindowLevels::orderFront(m_window.get());
    // Once shown the window frame is known; centre the whole frame.
    center();
    m_window->raise();
    m_window->activateWindow();
}

} // namespace pindory
