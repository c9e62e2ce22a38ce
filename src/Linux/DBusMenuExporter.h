#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <optional>

class QAction;
class QMenu;

namespace pindory {

// Puts a menu on the bus as com.canonical.dbusmenu, the form in which panels
// that host StatusNotifierItems read and show an item's menu: the root (id 0)
// with one child per row, each with its label, icon, shortcut and state. A
// "clicked" event triggers the row's action on the next turn of the event
// loop. Changes of the menu are announced: rows added or removed with
// LayoutUpdated, a changed row with ItemsPropertiesUpdated (with the names of
// the properties it no longer has).
//
// Any program of the session may call the menu. A call is read only when its
// arguments have the signature of its method, else it is refused with
// org.freedesktop.DBus.Error.InvalidArgs; an id that names no row is an error,
// never an action; a list of more ids than the menu has items is refused
// after reading one id more than that, so a long list costs no more than a
// short one. Main thread only.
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
    // The dbusmenu properties of a row, as they are now.
    static QVariantMap properties(const QAction* action);
    // The properties the menu hands out for the row with this id (empty for
    // an id that names no row): those of properties(), kept from the last
    // change of the row, with its icon drawn once per icon.
    QVariantMap itemProperties(int id);

    // The answer to a call of the menu's interface or of its properties: a
    // reply, or an error; nullopt for a method it does not have.
    std::optional<QDBusMessage> answer(const QDBusMessage& call);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void announceLayout();
    void announceProperties(QAction* action);
    // The row's properties, from the cache or made and kept there.
    QVariantMap rowProperties(QAction* action);
    // The row's properties made afresh, its icon drawn once per icon.
    QVariantMap makeProperties(const QAction* action);
    // How many ids a list may hold: one per row and the root.
    qsizetype idLimit() const;
    QDBusMessage answerProperties(const QDBusMessage& call, const QList<QVariant>& arguments);
    QDBusMessage answerLayout(const QDBusMessage& call, const QList<QVariant>& arguments);
    QDBusMessage answerGroupProperties(const QDBusMessage& call, const QList<QVariant>& arguments);
    QDBusMessage answerEventGroup(const QDBusMessage& call, const QList<QVariant>& arguments);
    // Runs a "clicked" row's action once the call is answered; false for an
    // id that names no row.
    bool runEvent(int id, const QString& eventId);

    QDBusConnection m_bus;
    QString m_path;
    bool m_registered = false;
    QPointer<QMenu> m_menu;
    // The watched menu as a plain object: its events arrive also while it is
    // being destroyed, when it is no longer a QMenu and must not be cast to one.
    QPointer<QObject> m_watchedMenu;
    QHash<QAction*, int> m_ids;
    // The properties last handed out or announced for each row.
    QHash<QAction*, QVariantMap> m_rowProperties;
    // The PNG of each icon drawn, by the icon's cache key.
    QHash<qint64, QByteArray> m_iconData;
    int m_nextId = 1;
    uint m_revision = 1;
};

} // namespace pindory
