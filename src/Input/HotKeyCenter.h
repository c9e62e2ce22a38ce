#pragma once

#include "GlobalShortcutService.h"
#include "HotKeyServiceState.h"

#include <QObject>

namespace pindory {

// The three fixed global hot keys: Ctrl+Alt+N (new note), Ctrl+Alt+A (All
// Notes) and Ctrl+Alt+L (archived notes), on the physical keys N, A and L. A
// press only schedules its signal on the main thread; the signal comes in a
// later turn of the event loop, never inside the service's dispatch. Failures
// are silent: a combination that cannot be had is simply missing.
class HotKeyCenter : public QObject {
    Q_OBJECT
public:
    enum class HotKeyID : quint32 { newNote = 1, allNotes = 2, archive = 3 };

    // Linux input key codes of the physical keys.
    static constexpr quint32 keyCodeN = 49;
    static constexpr quint32 keyCodeA = 30;
    static constexpr quint32 keyCodeL = 38;
    static constexpr Qt::KeyboardModifiers modifiers = Qt::ControlModifier | Qt::AltModifier;

    explicit HotKeyCenter(GlobalShortcutService& service, QObject* parent = nullptr);
    ~HotKeyCenter() override;

    // (Re)installs the handler and the three hot keys; reports nothing.
    void registerHotKeys();
    // Removes the handler and every hot key; registerHotKeys() installs them again.
    void tearDown();
    // What the centre holds with the service, for inspection.
    const HotKeyServiceState& serviceState() const { return m_state; }

Q_SIGNALS:
    // Ctrl+Alt+N was pressed.
    void newNoteRequested();
    // Ctrl+Alt+A was pressed.
    void allNotesRequested();
    // Ctrl+Alt+L was pressed.
    void archiveRequested();

private:
    void registerHotKey(HotKeyID id, quint32 keyCode, Qt::KeyboardModifiers keyModifiers);
    // Returns true (handled) for every id, used or not.
    bool handlePress(quint32 id);
    void scheduleInvoke(quint32 id);
    void invoke(quint32 id);

    HotKeyServiceState m_state;
};

} // namespace pindory
