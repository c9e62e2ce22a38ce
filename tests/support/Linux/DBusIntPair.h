#pragma once

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QList>
#include <QMetaType>

namespace pindory {

// A structure of two ints, (ii), that tests send where a method or a signal
// takes something else.
struct DBusIntPair {
    int first = 0;
    int second = 0;

    // Registers the pair and its list, a(ii), with the D-Bus type system.
    static void registerDBusTypes();
};

inline QDBusArgument& operator<<(QDBusArgument& argument, const DBusIntPair& pair)
{
    argument.beginStructure();
    argument << pair.first << pair.second;
    argument.endStructure();
    return argument;
}

inline const QDBusArgument& operator>>(const QDBusArgument& argument, DBusIntPair& pair)
{
    argument.beginStructure();
    argument >> pair.first >> pair.second;
    argument.endStructure();
    return argument;
}

} // namespace pindory

Q_DECLARE_METATYPE(pindory::DBusIntPair)

inline void pindory::DBusIntPair::registerDBusTypes()
{
    qDBusRegisterMetaType<DBusIntPair>();
    qDBusRegisterMetaType<QList<DBusIntPair>>();
}
