/*
 * A round colour button. The constructor sizes it to the dot plus its padding. paintEvent draws
 * the paper fill, the thin inner ring and, when marked, an outer ring in the mark colour.
 * setMarked and setMarkColor repaint only on a real change. The focus ring reaches outside the
 * button's own rect, so the parent paints it through paintFocusRing.
 */
#include "LibraryColorDot.h"

#include "FocusRing.h"

#include <QPainter>

#include <cmath>

namespace pindory {

LibraryColorDot::LibraryColorDot(NoteColor color, const Look& look, QWidget* parent)
    : QAbstractButton(parent)
    , m_color(color)
    , m_look(look)
{
    // With the default diameter 12 and padding 3 the side is ceil(18) = 18; ceil rounds a
    // fractional diameter up, so the marking ring is not clipped.
    const int side = static_cast<int>(std::ceil(look.diameter + 2 * padding));
    setFixedSize(side, side);
    // Not focusable unless its owner says so; the editor sets Tab focus on each dot.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setObjectName(QStringLiteral("colorDot-") + NoteColors::rawValue(color));
}

void LibraryColorDot::setMarked(bool marked)
{
    if (marked != m_marked) {
        m_marked = marked;
        update();
    }
}

void LibraryColorDot::setMarkColor(const QColor& color)
{
    if (color != m_look.markColor) {
        m_look.markColor = color;
        update();
    }
}

void LibraryColorDot::paintFocusRing(QPainter& painter, const QColor& color) const
{
    // The marking ring reaches 2.5 beyond the circle and is 0.5 from the
    // button's edge; the focus ring keeps its gap beyond that.
    const double inset = padding - (2.5 + 0.5 - FocusRing::gap);
    // geometry() is in the parent's coordinates, matching the painter the parent hands in; half
    // the square's width as the radius makes the ring a circle.
    const QRectF around = QRectF(geometry()).adjusted(inset, inset, -inset, -inset);
    FocusRing::paintAround(painter, around, around.width() / 2, color);
}

void LibraryColorDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown()) {
        // A pressed dot is drawn translucent as press feedback.
        painter.setOpacity(0.7);
    }
    const QPointF centre = QRectF(rect()).center();
    const double radius = m_look.diameter / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(NoteColors::fill(m_color));
    painter.drawEllipse(centre, radius, radius);
    const double opacity = m_marked ? m_look.markedRingOpacity : m_look.ringOpacity;
    const double width = m_marked ? m_look.markedRingWidth : m_look.ringWidth;
    painter.setBrush(Qt::NoBrush);
    QColor ring(0, 0, 0);
    ring.setAlphaF(static_cast<float>(opacity));
    painter.setPen(QPen(ring, width));
    // A pen is centred on its path, so shrinking the radius by half the width keeps the inner ring
    // inside the circle. With diameter 12 and the marked width 1.5, it is drawn at radius 5.25 and
    // covers 4.5 to 6.
    painter.drawEllipse(centre, radius - width / 2, radius - width / 2);
    if (m_marked && m_look.markColor.isValid()) {
        // The 1.5 pen centred at radius + 1.75 spans radius + 1 to radius + 2.5. With diameter 12
        // that is 7 to 8.5 from the centre, inside the 9 that is half of the 18-pixel side.
        const double outer = radius + 2.5 - 0.75;
        painter.setPen(QPen(m_look.markColor, 1.5));
        painter.drawEllipse(centre, outer, outer);
    }
}

} // namespace pindory
