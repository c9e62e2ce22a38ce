/*
 * Paints the overflow chip: a capsule with the shared translucent layers and a faint white border,
 * then the count text and a chevron centred together as one row. A FanPressStyle child shrinks the
 * whole chip while it is held.
 */
#include "OverflowCardView.h"

#include "DeckShapes.h"
#include "DeckTweaks.h"
#include "FanPressStyle.h"
#include "Icons.h"

#include <QFontMetricsF>
#include <QPainter>

namespace pindory {

OverflowCardView::OverflowCardView(int count, QWidget* parent)
    : QAbstractButton(parent)
    , m_count(-1)
{
    setFocusPolicy(Qt::NoFocus);
    m_press = new FanPressStyle(this);
    setCount(count);
}

void OverflowCardView::setCount(int count)
{
    if (count == m_count) {
        return;
    }
    m_count = count;
    setAccessibleName(QString::number(count) + QStringLiteral(" more notes"));
    update();
}

QString OverflowCardView::label() const
{
    return DeckTweaks::overflowChipText(m_count);
}

QFont OverflowCardView::labelFont()
{
    return DeckTweaks::overflowChipFont();
}

void OverflowCardView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF bounds = QRectF(rect());
    m_press->apply(painter, bounds);

    const QPainterPath shape = DeckShapes::capsule(bounds);
    DeckShapes::fillTranslucent(painter, shape, 0.55);
    DeckShapes::strokeInnerBorder(painter, shape, QColor::fromRgbF(1, 1, 1, 0.12f));

    const QFont font = labelFont();
    const QString text = label();
    const double textWidth = QFontMetricsF(font).horizontalAdvance(text);
    // The text, a 5 pt gap and a 12 pt chevron box are centred as one row. A 20 pt label gives 37
    // pt, starting 18.5 pt left of the centre.
    const double rowWidth = textWidth + spacing + chevronWidth;
    const double left = bounds.center().x() - rowWidth / 2;
    painter.setFont(font);
    painter.setPen(QColor::fromRgbF(1, 1, 1, 0.92f));
    painter.drawText(QRectF(left, bounds.top(), textWidth, bounds.height()),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    Icons::paint(painter, QRectF(left + textWidth + spacing, bounds.top(), chevronWidth, bounds.height()),
        QStringLiteral("chevron.down"), chevronSize, QColor::fromRgbF(1, 1, 1, 0.7f));
}

} // namespace pindory
