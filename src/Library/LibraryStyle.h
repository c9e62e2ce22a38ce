#pragma once

#include <QColor>
#include <QFont>
#include <QString>

namespace pindory {

// Small helpers the library's views share for their fonts and colours.
class LibraryStyle {
public:
    LibraryStyle() = delete;

    // The system font at a size in points (one point is one pixel), rounded
    // to whole pixels.
    static QFont font(double points, QFont::Weight weight);
    // The colour with its alpha multiplied by `opacity`.
    static QColor withOpacity(QColor color, double opacity);
    // The text with its first letter in upper case ("yellow" -> "Yellow").
    static QString capitalized(const QString& text);
};

} // namespace pindory
