/*
 * Drags a frameless window from a child surface. A left press asks the window manager to move the
 * window; only if that is refused do later moves reposition it from the saved press offset.
 */
#include "WindowDragHandle.h"

#include <QMouseEvent>
#include <QWindow>

namespace pindory {

WindowDragHandle::WindowDragHandle(QWidget* parent)
    : QWidget(parent)
{
    setCursor(Qt::OpenHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoSystemBackground);
}

void WindowDragHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    QWindow* handle = window()->windowHandle();
    // When startSystemMove succeeds, the window manager runs the drag and mouseMoveEvent does
    // nothing; otherwise the manual path runs.
    m_movingByHand = !(handle && handle->startSystemMove());
    // A press at global 110,205 on a window at 100,200 stores 10,5, which keeps that gap while
    // moving.
    m_pressOffset = event->globalPosition().toPoint() - window()->pos();
}

void WindowDragHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (m_movingByHand && (event->buttons() & Qt::LeftButton)) {
        window()->move(event->globalPosition().toPoint() - m_pressOffset);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void WindowDragHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_movingByHand = false;
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace pindory
