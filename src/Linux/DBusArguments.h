#pragma once

#include <QLatin1String>
#include <QList>

#include <optional>
#include <span>

class QDBusConnection;
class QDBusMessage;
class QVariant;

namespace pindory {

// Reading what arrives from the session bus, where any program of the user's
// session may call us: a call is read only once its signature is the one its
// method takes, and a list only up to a bound, so that a message of the wrong
// shape is refused before it is read and a long one costs no more than a short.
class DBusArguments {
public:
    // A method an exported object answers and the signature of its arguments.
    struct Method {
        QLatin1String name;
        QLatin1String signature;
    };
    static const QString propertiesInterface;

    // The method a call names: one of org.freedesktop.DBus.Properties (Get,
    // GetAll, Set) for a call of that interface, else one of the object's
    // `methods` for a call of its `interface` or of none; nullptr otherwise.
    static const Method* methodOf(const QDBusMessage& call, const QString& interface, std::span<const Method> methods);
    // Sends the answer to the call when there is one and the caller waits for
    // it; whether there is one (else the call was not ours to answer).
    static bool send(
        const QDBusConnection& connection, const QDBusMessage& call, const std::optional<QDBusMessage>& answer);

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
