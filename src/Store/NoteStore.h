#pragma once

#include "Clock.h"
#include "Note.h"
#include "SecretStore.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace pindory {

class CryptoBox;
class PindoryDatabase;

// The single owner of all notes, in memory and on disk. Every change is written
// to the database first and applied to the in-memory list second; notesChanged
// tells observers that the list changed.
//
// A write (or body encryption) that fails inside a mutation never throws: the
// mutation writes one line to the system log, leaves the list as it was and
// notifies nobody. createNote then returns the new note without having stored
// or listed it.
class NoteStore : public QObject {
    Q_OBJECT
public:
    // Opens the body key and the database and loads every note. Throws
    // CryptoBoxError, CipherError, PindoryStoreError, PlatformFileError or
    // SQLite::Exception.
    NoteStore(bool inMemory, SecretStore& secrets, Clock& clock);
    ~NoteStore() override;

    const QList<Note>& notes() const { return m_notes; }
    // Active notes by ascending sortOrder (stable). Worked out once per change
    // of the list and shared by every reader until the next change.
    QList<Note> activeNotes() const;
    std::optional<Note> note(const QUuid& id) const;

    Note createNote(NoteColor color, const Rect& frame, const QString& displayID);
    void updateTitle(const QUuid& id, const QString& title);
    void updateBody(const QUuid& id, const QString& body);
    void updateColor(const QUuid& id, NoteColor color);
    void updateTags(const QUuid& id, const QStringList& tags);
    void updateFrame(const QUuid& id, const Rect& frame, const QString& displayID);
    void setPinned(const QUuid& id, bool pinned);
    void archive(const QUuid& id);
    void restore(const QUuid& id);
    void deleteNote(const QUuid& id);
    // Puts a deleted note back (undo of a delete).
    void reinsert(const Note& note);

    // Rows of the settings table; a failed read is no value.
    std::optional<QString> setting(const QString& key) const;
    void setSetting(const QString& key, const QString& value);

Q_SIGNALS:
    void notesChanged();

private:
    // Applies change and a new update time to a copy of the note, writes it and
    // puts it back into the list; nothing at all for an unknown id.
    void update(const QUuid& id, const char* operation, const std::function<void(Note&)>& change);
    // Writes the notes in one transaction; false (logged) when that failed.
    bool persist(const QList<Note>& notes, const char* operation);
    // Puts the note in place of the one with its id, else appends it; notifies.
    void replace(const Note& note);
    // The whole list at once; notifies only when it differs.
    void assignNotes(QList<Note> notes);
    // The list changed: drops what was worked out from it, then notifies.
    void listChanged();
    static QList<Note> loadNotes(PindoryDatabase& database, const CryptoBox& crypto);
    static void logWriteFailure(const char* operation, const std::exception& error);

    QList<Note> m_notes;
    // The active notes in order since the last change of the list; none until read.
    mutable std::optional<QList<Note>> m_activeNotes;
    std::unique_ptr<CryptoBox> m_crypto;
    std::unique_ptr<PindoryDatabase> m_database;
    Clock& m_clock;
};

} // namespace pindory
