#pragma once

#include "SettingsPane.h"

#include <QAbstractButton>

namespace pindory {

// One row of the settings sidebar: the pane's icon on a tinted rounded tile
// and its title; the whole row takes clicks. Checked means the pane is shown
// (a faint grey rounded highlight). A click does not change the check state
// itself; the sidebar shows the selection. The row takes no focus of its own:
// the sidebar holds it and has the row ring itself (setFocusShown).
class SettingsSidebarRow : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int rowHeight = 28;

    explicit SettingsSidebarRow(SettingsPane pane, QWidget* parent = nullptr);

    SettingsPane pane() const { return m_pane; }
    // Draws the focus ring inside the row.
    void setFocusShown(bool shown);
    bool isFocusShown() const { return m_focusShown; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override { }

private:
    SettingsPane m_pane;
    bool m_focusShown = false;
};

} // namespace pindory
