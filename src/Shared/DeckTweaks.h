#pragma once

#include <QFont>
#include <QString>

namespace pindory {

// Sizes of the deck's overflow chip, measured from its text.
// Needs a QGuiApplication (text measuring).
class DeckTweaks {
public:
    DeckTweaks() = delete;

    static constexpr double minimumOverflowChipWidth = 52;
    // Horizontal padding, the gap between text and chevron, and the chevron.
    static constexpr double overflowChipPadding = 12;
    static constexpr double overflowChipSpacing = 5;
    static constexpr double overflowChipChevron = 22;

    // max(52, ceil(width of "+<count>" + 12 + 5 + 22)).
    static double overflowChipWidth(int count);

    // "+" followed by the count in decimal digits.
    static QString overflowChipText(int count);
    // The chip's text font: the system font of 12 points, semibold.
    static QFont overflowChipFont();
};

} // namespace pindory
