#pragma once

#include <QDBusConnection>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>

#include <memory>

namespace pindory {

// A StatusNotifierWatcher, as a panel that hosts StatusNotifierItems runs it:
// on its own connection to the session bus under a bus name of its own (so
// that tests running at the same time never meet), answering on a thread of
// its own. It records the items that register and says that a host is there.
class FakeStatusNotifierWatcher {
public:
    // The bus name is one of its own unless `service` names one.
    explicit FakeStatusNotifierWatcher(const QString& service = QString());
    ~FakeStatusNotifierWatcher();

    FakeStatusNotifierWatcher(const FakeStatusNotifierWatcher&) = delete;
    FakeStatusNotifierWatcher& operator=(const FakeStatusNotifierWatcher&) = delete;

    QString service() const { return m_service; }
    bool ownsService() const { return m_ownsService; }
    // The service names given to RegisterStatusNotifierItem, in order.
    QStringList registrations() const;

private:
    class Object;
    friend class Object;

    QString m_service;
    QString m_connectionName;
    bool m_ownsService = false;
    QDBusConnection m_bus;
    QThread m_thread;
    std::unique_ptr<Object> m_object;

    mutable QMutex m_mutex;
    QStringList m_registrations;
};

} // namespace pindory
