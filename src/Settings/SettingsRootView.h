#pragma once

#include "SettingsPane.h"
#include "StatusItem.h"
#include "Workspace.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace pindory {

class AppSettings;
class SettingsSidebar;
class SettingsSidebarRow;

// The settings window's content: a fixed sidebar of the five panes on the
// left, a divider, and the selected pane filling the rest. It starts on
// General. A pane is built afresh each time it is selected, so its own view
// state lasts only while it is shown.
class SettingsRootView : public QWidget {
    Q_OBJECT
public:
    static constexpr int sidebarWidth = 176;

    explicit SettingsRootView(std::shared_ptr<AppSettings> settings, Workspace& workspace,
        StatusItem* statusItem = nullptr, QWidget* parent = nullptr);

    SettingsPane pane() const { return m_pane; }
    // Shows the pane (nothing happens when it is already shown).
    void setPane(SettingsPane pane);
    // Shows the pane after (step 1) or before (step -1) the shown one; past
    // the last comes the first, before the first the last.
    void stepPane(int step);
    // The view of the selected pane.
    QWidget* paneView() const { return m_paneView; }
    SettingsSidebar* sidebar() const { return m_sidebar; }
    SettingsSidebarRow* sidebarRow(SettingsPane pane) const;

    // A new view of the pane over these preferences.
    static QWidget* makePane(SettingsPane pane, const std::shared_ptr<AppSettings>& settings, Workspace& workspace,
        StatusItem* statusItem = nullptr);

private:
    void showPane();

    std::shared_ptr<AppSettings> m_settings;
    Workspace& m_workspace;
    QPointer<StatusItem> m_statusItem;
    SettingsPane m_pane = SettingsPane::general;
    SettingsSidebar* m_sidebar = nullptr;
    QWidget* m_detail = nullptr;
    QPointer<QWidget> m_paneView;
};

} // namespace pindory
