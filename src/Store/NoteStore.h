#pragma once

#include "Clock.h"
#include "DelayedTask.h"
#include "Note.h"
#include "PendingWrites.h"
#include "SecretStore.h"

#include <QFlags>
#include <QHash>
#include <QLatin1String>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <exception>
#include <memory>
#include <optional>

namespace pindory {

class CryptoBox;
class PindoryDatabase;

// The single owner of all notes, in memory and on disk. Every change is written
// to the database first and applied to the in-memory list second; notesChanged
// tells observers which notes changed and what of them.
//
// The list shows a change at once; the changes of one turn of the event loop
// (one user action) are written together at its end, in one transaction, so
// an action is one commit.
//
// A write made while the program runs waits at most interfaceWaitMs for
// another program's lock (a backup tool, the sqlite3 shell). A change that
// cannot be written then (locked, the disk full, an I/O error) never throws
// and is never dropped: it stays pending, written after the changes before it
// and before those after it, tried again 0.25 s later, then after twice as
// long each time up to 5 s, and at the end of the next turn that changes
// something. A failure other than a lock writes one line to the system log.
// A change that the database refuses for good (it breaks a constraint) holds
// nothing back: it is set aside with a line in the log, the list shows the
// note as stored again, and the changes after it are written.
// At quit, finishPendingWrites() waits up to 5 s; what still cannot be written
// goes to a recovery file beside the database, which the next opening writes
// before it reads the notes.
class NoteStore : public QObject {
    Q_OBJECT
public:
    // How long a call waits for another program's lock while the program runs.
    static constexpr int interfaceWaitMs = 100;
    // How long the last writes at quit wait for it.
    static constexpr int quitWaitMs = 5000;
    // The first retry of pending changes; each further one waits twice as
    // long, up to the longest.
    static constexpr double firstRetryDelay = 0.25;
    static constexpr double longestRetryDelay = 5.0;

    // What of a note a change touched.
    enum class Change {
        // Its frame and screen.
        placement = 0x1,
        // What it shows: title, body, colour, tags, pin, face and size.
        content = 0x2,
        // Whether and where it is listed: created, deleted, put back,
        // archived, restored.
        presence = 0x4,
    };
    Q_DECLARE_FLAGS(Changes, Change)
    Q_FLAG(Changes)
    static constexpr Changes everything = Changes(Change::placement) | Change::content | Change::presence;

    // The database path of a store without a file, private to it.
    static constexpr QLatin1String inMemory { ":memory:" };

    // Opens the body key and the database at databasePath (or inMemory) and
    // loads every note. Throws CryptoBoxError, CipherError,
    // PindoryStoreError, PlatformFileError or SQLite::Exception.
    NoteStore(const QString& databasePath, SecretStore& secrets, Clock& clock);
    ~NoteStore() override;

    const QList<Note>& notes() const { return m_notes; }
    // Active notes by ascending sortOrder (stable). Worked out once per change
    // of the list and shared by every reader until the next change.
    QList<Note> activeNotes() const;
    std::optional<Note> note(const QUuid& id) const;

    Note createNote(NoteColor color, const Rect& frame, const QString& displayID);
    void updateTitle(const QUuid& id, const QString& title);
    void updateBody(const QUuid& id, const QString& body);
    // New texts of a note; those without a value stay as they are.
    struct Texts {
        std::optional<QString> title;
        std::optional<QString> body;
        std::optional<QStringList> tags;
    };
    // Writes the texts together: one write, one notification; nothing when
    // none has a value.
    void updateTexts(const QUuid& id, const Texts& texts);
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

