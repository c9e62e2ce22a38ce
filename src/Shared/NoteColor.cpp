/*
 * Maps each paper colour to its stored name and its fill and ink colours through one table.
 * Lookups by colour index the table with the enum's value, and parsing scans it for an exact name
 * match.
 */
#include "NoteColor.h"

namespace pindory::NoteColors {

namespace {

struct ColorRow {
    NoteColor color;
    const char* text;
    QRgb fill;
    QRgb ink;
};

// Rows must stay in the enum's declaration order, because row() uses the enum value as the array
// position.
constexpr ColorRow rows[] = {
    { NoteColor::yellow, "yellow", 0xF6E59B, 0x3D3420 },
    { NoteColor::green, "green", 0xC8E3B0, 0x1F3D24 },
    { NoteColor::blue, "blue", 0xB7D4F2, 0x1C2F4A },
    { NoteColor::purple, "purple", 0xD7C6F0, 0x322448 },
    { NoteColor::pink, "pink", 0xF4C4D4, 0x4A2434 },
    { NoteColor::orange, "orange", 0xF5C49A, 0x4A2C18 },
    { NoteColor::grey, "grey", 0xD9D6CF, 0x2C2C2A },
};

const ColorRow& row(NoteColor color)
{
    return rows[static_cast<int>(color)];
}

} // namespace

std::optional<NoteColor> fromRawValue(const QString& text)
{
    for (const ColorRow& r : rows) {
        if (text == QLatin1String(r.text)) {
            return r.color;
        }
    }
    // An unknown or differently cased name such as "Yellow" yields no value.
    return std::nullopt;
}

QString rawValue(NoteColor color)
{
    return QLatin1String(row(color).text);
}

QColor fill(NoteColor color)
{
    return QColor::fromRgb(row(color).fill);
}

QColor ink(NoteColor color)
{
    return QColor::fromRgb(row(color).ink);
}

int index(NoteColor color)
{
    return static_cast<int>(color);
}

} // namespace pindory::NoteColors
