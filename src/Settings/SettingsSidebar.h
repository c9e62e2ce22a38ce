#pragma once

#include "SettingsPane.h"

#include <QWidget>

#include <map>

namespace pindory {

class SettingsSidebarRow;

// The sidebar of the settings window: one row per pane, in pane order, the
// shown pane's row highlighted. It is one focus stop that works as a list:
// Up and Down (Home and End) choose the pane before or after the shown one,
// and a click on a row chooses that row's pane. With the focus it rings the
// shown pane's row. Assistive technology reads it as a list "Settings
// sections" whose items are the pane names, the shown one selected.
class SettingsSidebar : public QWidget {
    Q_OBJECT
public:
    explicit SettingsSidebar(QWidget* parent = nullptr);

    SettingsSidebarRow* row(SettingsPane pane) const { return m_rows.at(pane); }
    SettingsPane current() const { return m_current; }
    // Shows the pane's row as the chosen one, without paneChosen().
    void setCurrent(SettingsPane pane);

Q_SIGNALS:
    // The user chose this pane (keys or a click), also the one already shown.
    void paneChosen(pindory::SettingsPane pane);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showFocus();

    std::map<SettingsPane, SettingsSidebarRow*> m_rows;
    SettingsPane m_current = SettingsPane::general;
};

} // namespace pindory
