// GLib headers come before Qt's so that their own names stay intact.
#include <libsecret/secret.h>

#include "LibsecretStore.h"

#include <QByteArray>

#include <memory>

namespace pindory {

namespace {

const SecretSchema* itemSchema()
{
    // Items are matched by the two attributes alone, not by a schema name.
    static const SecretSchema schema = {
        "org.freedesktop.Secret.Generic",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {
            { "service", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { "account", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING },
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return &schema;
}

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

struct ValueUnref {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using ValuePtr = std::unique_ptr<SecretValue, ValueUnref>;

int statusOf(GError* error)
{
    return LibsecretStore::statusForError(error->domain, error->code);
}

// Whether an item exists, locked or not, without unlocking anything.
// Returns a status: statusSuccess when it exists, statusItemNotFound when not.
int presence(const QByteArray& service, const QByteArray& account)
{
    GError* rawError = nullptr;
    GList* items = secret_password_search_sync(itemSchema(), SECRET_SEARCH_ALL, nullptr, &rawError, "service",
        service.constData(), "account", account.constData(), nullptr);
    const ErrorPtr error(rawError);
    const bool found = items != nullptr;
    g_list_free_full(items, g_object_unref);
    if (error) {
        return statusOf(error.get());
    }
    return found ? SecretStore::statusSuccess : SecretStore::statusItemNotFound;
}

} // namespace

SecretStore::Result LibsecretStore::copyMatching(const QString& service, const QString& account)
{
    const QByteArray serviceUtf8 = service.toUtf8();
    const QByteArray accountUtf8 = account.toUtf8();
    GError* rawError = nullptr;
    const ValuePtr value(secret_password_lookup_binary_sync(itemSchema(), nullptr, &rawError, "service",
        serviceUtf8.constData(), "account", accountUtf8.constData(), nullptr));
    const ErrorPtr error(rawError);
    if (error) {
        return Result { statusOf(error.get()), false, {} };
    }
    if (!value) {
        // The library answers "nothing" as well for an item that stayed locked.
        const int status = presence(serviceUtf8, accountUtf8);
        return Result { status == statusSuccess ? statusLocked : status, false, {} };
    }
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    // The library wipes its own copy when the value is released.
    return Result { statusSuccess, true, QByteArray(bytes, static_cast<qsizetype>(length)) };
}

int LibsecretStore::add(const QString& service, const QString& account, const QByteArray& secret)
{
    const QByteArray serviceUtf8 = service.toUtf8();
    const QByteArray accountUtf8 = account.toUtf8();
    const int existing = presence(serviceUtf8, accountUtf8);
    if (existing == statusSuccess) {
        return statusDuplicateItem;
    }
    if (existing != statusItemNotFound) {
        return existing;
    }
    // The value keeps its own (wiped on release) copy of the bytes.
    const ValuePtr value(secret_value_new(secret.constData(), secret.size(), "application/octet-stream"));
    const QByteArray label = serviceUtf8 + " (" + accountUtf8 + ")";
    GError* rawError = nullptr;
    const gboolean stored
        = secret_password_store_binary_sync(itemSchema(), SECRET_COLLECTION_DEFAULT, label.constData(), value.get(),
            nullptr, &rawError, "service", serviceUtf8.constData(), "account", accountUtf8.constData(), nullptr);
    const ErrorPtr error(rawError);
    if (error) {
        return statusOf(error.get());
    }
    return stored ? statusSuccess : statusOtherFailure;
}

int LibsecretStore::statusForError(unsigned domain, int code)
{
    if (domain == G_DBUS_ERROR) {
        switch (code) {
        case G_DBUS_ERROR_SERVICE_UNKNOWN:
        case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
        case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
        case G_DBUS_ERROR_SPAWN_FAILED:
        case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
        case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
        case G_DBUS_ERROR_SPAWN_SERVICE_INVALID:
            return statusNoProvider;
        case G_DBUS_ERROR_ACCESS_DENIED:
        case G_DBUS_ERROR_AUTH_FAILED:
            return statusAccessDenied;
        case G_DBUS_ERROR_UNKNOWN_OBJECT:
        case G_DBUS_ERROR_UNKNOWN_METHOD:
            // What the service answers for the default collection when it is
            // missing and could not be made.
            return statusNoCollection;
        default:
            return statusOtherFailure;
        }
    }
    if (domain == SECRET_ERROR) {
        switch (code) {
        case SECRET_ERROR_IS_LOCKED:
            return statusLocked;
        case SECRET_ERROR_NO_SUCH_OBJECT:
            return statusNoCollection;
        default:
            return statusOtherFailure;
        }
    }
    if (domain == G_IO_ERROR) {
        // Failing to reach the bus at all (no address, no socket, refused).
        return code == G_IO_ERROR_CANCELLED ? statusOtherFailure : statusNoSessionBus;
    }
    if (domain == G_SPAWN_ERROR || domain == G_SPAWN_EXIT_ERROR) {
        // Without a bus address the library tries to launch a bus, and failed.
        return statusNoSessionBus;
    }
    return statusOtherFailure;
}

} // namespace pindory
