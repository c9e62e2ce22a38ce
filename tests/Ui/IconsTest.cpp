/*
 * Checks the icon lookup against the bundled icon font and the pixmaps it draws. Every listed
 * symbol must map to a codepoint that the font, loaded at size 24, can render, and an unknown name
 * must map to nothing. Drawn forms are judged by counting near-opaque pixels and requiring each to
 * carry the ink colour, then comparing those counts across the filled, outlined and slashed
 * variants.
 */
#include "Icons.h"

#include <QImage>
#include <QRawFont>

#include <gtest/gtest.h>

using namespace pindory;

TEST(IconsTest, EverySymbolHasAGlyphInTheIconFont)
{
    ASSERT_TRUE(Icons::fontAvailable());
    const QRawFont raw = QRawFont::fromFont(Icons::font(24));
    ASSERT_TRUE(raw.isValid());
    ASSERT_FALSE(Icons::symbols().isEmpty());
    for (const QString& symbol : Icons::symbols()) {
        const auto glyph = Icons::glyph(symbol);
        ASSERT_TRUE(glyph.has_value()) << symbol.toStdString();
        // supportsCharacter takes a uint, so the glyph's codepoint is cast before the lookup.
        EXPECT_TRUE(raw.supportsCharacter(static_cast<uint>(glyph->codepoint))) << symbol.toStdString();
    }
    EXPECT_FALSE(Icons::glyph(QStringLiteral("no.such.symbol")).has_value());
}

TEST(IconsTest, DrawsFilledOutlinedAndSlashedFormsInTheGivenColour)
{
    const QColor ink(40, 80, 120);
    auto inked = [&](const QString& symbol) {
        const QImage image = Icons::pixmap(symbol, 11, ink, 2).toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Only pixels above 200 alpha are counted and compared, so antialiased rims, whose
                // colour is blended with transparency, neither fail the colour check nor inflate
                // the count.
                if (pixel.alpha() > 200) {
                    // Premultiplied storage may round each channel by a step or two.
                    EXPECT_NEAR(pixel.red(), ink.red(), 2);
                    EXPECT_NEAR(pixel.green(), ink.green(), 2);
                    EXPECT_NEAR(pixel.blue(), ink.blue(), 2);
                    ++count;
                }
            }
        }
        return count;
    };
    const int filled = inked(QStringLiteral("pin.fill"));
    const int outlined = inked(QStringLiteral("pin"));
    const int slashed = inked(QStringLiteral("pin.slash"));
    EXPECT_GT(filled, 0);
    EXPECT_GT(outlined, 0);
    EXPECT_LT(outlined, filled); // hollow
    EXPECT_GT(slashed, 0);
    // An unknown symbol yields a null pixmap rather than an empty transparent one.
    EXPECT_TRUE(Icons::pixmap(QStringLiteral("unknown"), 11, ink, 1).isNull());
    EXPECT_EQ(Icons::pixmap(QStringLiteral("trash"), 10, ink, 2).size(), QSize(26, 26));
}
