/*
 * Sizes and paints one default-colour button. The cycle value gets a white capsule with three
 * paper dots and its label; every other value gets a circle filled with its paper colour. sizeHint
 * and swatchRect use the same width rule, so the shape sits centred in a widget that leaves
 * ringRoom plus focusRoom on every side for the selection and focus rings. Painting depends only
 * on the value, the check state and focus.
 */
#include "SettingsColorSwatch.h"

#include "FocusRing.h"
#include "NoteColor.h"
#include "SettingsStyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace pindory {

namespace {

// Room around the circle for the outer selection ring, and beyond it for the
// focus ring.
constexpr double ringRoom = 3;
constexpr double focusRoom = 0.5 + FocusRing::width;
constexpr double capsulePadding = 8;
// Cycle capsule content, in points: three 7-point dots 2 apart, then 5 before the label.
constexpr double cycleDot = 7;
constexpr double cycleDotGap = 2;
constexpr double cycleContentGap = 5;

QFont cycleFont()
{
    return SettingsStyle::systemFont(11, QFont::DemiBold);
}

double cycleContentWidth()
{
    // Three dots and two gaps give 25 points, plus 5 before the label, so the content is 30 points
    // plus the label's advance.
    return 3 * cycleDot + 2 * cycleDotGap + cycleContentGap
        + QFontMetricsF(cycleFont()).horizontalAdvance(SettingsColorSwatch::label(DefaultNoteColor::cycle));
}

} // namespace

SettingsColorSwatch::SettingsColorSwatch(DefaultNoteColor value, QWidget* parent)
    : QAbstractButton(parent)
    , m_value(value)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setToolTip(label(value));
    setAccessibleName(label(value));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString SettingsColorSwatch::label(DefaultNoteColor value)
{
    const QString name = DefaultNoteColors::rawValue(value);
    // Capitalises only the first letter of the stored name, so "grey" becomes "Grey"; the rest is
    // kept as stored.
    return name.left(1).toUpper() + name.mid(1);
}

QSize SettingsColorSwatch::sizeHint() const
{
    // The 22-point swatch plus ringRoom and focusRoom on both sides; the cycle's width is rounded
    // up to whole pixels.
    const double side = swatchHeight + 2 * (ringRoom + focusRoom);
    if (m_value == DefaultNoteColor::cycle) {
        return { int(std::ceil(cycleContentWidth() + 2 * capsulePadding + 2 * (ringRoom + focusRoom))), int(side) };
    }
    return { int(side), int(side) };
}

QRectF SettingsColorSwatch::swatchRect() const
{
    // Centred both ways. The capsule is its content plus 8 points of padding on each side, and the
    // circle is a 22-point square.
    const double width = m_value == DefaultNoteColor::cycle ? cycleContentWidth() + 2 * capsulePadding : swatchHeight;
    return QRectF((this->width() - width) / 2, (height() - swatchHeight) / 2, width, swatchHeight);
}

void SettingsColorSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_value == DefaultNoteColor::cycle) {
        paintCycle(painter);
    } else {
        paintPaper(painter);
    }
    if (hasFocus()) {
        // Clear of the selection ring, which reaches ringRoom beyond the swatch.
        const QRectF swatch = swatchRect();
        const double out = ringRoom + 0.5 - FocusRing::gap;
        const QRectF around = swatch.adjusted(-out, -out, out, out);
        // A radius of half the height keeps the ring a circle around paper and a pill around the
        // capsule.
        FocusRing::paintAround(painter, around, around.height() / 2, SettingsStyle::accent());
    }
}

void SettingsColorSwatch::paintCycle(QPainter& painter) const
{
    const QRectF capsule = swatchRect();
    const double radius = capsule.height() / 2;
    QPainterPath shape;
    shape.addRoundedRect(capsule, radius, radius);
    painter.fillPath(shape, Qt::white);

    double x = capsule.left() + capsulePadding;
    painter.setPen(Qt::NoPen);
    for (const NoteColor color : { NoteColor::yellow, NoteColor::green, NoteColor::blue }) {
        painter.setBrush(NoteColors::fill(color));
        painter.drawEllipse(QRectF(x, capsule.center().y() - cycleDot / 2, cycleDot, cycleDot));
        x += cycleDot + cycleDotGap;
    }
    // Removes the last dot gap and adds the content gap. With the capsule's left edge at 0, the
    // dots sit at 8, 17 and 26, x ends at 35 and the label starts at 38, five points after the
    // last dot.
    x += cycleContentGap - cycleDotGap;
    painter.setFont(cycleFont());
    painter.setPen(SettingsStyle::primaryLabel());
    painter.drawText(QRectF(x, capsule.top(), capsule.right() - x, capsule.height()), Qt::AlignLeft | Qt::AlignVCenter,
        label(DefaultNoteColor::cycle));

    const double lineWidth = isChecked() ? 2 : 0.5;
    // Inset by half the pen width, so the 2-point selected border or the 0.5-point hairline stays
    // inside the capsule.
    const QRectF border = capsule.adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
    painter.setPen(QPen(isChecked() ? SettingsStyle::accent() : SettingsStyle::primary(0.18), lineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(border, border.height() / 2, border.height() / 2);
}

void SettingsColorSwatch::paintPaper(QPainter& painter) const
{
    const QRectF circle = swatchRect();
    painter.setPen(Qt::NoPen);
    // Reached only for non-cycle values, which must map to a paper colour for this dereference.
    painter.setBrush(NoteColors::fill(*DefaultNoteColors::noteColor(m_value)));
    painter.drawEllipse(circle);
    painter.setBrush(Qt::NoBrush);
    // A hairline at 18% black (alpha 46), inset by half its width to stay within the filled
    // circle.
    painter.setPen(QPen(QColor(0, 0, 0, int(std::lround(255 * 0.18))), 0.5));
    painter.drawEllipse(circle.adjusted(0.25, 0.25, -0.25, -0.25));
    if (isChecked()) {
        // Each ring is a 2-point stroke inside a circle larger than the swatch
        // (1 and 3 points on every side), so its centre line runs 1 point in.
        painter.setPen(QPen(Qt::white, 2));
        painter.drawEllipse(circle);
        painter.setPen(QPen(SettingsStyle::accent(), 2));
        painter.drawEllipse(circle.adjusted(-2, -2, 2, 2));
    }
}

} // namespace pindory
