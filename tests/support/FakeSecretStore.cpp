/*
 * Keeps secrets in a map keyed by (service, account) and logs each copyMatching and add call
 * before answering it. Queued scripted answers are taken first, one per call, and never touch the
 * map. The direct item accessors work on the map only, with no logging and no scripts.
 */
#include "FakeSecretStore.h"

#include <algorithm>

namespace pindory {

SecretStore::Result FakeSecretStore::copyMatching(const QString& service, const QString& account)
{
    // The call is logged even when a scripted answer is returned.
    m_calls.push_back({ CallKind::copyMatching, service, account });
    if (!m_copyScript.empty()) {
        Result scripted = m_copyScript.front();
        m_copyScript.pop_front();
        return scripted;
    }
    const auto found = m_items.find({ service, account });
    if (found == m_items.end()) {
        // A missing item reports statusItemNotFound, marks itself as not found and carries no
        // data.
        return Result { statusItemNotFound, false, {} };
    }
    return Result { statusSuccess, true, found->second };
}

int FakeSecretStore::add(const QString& service, const QString& account, const QByteArray& secret)
{
    m_calls.push_back({ CallKind::add, service, account });
    if (!m_addScript.empty()) {
        const int scripted = m_addScript.front();
        m_addScript.pop_front();
        return scripted;
    }
    // try_emplace leaves an existing secret untouched, so a second add for the same key reports
    // statusDuplicateItem and the first secret stays.
    const auto [it, inserted] = m_items.try_emplace({ service, account }, secret);
    return inserted ? statusSuccess : statusDuplicateItem;
}

void FakeSecretStore::scriptCopyMatching(Result result)
{
    m_copyScript.push_back(std::move(result));
}

void FakeSecretStore::scriptCopyMatchingStatus(int status)
{
    m_copyScript.push_back(Result { status, false, {} });
}

void FakeSecretStore::scriptAdd(int status)
{
    m_addScript.push_back(status);
}

void FakeSecretStore::setItem(const QString& service, const QString& account, const QByteArray& secret)
{
    // Unlike add, this overwrites any secret already stored under the key.
    m_items[{ service, account }] = secret;
}

std::optional<QByteArray> FakeSecretStore::item(const QString& service, const QString& account) const
{
    const auto found = m_items.find({ service, account });
    if (found == m_items.end()) {
        return std::nullopt;
    }
    return found->second;
}

void FakeSecretStore::removeItem(const QString& service, const QString& account)
{
    m_items.erase({ service, account });
}

int FakeSecretStore::callCount(CallKind kind) const
{
    // Counts logged calls of one kind, scripted ones included.
    return static_cast<int>(
        std::count_if(m_calls.begin(), m_calls.end(), [kind](const Call& call) { return call.kind == kind; }));
}

} // namespace pindory
