/*
 * Maps each SettingsPane to its stored raw value, its display title, its icon symbol name and its
 * tile colour, each through a switch over the five enumerators. fromRawValue inverts rawValue by
 * walking allCases, so a new pane needs a case in every switch and an entry in allCases to
 * round-trip.
 */
#include "SettingsPane.h"

namespace pindory::SettingsPanes {

QString rawValue(SettingsPane pane)
{
    switch (pane) {
    case SettingsPane::general:
        return QStringLiteral("general");
    case SettingsPane::deck:
        return QStringLiteral("deck");
    case SettingsPane::shortcuts:
        return QStringLiteral("shortcuts");
    case SettingsPane::data:
        return QStringLiteral("data");
    case SettingsPane::about:
        return QStringLiteral("about");
    }
    // Reached only by a value outside the five enumerators.
    return {};
}

std::optional<SettingsPane> fromRawValue(const QString& text)
{
    // Linear search in allCases order with a case-sensitive comparison, so "General" (a title)
    // gives nullopt while "general" gives SettingsPane::general.
    for (const SettingsPane pane : allCases) {
        if (text == rawValue(pane)) {
            return pane;
        }
    }
    return std::nullopt;
}

QString title(SettingsPane pane)
{
    switch (pane) {
    case SettingsPane::general:
        return QStringLiteral("General");
    case SettingsPane::deck:
        return QStringLiteral("Deck");
    case SettingsPane::shortcuts:
        return QStringLiteral("Shortcuts");
    case SettingsPane::data:
        return QStringLiteral("Data");
    case SettingsPane::about:
        return QStringLiteral("About");
    }
    return {};
}

QString symbolName(SettingsPane pane)
{
    switch (pane) {
    case SettingsPane::general:
        return QStringLiteral("gear");
    case SettingsPane::deck:
        return QStringLiteral("rectangle.stack");
    case SettingsPane::shortcuts:
        return QStringLiteral("keyboard");
    case SettingsPane::data:
        return QStringLiteral("cylinder.split.1x2");
    case SettingsPane::about:
        return QStringLiteral("info.circle");
    }
    return {};
}

// fromRgbF takes each component from 0 to 1 and leaves alpha at 1, so every tile colour is opaque.
QColor iconTint(SettingsPane pane)
{
    switch (pane) {
    case SettingsPane::general:
        return QColor::fromRgbF(0.557f, 0.557f, 0.576f);
    case SettingsPane::deck:
        return QColor::fromRgbF(0.204f, 0.78f, 0.349f);
    case SettingsPane::shortcuts:
        return QColor::fromRgbF(0.0f, 0.478f, 1.0f);
    case SettingsPane::data:
        return QColor::fromRgbF(0.686f, 0.322f, 0.871f);
    case SettingsPane::about:
        return QColor::fromRgbF(1.0f, 0.624f, 0.039f);
    }
    return {};
}

} // namespace pindory::SettingsPanes
