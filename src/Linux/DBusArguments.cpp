/*
 * Helpers for exported D-Bus objects. A handler looks up a call with methodOf, compares the call's
 * signature with the method's, and builds either its answer or an InvalidArgs refusal. It then
 * hands the optional answer to send. intList reads an int array only up to a cap.
 */
#include "DBusArguments.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QVariant>

namespace pindory {

const QString DBusArguments::propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

const DBusArguments::Method* DBusArguments::methodOf(
    const QDBusMessage& call, const QString& interface, std::span<const Method> methods)
{
    // These three are matched for every call on the Properties interface, whatever the object.
    static constexpr Method propertiesMethods[] = {
        { QLatin1String("Get"), QLatin1String("ss") },
        { QLatin1String("GetAll"), QLatin1String("s") },
        { QLatin1String("Set"), QLatin1String("ssv") },
    };
    if (call.interface() == propertiesInterface) {
        methods = propertiesMethods;
    } else if (!call.interface().isEmpty() && call.interface() != interface) {
        return nullptr;
    }
    for (const Method& method : methods) {
        if (call.member() == method.name) {
            return &method;
        }
    }
    return nullptr;
}

bool DBusArguments::send(
    const QDBusConnection& connection, const QDBusMessage& call, const std::optional<QDBusMessage>& answer)
{
    if (!answer) {
        return false;
    }
    // A call flagged no-reply still counts as handled.
    if (call.isReplyRequired()) {
        connection.send(*answer);
    }
    return true;
}

QDBusMessage DBusArguments::wrongSignature(const QDBusMessage& call, QLatin1String expected)
{
    return call.createErrorReply(QDBusError::InvalidArgs,
        QStringLiteral("%1 takes arguments of signature \"%2\", not \"%3\"")
            .arg(call.member(), expected, call.signature()));
}

QDBusMessage DBusArguments::invalid(const QDBusMessage& call, const QString& why)
{
    return call.createErrorReply(QDBusError::InvalidArgs, why);
}

std::optional<QList<int>> DBusArguments::intList(const QVariant& argument, qsizetype limit)
{
    if (argument.metaType() != QMetaType::fromType<QDBusArgument>()) {
        return std::nullopt;
    }
    const QDBusArgument list = argument.value<QDBusArgument>();
    // Both the type and the exact signature must match, so arrays of other elements are refused.
    if (list.currentType() != QDBusArgument::ArrayType || list.currentSignature() != QLatin1String("ai")) {
        return std::nullopt;
    }
    QList<int> values;
    list.beginArray();
    while (!list.atEnd()) {
        // The count is checked before each read: with limit 3, a fourth element refuses the whole
        // list without reading it.
        if (values.size() >= limit) {
            return std::nullopt;
        }
        int value = 0;
        list >> value;
        values.append(value);
    }
    list.endArray();
    return values;
}

} // namespace pindory
