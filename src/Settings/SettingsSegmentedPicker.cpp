/*
 * Draws a row of equal segments across the widget's width and maps clicks and the Left and Right
 * keys to a segment index. m_current is the only shown state: setCurrentIndex changes it silently,
 * while choose, used by the mouse and the keys, sets it and then emits activated. segmentRect is
 * the geometry shared by painting and hit testing, and sizeHint gives every segment the width of
 * the widest label plus padding.
 */
#include "SettingsSegmentedPicker.h"

#include "FocusRing.h"
#include "RoundedBox.h"
#include "SettingsStyle.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace pindory {

namespace {

constexpr double trackRadius = 6;
constexpr double faceInset = 2;
constexpr int segmentPadding = 12;

} // namespace

SettingsSegmentedPicker::SettingsSegmentedPicker(const QString& label, const QStringList& segments, QWidget* parent)
    : QWidget(parent)
    , m_segments(segments)
{
    setAccessibleName(label);
    setFont(SettingsStyle::bodyFont());
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void SettingsSegmentedPicker::setCurrentIndex(int index)
{
    // Any out-of-range index collapses to -1, so a three-segment picker given 5 shows none; update
    // runs only on a real change.
    const int shown = index >= 0 && index < m_segments.size() ? index : -1;
    if (shown != m_current) {
        m_current = shown;
        update();
    }
}

int SettingsSegmentedPicker::segmentWidth() const
{
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const QString& segment : m_segments) {
        widest = std::max(widest, metrics.horizontalAdvance(segment));
    }
    return widest + 2 * segmentPadding;
}

QSize SettingsSegmentedPicker::sizeHint() const
{
    // An empty list counts as one segment, giving a width of 2 × 12 = 24.
    return { segmentWidth() * int(std::max<qsizetype>(1, m_segments.size())), pickerHeight };
}

QSize SettingsSegmentedPicker::minimumSizeHint() const
{
    return sizeHint();
}

QRect SettingsSegmentedPicker::segmentRect(int index) const
{
    if (index < 0 || index >= m_segments.size()) {
        return {};
    }
    const int count = int(m_segments.size());
    // Each edge is computed from the running product, which spreads the rounding over the
    // segments: a width of 100 over 3 gives edges 0, 33, 66 and 100, so the segments tile the
    // width with no gap.
    const int left = index * width() / count;
    const int right = (index + 1) * width() / count;
    return QRect(left, 0, right - left, height());
}

void SettingsSegmentedPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    RoundedBox::paint(painter, track, trackRadius, SettingsStyle::primary(0.06), SettingsStyle::primary(0.05), 0.5);

    for (int index = 0; index < m_segments.size(); ++index) {
        const QRectF segment = segmentRect(index);
        if (index == m_current) {
            const QRectF face = segment.adjusted(faceInset, faceInset, -faceInset, -faceInset);
            const double radius = trackRadius - 1;
            painter.setPen(Qt::NoPen);
            painter.setBrush(SettingsStyle::primary(0.1));
            painter.drawRoundedRect(face.translated(0, 0.5), radius, radius);
            painter.setBrush(Qt::white);
            painter.drawRoundedRect(face, radius, radius);
        } else if (index > 0 && index - 1 != m_current) {
            // A divider at this segment's left edge, drawn only when neither this segment nor the
            // one before it is chosen, and never before the first.
            painter.setPen(QPen(SettingsStyle::primary(0.12), 1));
            const double x = segment.left();
            painter.drawLine(QPointF(x, segment.center().y() - 6), QPointF(x, segment.center().y() + 6));
        }
        painter.setPen(isEnabled() ? SettingsStyle::primaryLabel() : SettingsStyle::primary(0.3));
        painter.drawText(segment, Qt::AlignCenter, m_segments.at(index));
    }
    if (hasFocus()) {
        FocusRing::paintInside(painter, QRectF(rect()), trackRadius, SettingsStyle::accent());
    }
}

void SettingsSegmentedPicker::choose(int index)
{
    setCurrentIndex(index);
    Q_EMIT activated(index);
}

void SettingsSegmentedPicker::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    for (int index = 0; index < m_segments.size(); ++index) {
        if (segmentRect(index).contains(event->position().toPoint())) {
            choose(index);
            return;
        }
    }
}

void SettingsSegmentedPicker::keyPressEvent(QKeyEvent* event)
{
    const int step = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
    if (step == 0 || m_segments.isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    // With nothing chosen, Right starts just before the first segment and Left just after the
    // last, so the first key press picks 0 or the last index.
    const int from = m_current < 0 ? (step > 0 ? -1 : int(m_segments.size())) : m_current;
    // clamp stops at the ends rather than wrapping, and a press at an end still emits activated
    // for the same index.
    choose(std::clamp(from + step, 0, int(m_segments.size()) - 1));
}

} // namespace pindory
