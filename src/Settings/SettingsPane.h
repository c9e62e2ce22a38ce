#pragma once

#include <QColor>
#include <QString>

#include <array>
#include <optional>

namespace pindory {

// The panes of the settings window, in sidebar order.
enum class SettingsPane { general, deck, shortcuts, data, about };

namespace SettingsPanes {

inline constexpr std::array<SettingsPane, 5> allCases
    = { SettingsPane::general, SettingsPane::deck, SettingsPane::shortcuts, SettingsPane::data, SettingsPane::about };

// "general", "deck", "shortcuts", "data", "about".
QString rawValue(SettingsPane pane);
// Exact match against the five raw values.
std::optional<SettingsPane> fromRawValue(const QString& text);
// "General", "Deck", "Shortcuts", "Data", "About".
QString title(SettingsPane pane);
// The symbol of the pane's sidebar icon (a name of the Icons table).
QString symbolName(SettingsPane pane);
// The opaque colour of the pane's sidebar icon tile.
QColor iconTint(SettingsPane pane);

} // namespace SettingsPanes

} // namespace pindory
