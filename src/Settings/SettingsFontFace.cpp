/*
 * Maps each of the four faces to its stored preference name, its display title and a 16-point
 * preview font. fromRawValue inverts rawValue by trying each face in allCases order.
 */
#include "SettingsFontFace.h"

#include "NoteBodyFont.h"

namespace pindory::SettingsFontFaces {

namespace {

constexpr double previewSize = 16;

} // namespace

QString rawValue(SettingsFontFace face)
{
    switch (face) {
    case SettingsFontFace::rounded:
        return QStringLiteral("system-rounded");
    case SettingsFontFace::system:
        return QStringLiteral("system");
    case SettingsFontFace::serif:
        return QStringLiteral("system-serif");
    case SettingsFontFace::monospaced:
        return QStringLiteral("system-monospaced");
    }
    // Reached only for a value outside the four enumerators, and gives an empty name.
    return {};
}

std::optional<SettingsFontFace> fromRawValue(const QString& text)
{
    for (const SettingsFontFace face : allCases) {
        if (text == rawValue(face)) {
            return face;
        }
    }
    // Any text that rawValue never produces gives no face; selectedFace, for one, then falls back
    // to Rounded.
    return std::nullopt;
}

QString title(SettingsFontFace face)
{
    switch (face) {
    case SettingsFontFace::rounded:
        return QStringLiteral("Rounded");
    case SettingsFontFace::system:
        return QStringLiteral("System");
    case SettingsFontFace::serif:
        return QStringLiteral("Serif");
    case SettingsFontFace::monospaced:
        return QStringLiteral("Monospaced");
    }
    return {};
}

QFont previewFont(SettingsFontFace face)
{
    // The stored names are the note fonts' own design names.
    return NoteBodyFont::make(rawValue(face), previewSize);
}

} // namespace pindory::SettingsFontFaces
