/*
 * Draws the checkable on/off switch. The constructor makes it a fixed-size, tab-focusable
 * checkable button. sizeHint pads the 32 x 18 track on every side by the focus ring's reach.
 * paintEvent centres the track in whatever size the widget gets, fills it, places the knob by the
 * checked state and adds the ring while focused.
 */
#include "SettingsSwitch.h"

#include "FocusRing.h"
#include "RoundedBox.h"
#include "SettingsStyle.h"

#include <QPainter>

#include <cmath>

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
    // Room around the track for the focus ring.
    const int room = static_cast<int>(std::ceil(FocusRing::reach));
    // ceil makes the padding at least the ring's reach when that reach is fractional.
    return { switchWidth + 2 * room, switchHeight + 2 * room };
}

bool SettingsSwitch::hitButton(const QPoint& position) const
{
    // The whole widget takes clicks, focus-ring padding included, not only the track.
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
        // A disabled switch halves the track fill's opacity, on or off; the knob keeps its
        // colours.
        fill.setAlphaF(fill.alphaF() * 0.5f);
    }
    RoundedBox::paint(painter, track, radius, fill, isChecked() ? QColor() : SettingsStyle::primary(0.08), 0.5);

    const double knobDiameter = track.height() - 2;
    // The knob is inset 1 from the track: 16 across on the 18-high track, with its left edge at
    // track.left() + 1 when off and its right edge at track.right() - 1 when on.
    const double knobX = isChecked() ? track.right() - 1 - knobDiameter : track.left() + 1;
    const QRectF knob(knobX, track.top() + 1, knobDiameter, knobDiameter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(SettingsStyle::primary(0.12));
    // The shadow is the same ellipse half a point lower; the white knob is painted over it.
    painter.drawEllipse(knob.translated(0, 0.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knob);
    if (hasFocus()) {
        FocusRing::paintAround(painter, track, radius, SettingsStyle::accent());
    }
}

} // namespace pindory
