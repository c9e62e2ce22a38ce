/*
 * Paints the new-note tab. The press scale is applied first. Then comes the edge-attached shape
 * with a 14 pt inner radius, filled with the shared translucent layers and a faint white border. A
 * white plus is centred in the full bounds. The FanPressStyle child repaints and scales the tab
 * while it is held.
 */
#include "PlusControlView.h"

#include "DeckShapes.h"
#include "FanPressStyle.h"
#include "Icons.h"

#include <QPainter>

namespace pindory {

PlusControlView::PlusControlView(EdgeSide edge, QWidget* parent)
    : QAbstractButton(parent)
    , m_edge(edge)
{
    setFocusPolicy(Qt::NoFocus);
    m_press = new FanPressStyle(this);
    setAccessibleName(QStringLiteral("New Note"));
    setToolTip(QStringLiteral("New Note"));
}

void PlusControlView::setEdge(EdgeSide edge)
{
    if (edge != m_edge) {
        m_edge = edge;
        update();
    }
}

void PlusControlView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    m_press->apply(painter, bounds);

    const QPainterPath shape = DeckShapes::edgeAttached(bounds, cornerRadius, m_edge);
    DeckShapes::fillTranslucent(painter, shape, 0.55);
    DeckShapes::strokeInnerBorder(painter, shape, QColor::fromRgbF(1, 1, 1, 0.12f));
    Icons::paint(painter, bounds, QStringLiteral("plus"), symbolSize, Qt::white);
}

} // namespace pindory
