#include "ShortcutsSettingsPane.h"

#include "SettingsFormSection.h"
#include "SettingsKeycap.h"
#include "SettingsPaneChrome.h"
#include "SettingsStyle.h"

#include <QVBoxLayout>

namespace pindory {

QList<ShortcutsSettingsPane::Shortcut> ShortcutsSettingsPane::shortcuts()
{
    return {
        {QStringLiteral("New Note"),
         QStringLiteral("Creates a note on the docked edge, next colour in the cycle (or your default colour)."),
         QStringLiteral("Ctrl+Alt+N")},
        {QStringLiteral("All Notes"), QStringLiteral("Opens the two-pane library. Search titles, bodies, and tags."),
         QStringLiteral("Ctrl+Alt+A")},
        {QStringLiteral("Archive"), QStringLiteral("Opens All Notes already filtered to Archived."),
         QStringLiteral("Ctrl+Alt+L")},
    };
}

ShortcutsSettingsPane::ShortcutsSettingsPane(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_chrome = new SettingsPaneChrome(QStringLiteral("Shortcuts"), this);
    layout->addWidget(m_chrome);
    SettingsFormSection* section = m_chrome->addSection(
        QStringLiteral("Global hotkeys"),
        QStringLiteral("These match Pindory’s fixed Carbon hotkeys. They work while another app is focused — no "
                       "Accessibility prompt."));
    for (const Shortcut& shortcut : shortcuts()) {
        QWidget* row = shortcutRow(shortcut);
        section->addRow(row);
        m_rows.append(row);
    }
}

QWidget* ShortcutsSettingsPane::shortcutRow(const Shortcut& shortcut)
{
    QWidget* row = SettingsStyle::trailingControlRow(shortcut.title, shortcut.hint, new SettingsKeycap(shortcut.keys),
                                                     nullptr);
    row->setAccessibleName(shortcut.title + QStringLiteral(", ") + shortcut.keys);
    return row;
}

} // namespace pindory
