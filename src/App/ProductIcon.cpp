/*
 * Draws the product icon with vector paths scaled to a given side; pixmap renders one transparent
 * square and icon gathers six such pixmaps into one QIcon. Every length is a fraction of the side,
 * so all sizes share one drawing.
 */
#include "ProductIcon.h"

#include "NoteColor.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace pindory {

void ProductIcon::paint(QPainter& painter, double side)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = side;
    // At side 32 the inset is 3.2 and the fold 8.96, so the paper spans 3.2 to 28.8.
    const double inset = s * 0.1;
    const double fold = s * 0.28;
    const QRectF paper(inset, inset, s - 2 * inset, s - 2 * inset);

    // The paper with its bottom-right corner folded up.
    QPainterPath outline;
    outline.moveTo(paper.topLeft());
    outline.lineTo(paper.topRight());
    outline.lineTo(paper.right(), paper.bottom() - fold);
    outline.lineTo(paper.right() - fold, paper.bottom());
    outline.lineTo(paper.bottomLeft());
    outline.closeSubpath();
    const QColor ink = NoteColors::ink(NoteColor::yellow);
    // The pen width grows with the side but never falls below one pixel, so it is 1 at side 16.
    painter.setPen(QPen(ink, std::max(1.0, s / 32)));
    painter.setBrush(NoteColors::fill(NoteColor::yellow));
    painter.drawPath(outline);

    QPainterPath flap;
    flap.moveTo(paper.right(), paper.bottom() - fold);
    flap.lineTo(paper.right() - fold, paper.bottom() - fold);
    flap.lineTo(paper.right() - fold, paper.bottom());
    flap.closeSubpath();
    // The flap keeps the outline's pen and is filled a darker yellow.
    painter.setBrush(NoteColors::fill(NoteColor::yellow).darker(120));
    painter.drawPath(flap);

    // Three lines of writing.
    painter.setPen(QPen(ink, std::max(1.0, s / 16), Qt::SolidLine, Qt::RoundCap));
    const double left = paper.left() + s * 0.14;
    for (int line = 0; line < 3; ++line) {
        const double y = paper.top() + s * (0.2 + 0.16 * line);
        // The last line stops short of the fold so that it does not cross the flap.
        const double right = line == 2 ? paper.right() - fold - s * 0.06 : paper.right() - s * 0.14;
        painter.drawLine(QPointF(left, y), QPointF(right, y));
    }
    painter.restore();
}

QPixmap ProductIcon::pixmap(int side)
{
    QPixmap image(side, side);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter, side);
    return image;
}

QIcon ProductIcon::icon()
{
    QIcon icon;
    for (const int side : { 16, 22, 24, 32, 48, 64 }) {
        icon.addPixmap(pixmap(side));
    }
    return icon;
}

} // namespace pindory
