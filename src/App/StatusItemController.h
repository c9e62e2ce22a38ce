#pragma once

#include "Clock.h"
#include "StatusItem.h"

#include <QIcon>
#include <QObject>
#include <QString>

#include <memory>

class QMenu;

namespace pindory {

class AppSettings;

// The application's one permanent presence on the desktop: an item in the
// panel with the product icon and the status menu (New Note, All Notes,
// Settings…, Quit Pindory). Its rows only emit the signals the shell listens to.
// The product name beside the icon follows the showMenuBarTitle preference;
// panels that host StatusNotifierItems show it, the XEmbed tray keeps it
// unshown (the item tells which, StatusItem::showsTitle). The tooltip always
// names the product.
//
// When no panel is running at start (the item's isAvailable()), the item is
// shown again once one appears, checked a few times at retryInterval. Main
// thread only.
class StatusItemController : public QObject {
    Q_OBJECT
public:
    static constexpr int trayRetries = 5;
    static constexpr double retryInterval = 2.0;

    // item: the panel's item (the desktop's own, a StatusNotifierItem or the
    // tray icon, when none is given); it also tells whether a panel is running.
    StatusItemController(std::shared_ptr<AppSettings> settings, Clock& clock, std::unique_ptr<StatusItem> item = {},
        QObject* parent = nullptr);
    ~StatusItemController() override;

    StatusItem* item() const { return m_item.get(); }
    QMenu* menu() const { return m_menu.get(); }
    // The text shown beside the icon: "Pindory", or empty.
    QString title() const { return m_title; }
    bool showsTitle() const { return !m_title.isEmpty(); }
    // Tray checks still to come.
    int retriesLeft() const { return m_retriesLeft; }

    // The product's tray icon (ProductIcon).
    static QIcon productIcon();

Q_SIGNALS:
    // The menu's rows were chosen.
    void newNoteRequested();
    void allNotesRequested();
    void settingsRequested();
    void quitRequested();

private:
    void applyShowsTitle(bool show);
    std::unique_ptr<QMenu> makeMenu();
    void observeTitleSetting();
    void scheduleTrayRetry();
    void retryTray();

    std::unique_ptr<StatusItem> m_item;
    std::shared_ptr<AppSettings> m_settings;
    std::unique_ptr<QMenu> m_menu;
    Clock& m_clock;
    std::unique_ptr<DelayedTask> m_retryTask;
    int m_retriesLeft = 0;
    QString m_title;
};

} // namespace pindory
