/*
 * Marshals PortalShortcutEntry to and from the D-Bus structure (sa{sv}), and registers it and its
 * list type so that QDBusArgument can carry a(sa{sv}) lists both ways. registerDBusTypes() must
 * run before such a list is sent or read.
 */
#include "PortalShortcutEntry.h"

#include <QDBusArgument>
#include <QDBusMetaType>

namespace pindory {

void PortalShortcutEntry::registerDBusTypes()
{
    qDBusRegisterMetaType<PortalShortcutEntry>();
    qDBusRegisterMetaType<QList<PortalShortcutEntry>>();
}

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcutEntry& entry)
{
    argument.beginStructure();
    argument << entry.id << entry.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcutEntry& entry)
{
    argument.beginStructure();
    argument >> entry.id >> entry.properties;
    argument.endStructure();
    return argument;
}

} // namespace pindory
