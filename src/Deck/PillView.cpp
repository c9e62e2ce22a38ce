/*
 * Draws the edge marker and handles its clicks by hand. setPillRect stores the bar's rectangle in
 * parent coordinates and makes the widget glowMargin larger on every side. barRect converts back
 * to widget coordinates and widens with the hover value; the shape, dashes, painting and hit tests
 * all derive from it. Hover follows mouse moves tested against the bar's shape, not entry into the
 * widget.
 */
#include "PillView.h"

#include "DeckShapes.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace pindory {

PillView::PillView(const QList<Note>& notes, EdgeSide edge, QWidget* parent)
    : QWidget(parent)
    , m_notes(notes)
    , m_edge(edge)
    , m_hover(0.0)
{
    // Each hover step repaints, because the bar width, the glow and the border alpha all read the
    // value.
    connect(&m_hover, &MotionValue::valueChanged, this, [this] { update(); });
    // Tracking delivers moves with no button held, so hover can turn on and off over the margin
    // around the bar.
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground);
}

void PillView::setNotes(const QList<Note>& notes)
{
    if (notes != m_notes) {
        m_notes = notes;
        update();
    }
}

void PillView::setEdge(EdgeSide edge)
{
    if (edge != m_edge) {
        m_edge = edge;
        update();
    }
}

void PillView::setPillRect(const QRectF& rect)
{
    m_pillRect = rect;
    const QRectF outer = rect.adjusted(-glowMargin, -glowMargin, glowMargin, glowMargin);
    // A 12×60 bar at (0,100) gives a 32×80 widget at (−10,90); toAlignedRect rounds outward to
    // whole pixels.
    setGeometry(outer.toAlignedRect());
    update();
}

void PillView::setOpacity(double opacity)
{
    if (opacity != m_opacity) {
        m_opacity = opacity;
        update();
    }
}

void PillView::setTakesHits(bool takesHits)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, !takesHits);
    if (!takesHits) {
        m_pressed = false;
        setHovered(false);
    }
}

QRectF PillView::barRect() const
{
    // The layout's rectangle in widget coordinates, grown inward while hovered.
    const QRectF base = m_pillRect.translated(-QPointF(pos()));
    // The width eases from 12 to 14 pt, for example 13 pt at hover 0.5. The bar stays anchored on
    // the screen-edge side, so only the inner side moves.
    const double grown = width + (hoveredWidth - width) * m_hover.value();
    if (m_edge == EdgeSide::right) {
        return QRectF(base.right() - grown, base.top(), grown, base.height());
    }
    return QRectF(base.left(), base.top(), grown, base.height());
}

QPainterPath PillView::shape() const
{
    return DeckShapes::edgeAttached(barRect(), cornerRadius, m_edge);
}

double PillView::dashColumnHeight(int count)
{
    // Three notes give 3×8 + 2×4 = 32 pt; zero or a negative count gives 0.
    return count <= 0 ? 0 : dashHeight * count + dashSpacing * (count - 1);
}

QList<QRectF> PillView::dashRects() const
{
    QList<QRectF> rects;
    const QRectF bar = barRect();
    const int count = static_cast<int>(m_notes.size());
    // The dash column is centred vertically on the bar, and each dash is centred horizontally.
    double top = bar.center().y() - dashColumnHeight(count) / 2;
    for (int index = 0; index < count; ++index) {
        rects.append(QRectF(bar.center().x() - dashWidth / 2, top, dashWidth, dashHeight));
        top += dashHeight + dashSpacing;
    }
    return rects;
}

void PillView::paintEvent(QPaintEvent*)
{
    // A fully transparent pill skips painting.
    if (m_opacity <= 0) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    const QPainterPath bar = shape();
    const double hover = m_hover.value();
    if (hover > 0) {
        // The second, fainter glow is shifted 2 pt toward the inner side.
        const double inward = m_edge == EdgeSide::right ? -2 : 2;
        DeckShapes::paintGlow(
            painter, bar, QColor::fromRgbF(1, 1, 1, static_cast<float>(0.22 * hover)), 7, QPointF(0, 0));
        DeckShapes::paintGlow(
            painter, bar, QColor::fromRgbF(1, 1, 1, static_cast<float>(0.08 * hover)), 5, QPointF(inward, 0));
    }
    DeckShapes::fillTranslucent(painter, bar, 0.82);
    DeckShapes::strokeInnerBorder(painter, bar, QColor::fromRgbF(1, 1, 1, static_cast<float>(0.12 + 0.08 * hover)));
    const QList<QRectF> dashes = dashRects();
    for (int index = 0; index < dashes.size(); ++index) {
        painter.fillPath(DeckShapes::capsule(dashes.at(index)), NoteColors::fill(m_notes.at(index).color));
    }
}

void PillView::mousePressEvent(QMouseEvent* event)
{
    // A press outside the bar's shape is ignored, so it reaches the parent.
    if (event->button() == Qt::LeftButton && shape().contains(event->position())) {
        m_pressed = true;
        event->accept();
        return;
    }
    event->ignore();
}

void PillView::mouseReleaseEvent(QMouseEvent* event)
{
    // A release counts only if the press started on the bar.
    if (event->button() != Qt::LeftButton || !m_pressed) {
        event->ignore();
        return;
    }
    m_pressed = false;
    event->accept();
    // tapped() fires only if the release is also on the bar, so dragging off cancels the tap.
    if (shape().contains(event->position())) {
        Q_EMIT tapped();
    }
}

void PillView::mouseMoveEvent(QMouseEvent* event)
{
    setHovered(shape().contains(event->position()));
    QWidget::mouseMoveEvent(event);
}

void PillView::leaveEvent(QEvent* event)
{
    setHovered(false);
    QWidget::leaveEvent(event);
}

void PillView::setHovered(bool hovered)
{
    if (hovered != m_isHovered) {
        m_isHovered = hovered;
        m_hover.animateTo(hovered ? 1.0 : 0.0, Motion::Curve::hover);
    }
}

} // namespace pindory
