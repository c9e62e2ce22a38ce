/*
 * Turns a font name and a size into a QFont: one of three "system-" design names, "system", an
 * installed family matched without regard to case, or else the system's general font. Each design
 * falls back to that general font when no installed face provides it. titleFont copies a body font
 * with another pixel size and weight.
 */
#include "NoteBodyFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>

namespace pindory::NoteBodyFont {

namespace {

enum class Design { rounded, serif, monospaced };

void setSize(QFont& font, double size)
{
    // Rounded to whole pixels with a floor of one: 13.5 gives 14, and 0.4 gives 1.
    font.setPixelSize(std::max(1, int(std::lround(size))));
}

QFont baseFont(double size)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    setSize(font, size);
    return font;
}

std::optional<Design> designFor(const QString& name)
{
    if (name == QLatin1String("system-rounded")) {
        return Design::rounded;
    }
    if (name == QLatin1String("system-serif")) {
        return Design::serif;
    }
    if (name == QLatin1String("system-monospaced")) {
        return Design::monospaced;
    }
    return std::nullopt;
}

// The installed family with this name, compared without regard to case.
std::optional<QString> installedFamily(const QString& name)
{
    // The first family in the database's order that matches wins.
    const QStringList families = QFontDatabase::families();
    const auto found = std::find_if(families.begin(), families.end(),
        [&name](const QString& family) { return family.compare(name, Qt::CaseInsensitive) == 0; });
    if (found == families.end()) {
        return std::nullopt;
    }
    return *found;
}

// The system font in a design, when an installed face has it.
std::optional<QFont> designedFont(Design design, const QFont& base, double size)
{
    switch (design) {
    case Design::rounded: {
        // The system fonts of this platform have no rounded design: the
        // rounded face that the build's bootstrap installs, when it is there.
        const std::optional<QString> rounded = installedFamily(QStringLiteral("Quicksand"));
        if (!rounded) {
            return std::nullopt;
        }
        QFont font = base;
        font.setFamily(*rounded);
        return font;
    }
    case Design::serif: {
        QFont font = base;
        const std::optional<QString> preferred = installedFamily(QStringLiteral("Noto Serif"));
        // The preferred family when it is installed, else the generic "serif" with a serif style
        // hint; QFontInfo then gives the family that really resolves.
        font.setFamily(preferred.value_or(QStringLiteral("serif")));
        font.setStyleHint(QFont::Serif);
        const QFontInfo resolved(font);
        // Resolving to the base font's own family means no serif face is there, so the caller
        // keeps the base.
        if (resolved.family().compare(QFontInfo(base).family(), Qt::CaseInsensitive) == 0) {
            return std::nullopt;
        }
        font.setFamily(resolved.family());
        return font;
    }
    case Design::monospaced: {
        // Starts from the system fixed font, not the base, and resets weight, italic and size the
        // same way baseFont does.
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setWeight(QFont::Normal);
        font.setItalic(false);
        setSize(font, size);
        // A fixed font whose matched face is not fixed pitch is rejected, and the base is used.
        if (!QFontInfo(font).fixedPitch()) {
            return std::nullopt;
        }
        return font;
    }
    }
    // Reached only with a value outside the three designs.
    return std::nullopt;
}

} // namespace

QFont make(const QString& name, double size)
{
    const QFont base = baseFont(size);
    if (const std::optional<Design> design = designFor(name)) {
        // A design name never falls through to the family lookup, even when no face has the
        // design.
        return designedFont(*design, base, size).value_or(base);
    }
    if (name == QLatin1String("system")) {
        return base;
    }
    // Any other name is looked up as a family; an unknown one gives the base font.
    if (const std::optional<QString> family = installedFamily(name)) {
        QFont font = base;
        font.setFamily(*family);
        return font;
    }
    return base;
}

QFont titleFont(const QFont& bodyFont, double size, QFont::Weight weight)
{
    QFont font = bodyFont;
    setSize(font, size);
    font.setWeight(weight);
    return font;
}

} // namespace pindory::NoteBodyFont
