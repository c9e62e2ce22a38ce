/*
 * Registers the three global hot keys with a GlobalShortcutService and turns presses into signals.
 * registerHotKeys first tears down anything held, then installs one handler and registers each
 * key, and m_state records what succeeded. The handler only queues invoke() on the event loop,
 * which then emits the matching signal.
 */
#include "HotKeyCenter.h"

#include <QMetaObject>

namespace pindory {

HotKeyCenter::HotKeyCenter(GlobalShortcutService& service, QObject* parent)
    : QObject(parent)
    , m_state(service)
{
}

HotKeyCenter::~HotKeyCenter()
{
    m_state.tearDown();
}

void HotKeyCenter::tearDown()
{
    m_state.tearDown();
}

void HotKeyCenter::registerHotKeys()
{
    // Tearing down first makes a second call replace the handler and registrations rather than add
    // to them.
    m_state.tearDown();
    // The handler does not keep the centre alive: the centre tears it down
    // before it goes.
    if (!m_state.service().installHandler([this](quint32 id) { return handlePress(id); })) {
        // If the handler cannot be installed, no key is registered and the state stays idle.
        return;
    }
    m_state.setHandlerInstalled();
    registerHotKey(HotKeyID::newNote, keyCodeN, modifiers);
    registerHotKey(HotKeyID::allNotes, keyCodeA, modifiers);
    registerHotKey(HotKeyID::archive, keyCodeL, modifiers);
}

void HotKeyCenter::registerHotKey(HotKeyID id, quint32 keyCode, Qt::KeyboardModifiers keyModifiers)
{
    // A key that fails to register is skipped, and the others are still tried.
    if (const auto registration = m_state.service().registerHotKey(static_cast<quint32>(id), keyCode, keyModifiers)) {
        m_state.append(*registration);
    }
}

bool HotKeyCenter::handlePress(quint32 id)
{
    scheduleInvoke(id);
    return true;
}

void HotKeyCenter::scheduleInvoke(quint32 id)
{
    // Queued with the centre as context: dropped when the centre is gone first.
    QMetaObject::invokeMethod(
        this, [this, id] { invoke(id); }, Qt::QueuedConnection);
}

void HotKeyCenter::invoke(quint32 id)
{
    // Ids outside the three known values emit nothing.
    switch (id) {
    case static_cast<quint32>(HotKeyID::newNote):
        Q_EMIT newNoteRequested();
        break;
    case static_cast<quint32>(HotKeyID::allNotes):
        Q_EMIT allNotesRequested();
        break;
    case static_cast<quint32>(HotKeyID::archive):
        Q_EMIT archiveRequested();
        break;
    default:
        break;
    }
}

} // namespace pindory
