#pragma once

#include <QMetaType>
#include <QString>
#include <QVariantMap>

class QDBusArgument;

namespace pindory {

// One entry of the desktop portal's a(sa{sv}) shortcut lists: the shortcut id
// and its properties (description, preferred_trigger, trigger_description).
struct PortalShortcutEntry {
    QString id;
    QVariantMap properties;

    // Registers the entry and its list with the D-Bus type system; idempotent.
    static void registerDBusTypes();
};

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcutEntry& entry);
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcutEntry& entry);

} // namespace pindory

Q_DECLARE_METATYPE(pindory::PortalShortcutEntry)
