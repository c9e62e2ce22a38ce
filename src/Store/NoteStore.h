#pragma once

#include "Clock.h"
#include "Note.h"
#include "SecretStore.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

namespace pindory {

class CryptoBox;
class PindoryDatabase;

// The single owner of all notes, in memory and on disk. Every change is written
// to the database first and applied to the in-memory list second; notesChanged
// tells observers that the list changed.
class NoteStore : public QObject {
    Q_OBJECT
public:
    // Opens the body key and the database and loads every note. Throws
    // CryptoBoxError, PindoryStoreError, PlatformFileError or SQLite::Exception.
    NoteStore(bool inMemory, SecretStore& secrets, Clock& clock = Clock::system());
    ~NoteStore() override;

    const QList<Note>& notes() const { return m_notes; }
    // Active notes by ascending sortOrder (stable).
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
    QList<Note> m_notes;
    // Implementation members are added by the store itself.
};

} // namespace pindory
