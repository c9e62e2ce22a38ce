#pragma once

#include "Workspace.h"

#include <QObject>

#include <memory>

class QEvent;
class QWidget;

namespace pindory {

class AppSettings;
class SettingsRootView;
class StatusItem;

// Builds and owns the settings window: a titled, closable, resizable window
// "Pindory Settings" at level 27, drawn light, 720 x 560 (at least 640 x 480),
// whose content is the settings root view. Closing only hides it; it is made
// once per run and kept.
//
// Keys of the whole window, ahead of its controls: Escape and Ctrl+W close
// it, Ctrl+Page Down and Ctrl+Page Up show the next and the previous pane,
// and Return (or Enter) presses the focused button as Space does.
class SettingsWindowController : public QObject {
    Q_OBJECT
public:
    static constexpr int contentWidth = 720;
    static constexpr int contentHeight = 560;
    static constexpr int minimumWidth = 640;
    static constexpr int minimumHeight = 480;

    // statusItem: the panel's item, which tells whether the panel shows the
    // product name (none: as if it did).
    explicit SettingsWindowController(std::shared_ptr<AppSettings> settings, Workspace& workspace,
        StatusItem* statusItem = nullptr, QObject* parent = nullptr);
    ~SettingsWindowController() override;

    QWidget* window() const { return m_window.get(); }
    SettingsRootView* rootView() const { return m_rootView; }

    // Puts the window in the middle of its screen's usable area.
    void center();
    // Centres the window, shows it above the other windows of its level and activates it.
    void present();

private:
    bool routeEvent(QObject* watched, QEvent* event);

    std::unique_ptr<QWidget> m_window;
    SettingsRootView* m_rootView = nullptr;
};

} // namespace pindory
