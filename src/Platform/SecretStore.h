#pragma once

#include <QByteArray>
#include <QString>

namespace pindory {

// The desktop's store of secrets, reduced to what the application needs: one
// item per (service, account) holding raw bytes. Statuses follow the keychain's
// numbers so callers can reason about them the same way everywhere.
class SecretStore {
public:
    static constexpr int statusSuccess = 0;
    static constexpr int statusItemNotFound = -25300;
    static constexpr int statusDuplicateItem = -25299;
    // Other failures are other negative numbers (see LibsecretStore).

    struct Result {
        int status = statusItemNotFound;
        // Present only with statusSuccess; empty optional data means "no result".
        bool hasData = false;
        QByteArray data;
    };

    virtual ~SecretStore() = default;
    // Looks up the item; statusItemNotFound when there is none.
    virtual Result copyMatching(const QString& service, const QString& account) = 0;
    // Adds the item; statusDuplicateItem when one already exists.
    virtual int add(const QString& service, const QString& account, const QByteArray& secret) = 0;
};

} // namespace pindory
