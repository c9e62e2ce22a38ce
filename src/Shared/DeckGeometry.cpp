/*
 * Sizes fan cards from the titles they show, measured in the card title font.
 */
#include "DeckGeometry.h"

#include <QFontDatabase>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace pindory {

QFont DeckGeometry::cardTitleFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(14);
    font.setWeight(QFont::Medium);
    return font;
}

double DeckGeometry::fanCardWidth(const QStringList& titles, double maximum)
{
    const QFontMetricsF metrics(cardTitleFont());
    double largest = 0;
    for (const QString& title : titles) {
        largest = std::max(largest, metrics.horizontalAdvance(title));
    }
    // With the default maximum, a widest title of 83.2 gives ceil(113.2) = 114, a title of 50
    // gives 100, and one of 190 gives 200.
    return std::min(maximum, std::max(minimumCardWidth, std::ceil(largest + titleAllowance)));
}

} // namespace pindory
