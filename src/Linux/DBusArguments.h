#pragma once

#include <QLatin1String>
#include <QList>

#include <optional>

class QDBusMessage;
class QVariant;

namespace pindory {

// Reading what arrives from the session bus, where any program of the user's
// session may call us: a call is read only once its signature is the one its
// method takes, and a list only up to a bound, so that a message of the wrong
// shape is refused before it is read and a long one costs no more than a short.
class DBusArguments {
public:
    // The standard refusal (org.freedesktop.DBus.Error.InvalidArgs) of a call
    // whose arguments are not of the `expected` signature.
    static QDBusMessage wrongSignature(const QDBusMessage& call, QLatin1String expected);
    // The refusal of a call whose arguments are well typed but unusable.
    static QDBusMessage invalid(const QDBusMessage& call, const QString& why);

    // The elements of an "ai" argument of a received message, at most `limit`
    // of them: nullopt when the list holds more (the rest is not read) or the
    // argument is no such list.
    static std::optional<QList<int>> intList(const QVariant& argument, qsizetype limit);
};

} // namespace pindory
