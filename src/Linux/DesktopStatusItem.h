#pragma once

#include "StatusItem.h"
#include "StatusNotifierItem.h"

#include <QDBusConnection>
#include <QPointer>

#include <memory>

class QDBusServiceWatcher;

namespace pindory {

class SystemTrayStatusItem;

// The status item on this desktop: a StatusNotifierItem of our own while a
// StatusNotifierWatcher is on the session bus (panels that host such items can
// show the title beside the icon), else the icon in the system tray (XEmbed),
// which shows none. It follows the watcher coming and going, carrying the icon,
// tooltip, menu and title over to the item it switches to. Main thread only.
class DesktopStatusItem : public StatusItem {
    Q_OBJECT
public:
    DesktopStatusItem(QDBusConnection bus, const QString& id, const QString& name,
        const QString& watcherService = StatusNotifierItem::defaultWatcherService, QObject* parent = nullptr);
    ~DesktopStatusItem() override;

    // The item in use: the StatusNotifierItem while a watcher is there.
    bool usesNotifierItem() const { return m_usesNotifier; }
    StatusNotifierItem* notifierItem() const { return m_notifier.get(); }
    SystemTrayStatusItem* trayItem() const { return m_tray.get(); }

    void setIcon(const QIcon& icon) override;
    QIcon icon() const override { return m_icon; }
    void setToolTip(const QString& text) override;
    QString toolTip() const override { return m_toolTip; }
    void setMenu(QMenu* menu) override;
    QMenu* menu() const override;
    void setTitle(const QString& title) override;
    QString title() const override { return m_title; }
    bool showsTitle() const override { return m_usesNotifier; }
    bool isAvailable() const override;
    void show() override;
    void hide() override;

private:
    void useNotifier(bool use);
    StatusItem* current() const;
    void carryOver(StatusItem& item);

    QDBusConnection m_bus;
    QString m_id;
    QString m_name;
    QString m_watcherService;
    std::unique_ptr<QDBusServiceWatcher> m_watcher;
    // Each made when first needed: the tray icon chooses its kind when it is made.
    std::unique_ptr<StatusNotifierItem> m_notifier;
    std::unique_ptr<SystemTrayStatusItem> m_tray;
    bool m_usesNotifier = false;
    bool m_shown = false;
    QIcon m_icon;
    QString m_toolTip;
    QPointer<QMenu> m_menu;
    QString m_title;
};

} // namespace pindory
