#include "SettingsSwitch.h"

#include "RoundedBox.h"
#include "SettingsStyle.h"

#include <QPainter>

namespace pindory {

SettingsSwitch::SettingsSwitch(QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SettingsSwitch::sizeHint() const
{
    return {switchWidth, switchHeight};
}

bool SettingsSwitch::hitButton(const QPoint& position) const
{
    return rect().contains(position);
}

void SettingsSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(0, 0, switchWidth, switchHeight)
                             .translated((width() - switchWidth) / 2.0, (height() - switchHeight) / 2.0);
    const double radius = track.height() / 2;
    QColor fill = isChecked() ? SettingsStyle::accent() : SettingsStyle::primary(0.09);
    if (!isEnabled()) {
        fill.setAlphaF(fill.alphaF() * 0.5f);
    }
    RoundedBox::paint(painter, track, radius, fill, isChecked() ? QColor() : SettingsStyle::primary(0.08), 0.5);

    const double knobDiameter = track.height() - 2;
    const double knobX = isChecked() ? track.right() - 1 - knobDiameter : track.left() + 1;
    const QRectF knob(knobX, track.top() + 1, knobDiameter, knobDiameter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(SettingsStyle::primary(0.12));
    painter.drawEllipse(knob.translated(0, 0.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knob);
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        QColor ring = SettingsStyle::accent();
        ring.setAlphaF(0.5f);
        painter.setPen(QPen(ring, 2));
        painter.drawRoundedRect(track.adjusted(-1, -1, 1, 1), radius + 1, radius + 1);
    }
}

} // namespace pindory
