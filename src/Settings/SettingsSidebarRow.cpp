/*
 * Paints a sidebar row as a highlight for the checked state, a tinted icon tile and the pane
 * title, and sizes itself from those same constants and the title font. The sidebar drives both
 * the checked state and the focus ring; the row only stores and paints them.
 */
#include "SettingsSidebarRow.h"

#include "FocusRing.h"
#include "Icons.h"
#include "SettingsStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace pindory {

namespace {

constexpr int horizontalPadding = 8;
constexpr int tileSize = 20;
constexpr double tileRadius = 5;
constexpr double highlightRadius = 6;
constexpr int spacing = 8;
constexpr double glyphSize = 11;

QFont titleFont()
{
    return SettingsStyle::systemFont(13, QFont::Medium);
}

} // namespace

SettingsSidebarRow::SettingsSidebarRow(SettingsPane pane, QWidget* parent)
    : QAbstractButton(parent)
    , m_pane(pane)
{
    setCheckable(true);
    // The sidebar takes the focus for all its rows, as a list does.
    setFocusPolicy(Qt::NoFocus);
    setText(SettingsPanes::title(pane));
    setAccessibleName(SettingsPanes::title(pane));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SettingsSidebarRow::setFocusShown(bool shown)
{
    if (shown != m_focusShown) {
        m_focusShown = shown;
        update();
    }
}

QSize SettingsSidebarRow::sizeHint() const
{
    const int textWidth = QFontMetrics(titleFont()).horizontalAdvance(text());
    // Padding, tile, gap, text and padding: a title 60 wide gives 8 + 20 + 8 + 60 + 8 = 104 by 28.
    return { horizontalPadding + tileSize + spacing + textWidth + horizontalPadding, rowHeight };
}

void SettingsSidebarRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Uses rowHeight rather than height(), so the highlight and the text keep the fixed row height
    // even if the layout gives more.
    const QRectF row(0, 0, width(), rowHeight);
    if (isChecked()) {
        QPainterPath highlight;
        highlight.addRoundedRect(row, highlightRadius, highlightRadius);
        painter.fillPath(highlight, SettingsStyle::primary(0.09));
    }
    // Centred vertically at (28 − 20) / 2 = 4 from the top.
    const QRectF tile(horizontalPadding, (rowHeight - tileSize) / 2.0, tileSize, tileSize);
    QPainterPath tileShape;
    tileShape.addRoundedRect(tile, tileRadius, tileRadius);
    painter.fillPath(tileShape, SettingsPanes::iconTint(m_pane));
    Icons::paint(painter, tile, SettingsPanes::symbolName(m_pane), glyphSize, Qt::white);

    painter.setFont(titleFont());
    painter.setPen(SettingsStyle::primaryLabel());
    const double textLeft = tile.right() + spacing;
    // The text starts at 36, after the padding, the tile and the gap, and keeps the right padding
    // clear.
    painter.drawText(QRectF(textLeft, 0, width() - textLeft - horizontalPadding, rowHeight),
        Qt::AlignLeft | Qt::AlignVCenter, text());
    if (m_focusShown) {
        FocusRing::paintInside(painter, row, highlightRadius, SettingsStyle::accent());
    }
}

} // namespace pindory
