#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <optional>

class QPainter;
class QRectF;

namespace pindory {

// The one table of symbol images. Views name a symbol ("pin", "trash",
// "gearshape", ...) and this table draws the matching glyph of the Material
// Icons font; no view uses a codepoint directly.
//
// Sizes are given as the symbol's point size in the layout (the size of the
// text it stands beside); the glyph is drawn a little larger, because an icon
// font's glyphs leave a margin inside their em square.
class Icons {
public:
    // How the glyph is drawn: as the font has it, as its outline only (the
    // hollow form of a filled glyph), or with a slash across it.
    enum class Style { filled, outlined, slashed };

    struct Glyph {
        char32_t codepoint = 0;
        Style style = Style::filled;
    };

    // The glyph of a symbol name, or none for a name that is not in the table.
    static std::optional<Glyph> glyph(const QString& symbol);
    // Every symbol name of the table.
    static QStringList symbols();

    // The icon font at a pixel size; loads it from the font package on first
    // use when the system does not know the family.
    static QFont font(double pixelSize);
    static bool fontAvailable();
    // Pixel size of the glyph drawn for a symbol of the given point size.
    static double glyphPixelSize(double pointSize);

    // The symbol drawn in colour, on a transparent square of glyphPixelSize(pointSize)
    // (empty for an unknown symbol or without the font).
    static QPixmap pixmap(const QString& symbol, double pointSize, const QColor& color, double devicePixelRatio);
    // Draws the symbol centred in rect.
    static void paint(
        QPainter& painter, const QRectF& rect, const QString& symbol, double pointSize, const QColor& color);
    // A menu or button icon of the symbol.
    static QIcon icon(const QString& symbol, double pointSize, const QColor& color);
};

} // namespace pindory
