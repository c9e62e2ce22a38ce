/*
 * Draws a text button as a rounded, tinted rectangle whose colours, font, padding and corner
 * radius all come from one Look value. setLook swaps the whole Look, then asks the layout for a
 * new size and repaints. sizeHint measures the label with the Look's font, and paintEvent draws
 * the fill, the centred label and, while focused, the focus ring.
 */
#include "LibraryGhostButton.h"

#include "FocusRing.h"
#include "LibraryChrome.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace pindory {

LibraryGhostButton::LibraryGhostButton(const QString& text, const Look& look, QWidget* parent)
    : QAbstractButton(parent)
    , m_look(look)
{
    setText(text);
    setAccessibleName(text);
    setFont(look.font);
    // Neither clicks nor Tab give it focus unless its owner changes this policy; paintEvent draws
    // the ring only while it holds focus.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void LibraryGhostButton::setLook(const Look& look)
{
    m_look = look;
    setFont(look.font);
    updateGeometry();
    update();
}

QSize LibraryGhostButton::sizeHint() const
{
    const QFontMetricsF metrics(m_look.font);
    // For example, a label 40.3 wide and 15.2 high with the default padding of 10 and 6 gives
    // ceil(60.3) by ceil(27.2), that is 61 by 28.
    return QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(text()) + 2 * m_look.horizontalPadding)),
        static_cast<int>(std::ceil(metrics.height() + 2 * m_look.verticalPadding)));
}

void LibraryGhostButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown()) {
        // The reduced opacity dims both the fill and the label while the button is held down.
        painter.setOpacity(0.7);
    }
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_look.cornerRadius, m_look.cornerRadius);
    painter.fillPath(shape, m_look.background);
    painter.setFont(m_look.font);
    painter.setPen(m_look.text);
    painter.drawText(rect(), Qt::AlignCenter, text());
    if (hasFocus()) {
        // Back to full opacity, so the ring is not dimmed while the button is also pressed.
        painter.setOpacity(1);
        const QColor ring = m_look.focusRing.isValid() ? m_look.focusRing : LibraryChrome::ink();
        FocusRing::paintInside(painter, QRectF(rect()), m_look.cornerRadius, ring);
    }
}

} // namespace pindory
