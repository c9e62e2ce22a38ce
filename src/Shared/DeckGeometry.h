#pragma once

#include <QFont>
#include <QStringList>

namespace pindory {

// The width of a deck's fan cards, measured from the titles they show.
// Needs a QGuiApplication (text measuring).
class DeckGeometry {
public:
    DeckGeometry() = delete;

    static constexpr double minimumCardWidth = 100;
    // The default upper bound (the fan card width preference's default).
    static constexpr double maximumCardWidth = 200;
    // Room beside the title: the card's tab and padding.
    static constexpr double titleAllowance = 30;

    // The widest title measured on one line in cardTitleFont(), plus the
    // allowance, rounded up, within 100...maximum; 100 for no titles.
    static double fanCardWidth(const QStringList& titles, double maximum = maximumCardWidth);

    // The font of a fan card's title: the system font of 14 points, medium
    // weight (the rounded design is not available here, so the plain face).
    static QFont cardTitleFont();
};

} // namespace pindory
