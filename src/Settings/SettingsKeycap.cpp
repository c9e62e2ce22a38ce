/*
 * Draws a key combination in a light-grey rounded cap sized from its monospaced text, with a faint
 * shadow of the same shape one point lower. sizeHint includes that drop so the shadow is not
 * clipped.
 */
#include "SettingsKeycap.h"

#include "RoundedBox.h"
#include "SettingsStyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace pindory {

namespace {

constexpr double minimumTextWidth = 64;
constexpr double minimumCapHeight = 26;
constexpr double sidePadding = 8;
constexpr double cornerRadius = 6;
constexpr double shadowDrop = 1;

} // namespace

SettingsKeycap::SettingsKeycap(const QString& keys, QWidget* parent)
    : QWidget(parent)
    , m_keys(keys)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(keys);
}

QFont SettingsKeycap::keyFont() const
{
    QFont font = SettingsStyle::monospacedFont(12.5, QFont::Medium);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
    return font;
}

QRectF SettingsKeycap::capRect() const
{
    const QFontMetricsF metrics(keyFont());
    // At least 64 points of text width plus 8 on each side, so a short combination still gets an
    // 80-point cap.
    const double width = std::max(minimumTextWidth, metrics.horizontalAdvance(m_keys)) + 2 * sidePadding;
    const double height = std::max(minimumCapHeight, metrics.height());
    return QRectF(0, 0, width, height);
}

QSize SettingsKeycap::sizeHint() const
{
    const QRectF cap = capRect();
    return { int(std::ceil(cap.width())), int(std::ceil(cap.height() + shadowDrop)) };
}

void SettingsKeycap::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF cap = capRect();
    QPainterPath shape;
    shape.addRoundedRect(cap, cornerRadius, cornerRadius);
    // Painted before the cap, so only the one-point sliver below the cap's bottom edge stays
    // visible.
    painter.fillPath(shape.translated(0, shadowDrop), QColor(0, 0, 0, 15));
    RoundedBox::paint(
        painter, cap, cornerRadius, QColor::fromRgbF(0.957f, 0.957f, 0.957f), SettingsStyle::primary(0.14), 0.5);

    painter.setFont(keyFont());
    painter.setPen(SettingsStyle::primaryLabel());
    // Centred within the cap less its side padding.
    painter.drawText(cap.adjusted(sidePadding, 0, -sidePadding, 0), Qt::AlignCenter, m_keys);
}

} // namespace pindory
