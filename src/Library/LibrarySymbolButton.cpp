#include "LibrarySymbolButton.h"

#include "Icons.h"

#include <QPainter>
#include <QPainterPath>

namespace pindory {

LibrarySymbolButton::LibrarySymbolButton(const QSize& frame, double pointSize, QWidget* parent)
    : QAbstractButton(parent), m_pointSize(pointSize)
{
    setFixedSize(frame);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void LibrarySymbolButton::setSymbol(const QString& symbol, const QColor& color)
{
    if (symbol != m_symbol || color != m_color) {
        m_symbol = symbol;
        m_color = color;
        update();
    }
}

void LibrarySymbolButton::setBackground(const QColor& fill, const QColor& border, double cornerRadius)
{
    m_fill = fill;
    m_border = border;
    m_cornerRadius = cornerRadius;
    update();
}

void LibrarySymbolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown()) {
        painter.setOpacity(0.7);
    }
    const QRectF frame(rect());
    if (m_fill.isValid()) {
        QPainterPath shape;
        shape.addRoundedRect(frame, m_cornerRadius, m_cornerRadius);
        painter.fillPath(shape, m_fill);
    }
    if (m_border.isValid()) {
        QPainterPath edge;
        edge.addRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), m_cornerRadius - 0.5, m_cornerRadius - 0.5);
        painter.strokePath(edge, QPen(m_border, 1));
    }
    Icons::paint(painter, frame, m_symbol, m_pointSize, m_color);
}

} // namespace pindory
