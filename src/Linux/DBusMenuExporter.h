#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QVariantMap>

class QAction;
class QMenu;

namespace pindory {

// Puts a menu on the bus as com.canonical.dbusmenu, the form in which panels
// that host StatusNotifierItems read and show an item's menu: the root (id 0)
// with one child per row, each with its label, icon, shortcut and state. A
// "clicked" event triggers the row's action on the next turn of the event
// loop. Changes of the menu are announced: rows added or removed with
// LayoutUpdated, a changed row with ItemsPropertiesUpdated. Main thread only.
class DBusMenuExporter : public QDBusVirtualObject {
    Q_OBJECT
public:
    static const QString interfaceName;

    // Answers at `path` on `bus` while it lives.
    DBusMenuExporter(QDBusConnection bus, const QString& path, QObject* parent = nullptr);
    ~DBusMenuExporter() override;

    // Whether the path was free and is served.
    bool isRegistered() const { return m_registered; }
    QString path() const { return m_path; }
    // The menu shown; the caller keeps it alive (a deleted menu is an empty one).
    void setMenu(QMenu* menu);
    QMenu* menu() const;
    // Grows by one with each change of the rows.
    uint revision() const { return m_revision; }

    // The id of a row of the menu (its place, counted from 1, when it was first asked for).
    int idOf(QAction* action);
    QAction* actionOf(int id) const;
    // The dbusmenu properties of a row.
    static QVariantMap properties(const QAction* action);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void announceLayout();
    void announceProperties(QAction* action);

    QDBusConnection m_bus;
    QString m_path;
    bool m_registered = false;
    QPointer<QMenu> m_menu;
    // The watched menu as a plain object: its events arrive also while it is
    // being destroyed, when it is no longer a QMenu and must not be cast to one.
    QPointer<QObject> m_watchedMenu;
    QHash<QAction*, int> m_ids;
    int m_nextId = 1;
    uint m_revision = 1;
};

} // namespace pindory
