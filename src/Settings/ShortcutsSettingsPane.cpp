/*
 * Builds the read-only Shortcuts pane. shortcuts() gives a fixed title, hint and key text for each
 * global hotkey. The constructor adds one section holding one row per entry, in the same order.
 * shortcutRow wraps the title, hint and keycap in a group that a screen reader reads as a single
 * static text.
 */
#include "ShortcutsSettingsPane.h"

#include "AccessibleGroup.h"
#include "SettingsFormSection.h"
#include "SettingsKeycap.h"
#include "SettingsStyle.h"

#include <QVBoxLayout>

namespace pindory {

QList<ShortcutsSettingsPane::Shortcut> ShortcutsSettingsPane::shortcuts()
{
    return {
        { QStringLiteral("New Note"),
            QStringLiteral("Creates a note on the docked edge, next colour in the cycle (or your default colour)."),
            QStringLiteral("Ctrl+Alt+N") },
        { QStringLiteral("All Notes"), QStringLiteral("Opens the two-pane library. Search titles, bodies, and tags."),
            QStringLiteral("Ctrl+Alt+A") },
        { QStringLiteral("Archive"), QStringLiteral("Opens All Notes already filtered to Archived."),
            QStringLiteral("Ctrl+Alt+L") },
    };
}

ShortcutsSettingsPane::ShortcutsSettingsPane(QWidget* parent)
    : SettingsPaneChrome(QStringLiteral("Shortcuts"), parent)
{
    SettingsFormSection* section = addSection(QStringLiteral("Global hotkeys"),
        QStringLiteral("These are Pindory’s fixed global hotkeys. They work while another app is focused — no "
                       "extra permission needed."));
    for (const Shortcut& shortcut : shortcuts()) {
        QWidget* row = shortcutRow(shortcut);
        section->addRow(row);
        // m_rows follows the section's order, so rows()[i] belongs to shortcuts()[i].
        m_rows.append(row);
    }
}

QWidget* ShortcutsSettingsPane::shortcutRow(const Shortcut& shortcut)
{
    // A screen reader reads the row once, as "title, keys", not its three parts.
    auto* row = new AccessibleGroup;
    row->setReadAsOne(QAccessible::StaticText);
    row->setAccessibleName(shortcut.title + QStringLiteral(", ") + shortcut.keys);
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // trailingControlRow takes ownership of the new keycap, and the returned row is parented to
    // the group, so the group owns the whole row.
    layout->addWidget(
        SettingsStyle::trailingControlRow(shortcut.title, shortcut.hint, new SettingsKeycap(shortcut.keys), row));
    return row;
}

} // namespace pindory
