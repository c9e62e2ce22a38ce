/*
 * Paints a fixed decorative mark of three rounded note papers. Each paper gets a shadow and then
 * its fill. They are drawn back to front, so later papers cover earlier ones. The widget is fixed
 * at markSize square, takes no focus and has an empty accessible name.
 */
#include "AboutPaperMark.h"

#include <QPainter>
#include <QPainterPath>

namespace pindory {

namespace {

// One paper's fill colour, its turn in degrees and its shift from the widget's top-left corner.
struct Paper {
    QColor fill;
    double degrees;
    QPointF offset;
};

constexpr double paperWidth = 28;
constexpr double paperHeight = 34;
constexpr double paperRadius = 5;

} // namespace

AboutPaperMark::AboutPaperMark(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(markSize, markSize);
    setAccessibleName(QString());
    setFocusPolicy(Qt::NoFocus);
}

void AboutPaperMark::paintEvent(QPaintEvent*)
{
    // The list order is the painting order: the first entry ends up at the back.
    const Paper papers[] = {
        { QColor(183, 212, 242), -8, QPointF(0, 8) },
        { QColor(200, 227, 176), 4, QPointF(10, 4) },
        { QColor(246, 229, 155), 10, QPointF(18, 0) },
    };
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF paperRect(0, 0, paperWidth, paperHeight);
    QPainterPath shape;
    shape.addRoundedRect(paperRect, paperRadius, paperRadius);
    for (const Paper& paper : papers) {
        // save and restore keep each paper's translation and rotation from carrying over to the
        // next paper.
        painter.save();
        // Moved by the offset, then turned about the paper's own centre.
        painter.translate(paper.offset + paperRect.center());
        painter.rotate(paper.degrees);
        painter.translate(-paperRect.center());
        // A soft shadow one point down: a few widening translucent outlines.
        painter.setBrush(Qt::NoBrush);
        // Pens 6, 4 and then 2 wide stroke the same outline. The translucent black stacks up close
        // to the edge and fades outward.
        for (int spread = 3; spread >= 1; --spread) {
            painter.setPen(QPen(QColor(0, 0, 0, 10), 2.0 * spread));
            painter.drawPath(shape.translated(0, 1));
        }
        painter.setPen(Qt::NoPen);
        // The shadow fill goes first, so the paper fill covers all of it except the one-point
        // strip showing below.
        painter.fillPath(shape.translated(0, 1), QColor(0, 0, 0, 24));
        painter.fillPath(shape, paper.fill);
        painter.restore();
    }
}

} // namespace pindory
