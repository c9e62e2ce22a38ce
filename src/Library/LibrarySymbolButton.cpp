/*
 * Paints a fixed-size button as a rounded box, a centred symbol and, while focused, a ring inside
 * the frame. The setters store the look and schedule a repaint; setSymbol and setFocusRingColor do
 * so only when a value differs, while setBackground repaints every time.
 */
#include "LibrarySymbolButton.h"

#include "FocusRing.h"
#include "Icons.h"
#include "LibraryChrome.h"
#include "RoundedBox.h"

#include <QPainter>

namespace pindory {

LibrarySymbolButton::LibrarySymbolButton(const QSize& frame, double pointSize, QWidget* parent)
    : QAbstractButton(parent)
    , m_pointSize(pointSize)
    , m_focusRing(LibraryChrome::ink())
{
    setFixedSize(frame);
    // Takes no focus unless the owner sets a policy, as the toolbar does for its New Note button.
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

void LibrarySymbolButton::setFocusRingColor(const QColor& color)
{
    if (color != m_focusRing) {
        m_focusRing = color;
        update();
    }
}

void LibrarySymbolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Box and symbol dim to 70% together while the button is held down.
    if (isDown()) {
        painter.setOpacity(0.7);
    }
    const QRectF frame(rect());
    RoundedBox::paint(painter, frame, m_cornerRadius, m_fill, m_border);
    Icons::paint(painter, frame, m_symbol, m_pointSize, m_color);
    if (hasFocus()) {
        // Back to full opacity so the ring stays solid even while the button is pressed.
        painter.setOpacity(1);
        FocusRing::paintInside(painter, frame, m_cornerRadius, m_focusRing);
    }
}

} // namespace pindory
