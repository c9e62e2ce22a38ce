/*
 * Paints a card's paper: a rounded rectangle in the note colour's fill, a white gradient fading
 * down from the top, and a thin white edge stroked just inside the outline. The static paint()
 * serves any painter; the widget paints its one colour with it and repaints when that colour
 * changes.
 */
#include "LibraryPaperFill.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPen>

#include <algorithm>

namespace pindory {

namespace {

QColor white(double opacity)
{
    QColor color(Qt::white);
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

} // namespace

LibraryPaperFill::LibraryPaperFill(NoteColor color, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LibraryPaperFill::setColor(NoteColor color)
{
    if (color == m_color) {
        return;
    }
    m_color = color;
    update();
}

QPainterPath LibraryPaperFill::shape(const QRectF& rect)
{
    QPainterPath path;
    // The radius is capped at half the shorter side: a 20×100 rect gets radius 10, not 14, so
    // opposite corners never overlap.
    const double radius = std::min({ cornerRadius, rect.width() / 2, rect.height() / 2 });
    path.addRoundedRect(rect, radius, radius);
    return path;
}

void LibraryPaperFill::paint(QPainter& painter, const QRectF& rect, NoteColor color)
{
    if (rect.isEmpty()) {
        return;
    }
    // Restoring afterwards leaves the caller's pen, brush and hints untouched.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QPainterPath paper = shape(rect);
    painter.fillPath(paper, NoteColors::fill(color));

    // Highlight: from the top centre down to 42 % of the height, clear below.
    QLinearGradient highlight(QPointF(rect.center().x(), rect.top()),
        QPointF(rect.left() + rect.width() * 0.5, rect.top() + rect.height() * highlightEnd));
    highlight.setColorAt(0, white(highlightOpacity));
    highlight.setColorAt(1, white(0));
    painter.fillPath(paper, highlight);

    // Edge: stroked inside the shape.
    const double inset = edgeWidth / 2;
    const QRectF inner = rect.adjusted(inset, inset, -inset, -inset);
    QPainterPath edge;
    // The radius shrinks by the same inset (14 − 0.3 = 13.7) so the edge follows the fill's curve,
    // floored at zero for tiny rects.
    const double radius = std::max(0.0, std::min({ cornerRadius - inset, inner.width() / 2, inner.height() / 2 }));
    edge.addRoundedRect(inner, radius, radius);
    painter.setPen(QPen(white(edgeOpacity), edgeWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(edge);
    painter.restore();
}

void LibraryPaperFill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_color);
}

} // namespace pindory
