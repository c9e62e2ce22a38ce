#pragma once

#include "SecretStore.h"

#include <QByteArray>
#include <QString>

#include <deque>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace pindory {

// An in-memory secret store for tests. By default it behaves like a real one:
// copyMatching finds what add stored, and add refuses a second item for the same
// (service, account). Tests can queue scripted answers; each call takes the
// next scripted answer of its kind (and then does nothing else), and falls back
// to the default behaviour when the queue is empty. Every call is logged.
class FakeSecretStore : public SecretStore {
public:
    enum class CallKind { copyMatching, add };
    struct Call {
        CallKind kind;
        QString service;
        QString account;
    };

    Result copyMatching(const QString& service, const QString& account) override;
    int add(const QString& service, const QString& account, const QByteArray& secret) override;

    // Next answers of copyMatching / add, in order.
    void scriptCopyMatching(Result result);
    void scriptCopyMatchingStatus(int status);
    void scriptAdd(int status);

    // Direct access to the stored items, bypassing scripts and the call log.
    void setItem(const QString& service, const QString& account, const QByteArray& secret);
    std::optional<QByteArray> item(const QString& service, const QString& account) const;
    void removeItem(const QString& service, const QString& account);
    int itemCount() const { return static_cast<int>(m_items.size()); }

    const std::vector<Call>& calls() const { return m_calls; }
    int callCount(CallKind kind) const;
    // Scripted answers not used yet.
    int pendingScripts() const { return static_cast<int>(m_copyScript.size() + m_addScript.size()); }

private:
    using Key = std::pair<QString, QString>;
    std::map<Key, QByteArray> m_items;
    std::deque<Result> m_copyScript;
    std::deque<int> m_addScript;
    std::vector<Call> m_calls;
};

} // namespace pindory
