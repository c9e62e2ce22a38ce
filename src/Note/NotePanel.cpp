/*
 * Builds a frameless note window whose children are laid out by hand. The content view fills the
 * panel at the bottom of the stacking order, a draggable title band covers the top strip, and the
 * close button and left accessories sit in that band. Eight resize grips line the edges and
 * corners on top of everything. layoutChildren() redoes this on every resize and whenever the
 * content or accessories change. closeEvent() consults the close guard only for user closes, and
 * moves and resizes are reported once per real change while the window is visible.
 */
#include "NotePanel.h"

#include "FloatingWindow.h"
#include "Icons.h"
#include "ScreenCoordinates.h"
#include "WindowDragHandle.h"
#include "WindowLevels.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

namespace pindory {

namespace {

// Edge grips are 5 px deep and stop 10 px from each corner, where 10 by 10 corner grips take over.
constexpr int gripThickness = 5;
constexpr int cornerGrip = 10;
constexpr int closeSize = 14;
constexpr int closeLeft = 8;
constexpr int accessoryGap = 6;

// The close control: a small round button with a cross, drawn in black over
// the paper so that it reads on every paper colour.
class CloseButton : public QAbstractButton {
public:
    explicit CloseButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setFixedSize(closeSize, closeSize);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
        setToolTip(QStringLiteral("Close"));
        setAccessibleName(QStringLiteral("Close"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Pressing or hovering darkens the disc from alpha 26 to 46 and the cross from 130 to 190.
        const bool strong = isDown() || underMouse();
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, strong ? 46 : 26));
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        Icons::paint(painter, QRectF(rect()), QStringLiteral("xmark"), 7.5, QColor(0, 0, 0, strong ? 190 : 130));
    }
    // Hover changes how the button looks, so entering and leaving trigger a repaint.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
};

// One edge or corner along which the window is resized.
class ResizeGrip : public QWidget {
public:
    ResizeGrip(Qt::Edges edges, QWidget* parent)
        : QWidget(parent)
        , m_edges(edges)
    {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_NoSystemBackground);
        // Any left or right bit counts as horizontal, and any top or bottom bit as vertical;
        // corners have both.
        const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
        const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
        if (horizontal && vertical) {
            // The top-left and bottom-right corners use the falling diagonal cursor; the other two
            // corners use the rising one.
            const bool falling = edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge);
            setCursor(falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
        } else {
            setCursor(horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor);
        }
    }

    Qt::Edges edges() const { return m_edges; }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) {
            return;
        }
        QWindow* handle = window()->windowHandle();
        // The platform's system resize is tried first. If there is no window handle or the request
        // is refused, m_byHand turns on the manual resize in mouseMoveEvent, measured from the
        // press point and starting geometry recorded here.
        m_byHand = !(handle && handle->startSystemResize(m_edges));
        m_pressGlobal = event->globalPosition().toPoint();
        m_startGeometry = window()->geometry();
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!m_byHand || !(event->buttons() & Qt::LeftButton)) {
            return;
        }
        // Each move applies the whole offset since the press to the starting geometry, so errors
        // do not build up from one step to the next.
        const QPoint delta = event->globalPosition().toPoint() - m_pressGlobal;
        QRect geometry = m_startGeometry;
        const QSize minimum = window()->minimumSize();
        if (m_edges & Qt::LeftEdge) {
            // Each moved edge stops before the window gets smaller than its minimum. With right at
            // 299 and a minimum width of 200, left cannot pass 299 + 1 - 200 = 100, which leaves a
            // width of 200.
            geometry.setLeft(std::min(geometry.left() + delta.x(), geometry.right() + 1 - minimum.width()));
        }
        if (m_edges & Qt::RightEdge) {
            geometry.setRight(std::max(geometry.right() + delta.x(), geometry.left() + minimum.width() - 1));
        }
        if (m_edges & Qt::TopEdge) {
            geometry.setTop(std::min(geometry.top() + delta.y(), geometry.bottom() + 1 - minimum.height()));
        }
        if (m_edges & Qt::BottomEdge) {
            geometry.setBottom(std::max(geometry.bottom() + delta.y(), geometry.top() + minimum.height() - 1));
        }
        window()->setGeometry(geometry);
    }

    // Any release ends a manual resize, whichever button is let go.
    void mouseReleaseEvent(QMouseEvent*) override { m_byHand = false; }

private:
    Qt::Edges m_edges;
    bool m_byHand = false;
    QPoint m_pressGlobal;
    QRect m_startGeometry;
};

// The title-bar strip behind the close control and the accessories: like a
// title bar, dragging it anywhere moves the window. It keeps the plain arrow.
class TitleBand : public WindowDragHandle {
public:
    explicit TitleBand(QWidget* parent)
        : WindowDragHandle(parent)
    {
        setObjectName(QStringLiteral("titleBand"));
        setCursor(Qt::ArrowCursor);
    }
};

} // namespace

NotePanel::NotePanel(const Rect& frame, QWidget* parent)
    : QWidget(parent)
{
    // The minimum size also bounds the manual grip resize.
    FloatingWindow::configure(this, WindowLevels::notePanel);
    setMinimumSize(minimumWidth, minimumHeight);
    setGeometry(ScreenCoordinates::toQtGeometry(frame));

    m_titleBand = new TitleBand(this);

    auto* close = new CloseButton(this);
    connect(close, &QAbstractButton::clicked, this, &NotePanel::performClose);
    m_closeButton = close;

    // Four edges, then four corners; layoutChildren() tells them apart by their edges() value.
    for (const Qt::Edges edges : { Qt::Edges(Qt::LeftEdge), Qt::Edges(Qt::RightEdge), Qt::Edges(Qt::TopEdge),
             Qt::Edges(Qt::BottomEdge), Qt::TopEdge | Qt::LeftEdge, Qt::TopEdge | Qt::RightEdge,
             Qt::BottomEdge | Qt::LeftEdge, Qt::BottomEdge | Qt::RightEdge }) {
        m_grips.append(new ResizeGrip(edges, this));
    }
    layoutChildren();
}

