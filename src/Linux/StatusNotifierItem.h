#pragma once

#include "StatusItem.h"

#include <QDBusConnection>
#include <QPointer>
#include <QVariant>

#include <memory>

namespace pindory {

class DBusMenuExporter;

// The status item as a StatusNotifierItem of our own on the session bus, for
// panels that host such items (a StatusNotifierWatcher keeps their list). It
// answers at /StatusNotifierItem with the icon (as pixmaps, and by name when
// the icon has one), the tooltip, its name as Title, and the title beside the
// icon as the Ayatana label (XAyatanaLabel, XAyatanaLabelGuide, announced with
// XAyatanaNewLabel), which panels that read it draw beside the icon. Its menu
// is exported as com.canonical.dbusmenu at /MenuBar. A call whose arguments
// have another signature than its method's is refused with
// org.freedesktop.DBus.Error.InvalidArgs before it is read. Main thread only.
class StatusNotifierItem : public StatusItem {
    Q_OBJECT
public:
    static const QString itemInterface;
    static const QString itemPath;
    static const QString menuPath;
    static const QString defaultWatcherService;
    static const QString watcherPath;
    static const QString watcherInterface;

    // id: the item's Id, the application's name for the panel; name: its Title.
    // The item registers with the watcher that answers under watcherService.
    StatusNotifierItem(QDBusConnection bus, const QString& id, const QString& name,
        const QString& watcherService = defaultWatcherService, QObject* parent = nullptr);
    ~StatusNotifierItem() override;

    // The bus name under which the item answers.
    QString service() const { return m_service; }
    // Whether the watcher accepted the item's last registration.
    bool isRegistered() const { return m_registered; }
    // The exported menu.
    DBusMenuExporter* menuExporter() const { return m_menuExporter.get(); }

    void setIcon(const QIcon& icon) override;
    QIcon icon() const override { return m_icon; }
    void setToolTip(const QString& text) override;
    QString toolTip() const override { return m_toolTip; }
    void setMenu(QMenu* menu) override;
    QMenu* menu() const override;
    void setTitle(const QString& title) override;
    QString title() const override { return m_title; }
    // Panels that host these items can show the label.
    bool showsTitle() const override { return true; }
    // Whether a watcher is on the bus.
    bool isAvailable() const override;
    // Takes the item's bus name and registers it with the watcher (again).
    void show() override;
    // Gives the bus name up, which takes the item out of the panel.
    void hide() override;

    // The value of a property of the item's interface, as the bus hands it out.
    QVariant itemProperty(const QString& name) const;
    QVariantMap itemProperties() const;

Q_SIGNALS:
    // The watcher answered a registration.
    void registrationFinished(bool accepted);

private:
    class Object;

    void announce(const QString& signalName, const QList<QVariant>& arguments = {});
    void announceChanged(const QStringList& names);

    QDBusConnection m_bus;
    QString m_id;
    QString m_name;
    QString m_watcherService;
    QString m_service;
    std::unique_ptr<Object> m_object;
    std::unique_ptr<DBusMenuExporter> m_menuExporter;
    bool m_objectRegistered = false;
    bool m_shown = false;
    bool m_registered = false;
    QIcon m_icon;
    // The icon's pictures as IconPixmap hands them out, drawn when the icon is set.
    QVariant m_iconPixmaps;
    QString m_toolTip;
    QPointer<QMenu> m_menu;
    QString m_title;
};

} // namespace pindory
