/*
 * Sizes and paints one face tile from its face alone: the preview line uses the face's preview
 * font, and the caption uses a small demibold system font in capitals. The card is inset 2 points
 * from the widget so the glow of a selected tile and the focus ring fit around it. The check state
 * only changes how the border and glow are drawn.
 */
#include "SettingsFontTile.h"

#include "FocusRing.h"
#include "SettingsStyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace pindory {

namespace {

constexpr double cornerRadius = 8;
constexpr int horizontalPadding = 12;
constexpr int verticalPadding = 10;
constexpr int lineSpacing = 6;

} // namespace

SettingsFontTile::SettingsFontTile(SettingsFontFace face, QWidget* parent)
    : QAbstractButton(parent)
    , m_face(face)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(SettingsFontFaces::title(face));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QFont SettingsFontTile::captionFont() const
{
    QFont font = SettingsStyle::systemFont(10, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    return font;
}

QSize SettingsFontTile::sizeHint() const
{
    const QFontMetricsF preview(SettingsFontFaces::previewFont(m_face));
    const QFontMetricsF caption(captionFont());
    // Padding, the preview line, a 6-point gap, the caption line and padding, rounded up to whole
    // pixels.
    const double height = verticalPadding + preview.height() + lineSpacing + caption.height() + verticalPadding;
    // Wide enough for the whole preview sentence plus 12 points on each side.
    const double width = horizontalPadding + preview.horizontalAdvance(previewText()) + horizontalPadding;
    return { int(std::ceil(width)), int(std::ceil(height)) };
}

QSize SettingsFontTile::minimumSizeHint() const
{
    // Only 10 wide, so grid columns can narrow the tile; the preview text is then elided while
    // painting.
    return { 10, sizeHint().height() };
}

void SettingsFontTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool selected = isChecked();
    const double lineWidth = selected ? 2 : 0.5;
    // Room for the glow around the selected tile.
    const QRectF card = QRectF(rect()).adjusted(2, 2, -2, -2);

    if (selected) {
        QColor glow = SettingsStyle::accent();
        // Three strokes of 6, 4 and 2 points, each at 6% accent, overlap on the card edge so the
        // glow is strongest close to it. The white fill drawn next covers their inner halves.
        for (int ring = 3; ring >= 1; --ring) {
            glow.setAlphaF(float(0.18 / 3));
            painter.setPen(QPen(glow, 2.0 * ring));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(card, cornerRadius, cornerRadius);
        }
    }
    QPainterPath shape;
    shape.addRoundedRect(card, cornerRadius, cornerRadius);
    painter.fillPath(shape, Qt::white);
    const QRectF strokeRect = card.adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
    painter.setPen(QPen(selected ? SettingsStyle::accent() : SettingsStyle::primary(0.12), lineWidth));
    painter.setBrush(Qt::NoBrush);
    // The corner radius is reduced by the same half pen so the stroke follows the corners of the
    // fill.
    painter.drawRoundedRect(strokeRect, cornerRadius - lineWidth / 2, cornerRadius - lineWidth / 2);

    const QRectF content = card.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    const QFont preview = SettingsFontFaces::previewFont(m_face);
    const QFontMetricsF previewMetrics(preview);
    painter.setFont(preview);
    painter.setPen(SettingsStyle::primaryLabel());
    const QRectF previewLine(content.left(), content.top(), content.width(), previewMetrics.height());
    painter.drawText(previewLine, Qt::AlignLeft | Qt::AlignVCenter,
        previewMetrics.elidedText(previewText(), Qt::ElideRight, content.width()));

    const QFont caption = captionFont();
    painter.setFont(caption);
    painter.setPen(SettingsStyle::secondaryLabel());
    const QRectF captionLine(
        content.left(), previewLine.bottom() + lineSpacing, content.width(), QFontMetricsF(caption).height());
    painter.drawText(captionLine, Qt::AlignLeft | Qt::AlignVCenter, SettingsFontFaces::title(m_face).toUpper());
    if (hasFocus()) {
        // In the room kept around the tile for its glow.
        FocusRing::paintInside(painter, QRectF(rect()), cornerRadius + 2, SettingsStyle::accent());
    }
}

} // namespace pindory
