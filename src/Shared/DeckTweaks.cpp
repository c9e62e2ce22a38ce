/*
 * Sizes the overflow chip from its "+count" text, measured in the chip font.
 */
#include "DeckTweaks.h"

#include <QFontDatabase>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace pindory {

QString DeckTweaks::overflowChipText(int count)
{
    return QStringLiteral("+") + QString::number(count);
}

QFont DeckTweaks::overflowChipFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    return font;
}

double DeckTweaks::overflowChipWidth(int count)
{
    const double text = QFontMetricsF(overflowChipFont()).horizontalAdvance(overflowChipText(count));
    // A text 12 wide gives 51, raised to 52; a text 17.5 wide gives ceil(56.5) = 57.
    return std::max(
        minimumOverflowChipWidth, std::ceil(text + overflowChipPadding + overflowChipSpacing + overflowChipChevron));
}

} // namespace pindory
