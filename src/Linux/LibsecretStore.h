#pragma once

#include "SecretStore.h"

namespace pindory {

// The secret store of the desktop session through libsecret (the freedesktop
// Secret Service: GNOME Keyring, KWallet, KeePassXC...). An item is found by
// its two attributes "service" and "account" and holds raw bytes; new items
// go to the default collection (the login keyring).
//
// Statuses besides SecretStore's success, item-not-found and duplicate-item:
class LibsecretStore : public SecretStore {
public:
    // There is no D-Bus session bus to talk to (none running, none could be
    // launched).
    static constexpr int statusNoSessionBus = -26001;
    // No program provides the Secret Service on the session bus.
    static constexpr int statusNoProvider = -26002;
    // The item or its collection is locked and was not unlocked (the unlock
    // prompt was dismissed or could not be shown).
    static constexpr int statusLocked = -26003;
    // The service refused access.
    static constexpr int statusAccessDenied = -26004;
    // There is no default collection and none could be made (making one needs
    // a password prompt, which was dismissed or could not be shown).
    static constexpr int statusNoCollection = -26005;
    // Any other failure of the service or of the bus.
    static constexpr int statusOtherFailure = -26099;

    // Looks the item up, unlocking it when needed.
    Result copyMatching(const QString& service, const QString& account) override;
    // Adds the item unless one exists already, locked or not (statusDuplicateItem):
    // the library would otherwise replace an existing item's secret.
    int add(const QString& service, const QString& account, const QByteArray& secret) override;

    // The status of a GLib error (its domain quark and code).
    static int statusForError(unsigned domain, int code);
};

} // namespace pindory
