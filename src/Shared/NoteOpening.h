#pragma once

#include "Screen.h"

#include <QObject>
#include <QUuid>

namespace pindory {

// What note windows, decks and the library ask of the application shell: show a
// note, make one, show All Notes (or its archived view) or the settings, or end
// the program. The
// shell is the only implementation. Every user is given the shell when it is
// made and keeps it as QPointer<NoteOpening>; once the shell is gone a request
// does nothing. Each call returns after the request has been carried out.
// Main thread only.
class NoteOpening : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~NoteOpening() override;

    // Shows the note's window, creating and placing it when it is not open;
    // nothing for an id the store does not hold.
    virtual void openNote(const QUuid& id) = 0;
    // Creates a new note on the screen and opens it.
    virtual void createAndOpenNote(const Screen& screen) = 0;
    virtual void openAllNotes() = 0;
    // All Notes filtered to archived notes.
    virtual void openArchive() = 0;
    virtual void openSettings() = 0;
    // The user asks the program to end (a menu's "Quit Pindory", Ctrl+Q).
    virtual void requestQuit() = 0;
};

} // namespace pindory