    // Whether changes are not written yet: any, or any of that note. Changes
    // of this turn count until its end.
    bool hasPendingWrites() const { return !m_pending.isEmpty(); }
    bool hasPendingWrites(const QUuid& id) const { return m_pending.concerns(id); }
    // The last try to write the pending changes failed: they wait for the
    // database.
    bool writesWaiting() const { return m_writesWaiting; }
    // At termination: writes the pending changes, waiting up to quitWaitMs for
    // another program's lock; what still cannot be written is kept in the
    // recovery file. Also run when the store is destroyed.
    void finishPendingWrites();
    // Changes wait that neither the database nor the recovery file took
    // (finishPendingWrites() failed at both); they are tried again.
    bool hasUnkeptChanges() const;
    // The recovery file beside a database file.
    static QString recoveryFilePath(const QString& databasePath);

Q_SIGNALS:
    // The notes of ids changed (or appeared, or went) in what; the list is
    // consistent again.
    void notesChanged(const QList<QUuid>& ids, pindory::NoteStore::Changes what);
    // Pending changes were written, or began or ceased to wait.
    void pendingWritesChanged();
    // A try to write the changes that wait ended, written or not, having kept
    // its caller waiting that long.
    void writeTried(double seconds);

private:
    // Applies change and a new update time to a copy of the note, writes it and
    // puts it back into the list; nothing at all for an unknown id.
    template <typename Edit> void update(const QUuid& id, const char* operation, Changes what, Edit&& edit);
    // Hands the change to the database: written at the end of this turn, or
    // pending.
    void persist(PendingWrites::Change change, const char* operation);
    // Writes what this turn changed.
    void writeTurn();
    // Writes every pending change, waiting up to waitMs for another
    // program's lock; true when none is left. Arms the retry when some are.
    bool writePending(int waitMs, const char* operation);
    void retryPendingWrites();
    // Logs the changes that the database refused for good, and shows their
    // notes as stored again.
    void takeBack(const QList<PendingWrites::Refusal>& refusals);
    // Puts the changes of a recovery file of the last run ahead of everything;
    // a file that cannot be used, or holds changes not written, is set aside.
    void takeUpRecoveryFile();
    // Moves the file at the recovery file's path to a name of its own and
    // logs why; false (logged too) when it cannot be moved.
    bool setAsideRecoveryFile(const QString& why);
    // The pending changes, as the list shows them over the rows just loaded.
    void applyPendingToList();
    // Puts the note in place of the one with its id, else appends it; notifies.
    void replace(const Note& note, Changes what);
    // The place of each note in the list, after the list changed other than in place.
    void reindex();
    // The list changed: drops what was worked out from it, then notifies.
    void listChanged(const QList<QUuid>& ids, Changes what);
    // Every live note of the database, and the place of each in the list.
    static QList<Note> loadNotes(
        PindoryDatabase& database, const CryptoBox& crypto, QHash<QUuid, qsizetype>& positions);
    static void logWriteFailure(const char* operation, const std::exception& error);

    QList<Note> m_notes;
    // The place of each note in m_notes.
    QHash<QUuid, qsizetype> m_index;
    // The active notes in order since the last change of the list; none until read.
    mutable std::optional<QList<Note>> m_activeNotes;
    std::unique_ptr<CryptoBox> m_crypto;
    std::unique_ptr<PindoryDatabase> m_database;
    Clock& m_clock;
    QString m_recoveryFile;
    PendingWrites m_pending;
    std::unique_ptr<DelayedTask> m_retryTask;
    // The write at the end of this turn, and the first change it writes.
    std::unique_ptr<DelayedTask> m_turnTask;
    const char* m_turnOperation = "";
    double m_retryDelay = firstRetryDelay;
    // The wait of a call outside writePending: the start-up's until it is done.
    int m_waitMs;
    // The last try to write the pending changes failed.
    bool m_writesWaiting = false;
    // A failure other than a lock was logged for the pending changes.
    bool m_failureLogged = false;
    // The recovery file holds changes that the database may not have yet.
    bool m_recoveryFileInUse = false;
    // The recovery file written at quit holds every pending change.
    bool m_keptInRecoveryFile = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(NoteStore::Changes)

} // namespace pindory
