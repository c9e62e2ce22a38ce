/*
 * Paints the library backdrop, a solid matrix colour with a regular grid of small translucent
 * white dots. The static paint() does all the drawing, so other widgets can reuse it with their
 * own painter, and the widget's paintEvent only clips to the dirty region and delegates to it.
 */
#include "LibraryMatrixBackground.h"

#include "LibraryChrome.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace pindory {

LibraryMatrixBackground::LibraryMatrixBackground(QWidget* parent)
    : QWidget(parent)
{
    // fillRect covers every pixel, so Qt need not clear first; mouse events go through to what
    // lies beneath.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

int LibraryMatrixBackground::columnCount(double width)
{
    // Written as a negation so that zero, negative and NaN widths all give no dots.
    if (!(width > 0)) {
        return 0;
    }
    // For example, a width of 100 gives ceil(4.55) = 5 dots at 0 to 88; a width of 88 gives
    // exactly 4, since 88 itself is not less than 88.
    return static_cast<int>(std::ceil(width / spacing));
}

int LibraryMatrixBackground::rowCount(double height)
{
    // Rows use the same spacing, so the grid is square.
    return columnCount(height);
}

void LibraryMatrixBackground::paint(QPainter& painter, const QSizeF& size)
{
    // Saving and restoring leaves the caller's pen, brush and hints as they were.
    painter.save();
    painter.fillRect(QRectF(QPointF(0, 0), size), LibraryChrome::matrix());
    const int columns = columnCount(size.width());
    const int rows = rowCount(size.height());
    if (columns > 0 && rows > 0) {
        QColor dot(Qt::white);
        dot.setAlphaF(static_cast<float>(dotOpacity));
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(dot);
        for (int column = 0; column < columns; ++column) {
            for (int row = 0; row < rows; ++row) {
                painter.drawEllipse(QRectF(column * spacing, row * spacing, dotSize, dotSize));
            }
        }
    }
    painter.restore();
}

void LibraryMatrixBackground::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setClipRegion(event->region());
    paint(painter, size());
}

} // namespace pindory
