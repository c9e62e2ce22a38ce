/*
 * Places and shows the undo-delete panel. show() dismisses any earlier panel, builds a fresh
 * ToastPanel at frameNear() of the given frame, brings it to the front with focus, and schedules a
 * clock task that dismisses it and then signals expired(). The panel passes the view's
 * undoRequested straight on as the toast's own signal. dismiss() is shared by show(), the expiry
 * and the destructor, so one toast has at most one panel and one pending expiry.
 */
#include "NoteDeleteToast.h"

#include "DeleteToastView.h"
#include "FloatingWindow.h"
#include "ScreenCoordinates.h"
#include "WindowLevels.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace pindory {

namespace {

constexpr double gapBelowWindow = 12;
constexpr double lowestY = 32;

// The toast's window: transparent, with a soft shadow under the centred content.
class ToastPanel : public QWidget {
public:
    explicit ToastPanel(NoteDeleteToast& toast)
    {
        FloatingWindow::configure(this, WindowLevels::utility);
        setFixedSize(static_cast<int>(NoteDeleteToast::width), static_cast<int>(NoteDeleteToast::height));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_view = new DeleteToastView(this);
        QObject::connect(m_view, &DeleteToastView::undoRequested, &toast, &NoteDeleteToast::undoRequested);
        layout->addWidget(m_view, 0, Qt::AlignCenter);
        setFocusProxy(m_view);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF content = QRectF(m_view->geometry());
        // Four rings, each 1 px wider on every side, shifted 1 px down and with radius 10 + step,
        // at alpha 11, 8, 5 and 2. They overlap, so the shadow is darkest next to the content.
        for (int step = 1; step <= 4; ++step) {
            QPainterPath ring;
            const double grow = step;
            ring.addRoundedRect(content.adjusted(-grow, -grow + 1, grow, grow + 1), 10 + grow, 10 + grow);
            painter.fillPath(ring, QColor(0, 0, 0, 14 - step * 3));
        }
    }

private:
    DeleteToastView* m_view = nullptr;
};

} // namespace

NoteDeleteToast::NoteDeleteToast(Clock& clock, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
{
}

NoteDeleteToast::~NoteDeleteToast()
{
    dismiss();
}

Rect NoteDeleteToast::frameNear(const Rect& windowFrame)
{
    const double x = windowFrame.midX() - width / 2;
    // Example: a window with minY 300 gives y = 300 - 12 - 48 = 240. A window with minY 70 would
    // give 10, which is clamped to 32.
    const double y = std::max(lowestY, windowFrame.minY() - gapBelowWindow - height);
    return Rect { x, y, width, height };
}

void NoteDeleteToast::show(const Rect& near)
{
    // Takes away any panel already shown and cancels its expiry before the new one is built.
    dismiss();
    auto* panel = new ToastPanel(*this);
    panel->setGeometry(ScreenCoordinates::toQtGeometry(frameNear(near)));
    m_panel = panel;
    WindowLevels::orderFront(panel);
    panel->activateWindow();
    panel->setFocus();

    // Dismissing before emitting means listeners of expired() already see isShown() false.
    m_expireTask = m_clock.schedule(expirySeconds, [this] {
        dismiss();
        Q_EMIT expired();
    });
}

void NoteDeleteToast::dismiss()
{
    if (m_expireTask) {
        m_expireTask->cancel();
        m_expireTask.reset();
    }
    // m_panel is cleared first, so a second dismiss(), such as the destructor's, finds nothing to
    // do.
    if (QWidget* panel = m_panel) {
        m_panel = nullptr;
        panel->hide();
        // Later: the Undo button that dismissed the toast may still be on the stack.
        panel->deleteLater();
    }
}

} // namespace pindory
