/*
 * Keeps the objects that ask for pointer polling and tells subclasses through
 * pollingRequestsChanged() when polling switches between wanted and not wanted; the base hook does
 * nothing.
 */
#include "PointerMonitor.h"

#include <algorithm>

namespace pindory {

PointerMonitor::~PointerMonitor() = default;

void PointerMonitor::requestPolling(QObject* requester, bool wanted)
{
    if (!requester) {
        return;
    }
    const bool before = isPollingRequested();
    // Dropping any earlier entry for the requester, and every destroyed one, keeps at most one
    // entry each, so a repeated request needs only one withdrawal.
    m_pollingRequests.removeIf(
        [requester](const QPointer<QObject>& request) { return request.isNull() || request.data() == requester; });
    if (wanted) {
        m_pollingRequests.append(requester);
    }
    // Compared with the state before the change, so the hook runs only on the switch between none
    // and some, not on every request.
    if (isPollingRequested() != before) {
        pollingRequestsChanged();
    }
}

bool PointerMonitor::isPollingRequested() const
{
    return std::any_of(m_pollingRequests.begin(), m_pollingRequests.end(),
        [](const QPointer<QObject>& request) { return !request.isNull(); });
}

void PointerMonitor::pollingRequestsChanged()
{
}

} // namespace pindory
