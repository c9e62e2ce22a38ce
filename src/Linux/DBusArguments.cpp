#include "DBusArguments.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMessage>
#include <QVariant>

namespace pindory {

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
    if (list.currentType() != QDBusArgument::ArrayType || list.currentSignature() != QLatin1String("ai")) {
        return std::nullopt;
    }
    QList<int> values;
    list.beginArray();
    while (!list.atEnd()) {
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