NotePanel::~NotePanel() = default;

void NotePanel::setContentView(QWidget* view)
{
    // The previous content view is deleted here; passing null leaves the panel with no content.
    delete m_content;
    m_content = view;
    if (view) {
        view->setParent(this);
        view->show();
    }
    layoutChildren();
}

void NotePanel::addLeftTitlebarAccessory(QWidget* accessory)
{
    accessory->setParent(this);
    accessory->show();
    // Accessories keep their own size and are placed left to right in the order they were added.
    m_accessories.append(accessory);
    layoutChildren();
}

void NotePanel::layoutChildren()
{
    // The content covers the whole panel, title strip included, and is lowered so that the band,
    // button, accessories and grips stay on top of it.
    if (m_content) {
        m_content->setGeometry(rect());
        m_content->lower();
    }
    m_titleBand->setGeometry(0, 0, width(), titlebarHeight);
    m_titleBand->raise();
    m_closeButton->move(closeLeft, (titlebarHeight - closeSize) / 2);
    m_closeButton->raise();
    // Example: the first accessory starts at x = 8 + 14 + 6 = 28, and a 20 px wide one puts the
    // next at 48. There is no gap between accessories.
    int x = closeLeft + closeSize + accessoryGap;
    for (QWidget* accessory : std::as_const(m_accessories)) {
        const QSize size = accessory->size();
        accessory->move(x, (titlebarHeight - size.height()) / 2);
        accessory->raise();
        x += size.width();
    }
    const int w = width();
    const int h = height();
    for (QWidget* widget : std::as_const(m_grips)) {
        const Qt::Edges edges = static_cast<ResizeGrip*>(widget)->edges();
        // A right-side grip starts at w minus its width: 10 for a corner, 5 for the right edge.
        // Every other grip starts at 0, and top is found the same way from the bottom edge.
        const int left
            = (edges & Qt::RightEdge) ? w - ((edges & (Qt::TopEdge | Qt::BottomEdge)) ? cornerGrip : gripThickness) : 0;
        const int top = (edges & Qt::BottomEdge)
            ? h - ((edges & (Qt::LeftEdge | Qt::RightEdge)) ? cornerGrip : gripThickness)
            : 0;
        QRect area;
        // Side grips span the height less the two corners: h = 300 gives a 280 px strip starting
        // at y = 10.
        if (edges == Qt::LeftEdge || edges == Qt::RightEdge) {
            area = QRect(left, cornerGrip, gripThickness, h - 2 * cornerGrip);
        } else if (edges == Qt::TopEdge || edges == Qt::BottomEdge) {
            area = QRect(cornerGrip, top, w - 2 * cornerGrip, gripThickness);
        } else {
            area = QRect(left, top, cornerGrip, cornerGrip);
        }
        widget->setGeometry(area);
        // Grips are raised last, so near the top edge they take the mouse ahead of the title band.
        widget->raise();
    }
}

Rect NotePanel::frame() const
{
    return ScreenCoordinates::fromQt(QRectF(geometry()));
}

void NotePanel::setFrame(const Rect& frame)
{
    setGeometry(ScreenCoordinates::toQtGeometry(frame));
}

void NotePanel::performClose()
{
    // close() delivers closeEvent before it returns, so the flag marks that call as coming from
    // the close button.
    m_performingClose = true;
    close();
    m_performingClose = false;
}

bool NotePanel::event(QEvent* event)
{
    // Losing activation is reported as resignedKey(); the event is still passed on to QWidget.
    if (event->type() == QEvent::WindowDeactivate) {
        Q_EMIT resignedKey();
    }
    return QWidget::event(event);
}

void NotePanel::closeEvent(QCloseEvent* event)
{
    // A close from the window manager is the user's close, like the close control.
    const bool asks = m_performingClose || event->spontaneous();
    // A plain close() called from code skips the guard. A user close the guard refuses is ignored,
    // and willClose() is not emitted.
    if (asks && m_closeGuard && !m_closeGuard->shouldClose()) {
        event->ignore();
        return;
    }
    Q_EMIT willClose();
    event->accept();
}

void NotePanel::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // m_reportedGeometry holds what was last reported, so a repeated position and any move while
    // hidden emit nothing.
    if (isVisible() && geometry().topLeft() != m_reportedGeometry.topLeft()) {
        m_reportedGeometry = geometry();
        Q_EMIT moved();
    }
}

void NotePanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
    // Children are laid out again on every resize, visible or not; resized() is emitted only for a
    // real size change while visible.
    if (isVisible() && geometry().size() != m_reportedGeometry.size()) {
        m_reportedGeometry = geometry();
        Q_EMIT resized();
    }
}

void NotePanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Showing resets the baseline, so geometry set while hidden is not reported as a move or
    // resize once the window is shown.
    m_reportedGeometry = geometry();
}

void NotePanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Fills a rounded shape in the palette's window colour; the corners outside it are left
    // unpainted.
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(shape, palette().color(QPalette::Window));
}

} // namespace pindory
