/*
 * A focus frame that tracks one control. The constructor filters the control's events, and on
 * focus, resize or enabled changes follow() matches the control's rect, raises the frame and shows
 * it only while the control has focus. paintEvent() draws the ring just inside that rect.
 */
#include "FocusRingFrame.h"

#include "FocusRing.h"

#include <QEvent>
#include <QPainter>

namespace pindory {

FocusRingFrame::FocusRingFrame(QWidget* control, double radius, const QColor& color)
    : QFocusFrame(control)
    , m_control(control)
    , m_radius(radius)
    , m_color(color)
{
    // Clicks pass through to the control underneath, and the frame never takes focus away from it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    control->installEventFilter(this);
    // Syncs once now, so a control that already has focus is ringed at once.
    follow();
}

FocusRingFrame* FocusRingFrame::attach(QWidget* control, double radius, const QColor& color)
{
    // A null control gives no frame; otherwise the frame is parented to the control.
    return control ? new FocusRingFrame(control, radius, color) : nullptr;
}

bool FocusRingFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_control) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::Resize:
        case QEvent::EnabledChange:
            follow();
            break;
        default:
            break;
        }
    }
    // Never consumes the control's events.
    return false;
}

void FocusRingFrame::follow()
{
    setGeometry(m_control->rect());
    // Keeps the frame above the control's other children, including ones added after it.
    raise();
    setVisible(m_control->hasFocus());
}

void FocusRingFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    FocusRing::paintInside(painter, QRectF(rect()), m_radius, m_color);
}

} // namespace pindory
