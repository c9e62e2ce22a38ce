/*
 * Builds pixel-sized system fonts, scales a colour's alpha and upper-cases a string's first letter
 * for the library views.
 */
#include "LibraryStyle.h"

#include <cmath>

namespace pindory {

QFont LibraryStyle::font(double points, QFont::Weight weight)
{
    QFont result;
    // 12.5 points rounds to 13 pixels.
    result.setPixelSize(static_cast<int>(std::lround(points)));
    result.setWeight(weight);
    return result;
}

QColor LibraryStyle::withOpacity(QColor color, double opacity)
{
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

QString LibraryStyle::capitalized(const QString& text)
{
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

} // namespace pindory
