#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace pindory {

// What a panel does with a StatusNotifierItem: reads its properties and its
// com.canonical.dbusmenu menu, sends menu events and listens to the item's
// signals, on a connection of its own. Calls are made without blocking, and
// wait while the event loop runs, so an item served by the same thread answers.
class FakeStatusNotifierHost : public QObject {
    Q_OBJECT
public:
    // One node of a menu's layout.
    struct MenuNode {
        int id = 0;
        QVariantMap properties;
        QList<MenuNode> children;
    };
    // A signal the item sent.
    struct Signal {
        QString name;
        QList<QVariant> arguments;
    };

    FakeStatusNotifierHost();
    ~FakeStatusNotifierHost() override;

    // Starts listening to the item's signals (and its menu's).
    void watch(const QString& service);
    QList<Signal> signalsReceived() const { return m_signals; }
    void clearSignals() { m_signals.clear(); }

    // A property of the item (invalid when it cannot be read); compound values
    // come as QDBusArgument.
    QVariant itemProperty(const QString& service, const QString& name);
    // The largest picture of IconPixmap, empty when there is none.
    QImage iconPixmap(const QString& service);
    // The title of the ToolTip property.
    QString toolTipTitle(const QString& service);
    // The item's menu path and its layout from the root, all levels.
    std::optional<MenuNode> menuLayout(const QString& service, const QString& menuPath);
    // Sends the event ("clicked") to the row; true when the item accepted it.
    bool menuEvent(const QString& service, const QString& menuPath, int id, const QString& eventId);
    // Calls a method of the item's interface.
    bool callItem(const QString& service, const QString& method, const QList<QVariant>& arguments);
    // Sends any call and waits for its answer: a reply or an error (an
    // invalid message when none comes).
    QDBusMessage send(const QDBusMessage& call);

    // Runs the event loop until the condition holds or ten seconds pass.
    static bool eventually(const std::function<bool()>& condition);

private Q_SLOTS:
    void received(const QDBusMessage& message);

private:
    std::optional<QDBusMessage> call(const QDBusMessage& message);

    QString m_connectionName;
    QDBusConnection m_bus;
    QList<Signal> m_signals;
};

} // namespace pindory
