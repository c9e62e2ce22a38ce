/*
 * Keeps every note in memory with a UUID-to-position index and sends each edit to the database
 * through a queue of pending changes. Each edit copies the note, stamps it, queues the change with
 * persist() and then updates the list, which clears the cached active list and emits notesChanged.
 * The first change of a turn schedules one zero-delay task, so all changes of that turn are
 * written together by writePending(). A failed write keeps the changes pending and retries them
 * with a growing delay. At quit they are written, or else saved to a recovery file, which the next
 * construction reads before it loads the notes.
 */
#include "NoteStore.h"

#include "BundleInfo.h"
#include "CryptoBox.h"
#include "LockWait.h"
#include "NoteRecord.h"
#include "PindoryDatabase.h"
#include "PindoryStoreError.h"
#include "RecoveryFile.h"
#include "SystemLog.h"
#include "Utf8Text.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace pindory {

QString NoteStore::recoveryFilePath(const QString& databasePath)
{
    return RecoveryFile::pathBeside(databasePath);
}

NoteStore::NoteStore(const QString& databasePath, SecretStore& secrets, Clock& clock)
    : m_clock(clock)
    , m_waitMs(PindoryDatabase::busyTimeoutMs)
{
    // An in-memory store has no recovery file, and the existing-key check on a database file does
    // not apply to it.
    const bool onFile = databasePath != NoteStore::inMemory;
    // The key comes first: without it the database is not touched. Only a
    // database without sealed bodies (a new user) gets a new key; for one that
    // holds notes a missing key is an error, and nothing is made or changed.
    m_crypto = std::make_unique<CryptoBox>(secrets, BundleInfo::current().identifier, [&] {
        if (onFile && PindoryDatabase::holdsSealedBodies(databasePath)) {
            throw PindoryStoreError(
                PindoryStoreError::Case::missingBodyKey, QFile::encodeName(databasePath).toStdString());
        }
    });
    m_database = onFile ? PindoryDatabase::open(databasePath) : PindoryDatabase::openInMemory();
    if (onFile) {
        m_recoveryFile = recoveryFilePath(databasePath);
        // The recovery file is taken up before the notes are loaded, so changes it wrote are
        // already in the rows that load; those it could not write stay in m_pending.
        takeUpRecoveryFile();
    }
    // Nothing is listed before this, and nobody listens yet.
    m_notes = loadNotes(*m_database, *m_crypto, m_index);
    // Overlays what is still pending, for example recovered changes under a lock, so the list
    // shows them although their rows are not written yet.
    applyPendingToList();
    // From here on the program is on screen: a call never waits long.
    m_waitMs = interfaceWaitMs;
    // The connection gets the same short timeout, which is the value LockWait falls back to after
    // each write.
    m_database->connection().setBusyTimeout(m_waitMs);
}

NoteStore::~NoteStore()
{
    // Returns at once when an earlier explicit call already wrote the changes or kept them in the
    // recovery file.
    finishPendingWrites();
}

QList<Note> NoteStore::activeNotes() const
{
    // The cache is dropped by listChanged() and applyPendingToList(), so it is rebuilt at most
    // once per change of the list.
    if (!m_activeNotes) {
        // Sorted as places in the list, so that each note is copied once.
        std::vector<const Note*> active;
        active.reserve(static_cast<std::size_t>(m_notes.size()));
        for (const Note& note : m_notes) {
            if (note.state == NoteState::active) {
                active.push_back(&note);
            }
        }
        // stable_sort keeps list order among equal sortOrder values, so ties stay in the order
        // they were loaded or added.
        std::stable_sort(
            active.begin(), active.end(), [](const Note* a, const Note* b) { return a->sortOrder < b->sortOrder; });
        QList<Note> sorted;
        sorted.reserve(static_cast<qsizetype>(active.size()));
        for (const Note* note : active) {
            sorted.append(*note);
        }
        m_activeNotes = std::move(sorted);
    }
    return *m_activeNotes;
}

std::optional<Note> NoteStore::note(const QUuid& id) const
{
    const auto found = m_index.constFind(id);
    if (found == m_index.cend()) {
        return std::nullopt;
    }
    // The index always holds a valid position, because every removal from m_notes is followed by
    // reindex().
    return m_notes.at(*found);
}

Note NoteStore::createNote(NoteColor color, const Rect& frame, const QString& displayID)
{
    const double now = m_clock.now();
    std::optional<double> smallest;
    for (const Note& existing : m_notes) {
        if (existing.state == NoteState::active) {
            // Only active notes count: archived ones do not push a new note further up.
            smallest = std::min(smallest.value_or(existing.sortOrder), existing.sortOrder);
        }
    }

    Note note;
    note.id = QUuid::createUuid();
    note.color = color;
    note.state = NoteState::active;
    note.pinned = false;
    // The new note goes above all active ones. For example, with active sortOrders 1.0 and -2.0 it
    // gets -3.0; with no active note it gets 1.0.
    note.sortOrder = smallest ? *smallest - 1.0 : 1.0;
    note.frame = frame;
    note.displayID = displayID;
    note.createdAt = now;
    note.updatedAt = now;
    persist(PendingWrites::Change::save(note, true), "createNote");
    // The size before the append is the position the note is about to take.
    m_index.insert(note.id, m_notes.size());
    m_notes.append(note);
    listChanged({ note.id }, everything);
    return note;
}

template <typename Edit> void NoteStore::update(const QUuid& id, const char* operation, Changes what, Edit&& edit)
{
    // Edits a copy, so an unknown id returns without a write or a notification, and the list only
    // changes after persist() has queued the change.
    std::optional<Note> copy = note(id);
    if (!copy) {
        return;
    }
    edit(*copy);
    // Stamped after the edit, so each update moves updatedAt forward, and loadNotes() relies on
    // updatedAt to choose between duplicate rows.
    copy->updatedAt = m_clock.now();
    persist(PendingWrites::Change::save(*copy), operation);
    replace(*copy, what);
}

void NoteStore::updateTitle(const QUuid& id, const QString& title)
{
    update(id, "updateTitle", Change::content, [&](Note& n) { n.title = title; });
}

void NoteStore::updateBody(const QUuid& id, const QString& body)
{
    update(id, "updateBody", Change::content, [&](Note& n) { n.body = body; });
}

void NoteStore::updateTexts(const QUuid& id, const Texts& texts)
{
    // With no field set there is nothing to write, so no update time, write or signal is produced.
    if (!texts.title && !texts.body && !texts.tags) {
        return;
    }
    update(id, "updateTexts", Change::content, [&](Note& n) {
        // value_or keeps the current text when a field has no value, so one write covers any mix
        // of the three fields.
        n.title = texts.title.value_or(n.title);
        n.body = texts.body.value_or(n.body);
        n.tags = texts.tags.value_or(n.tags);
    });
}

void NoteStore::updateColor(const QUuid& id, NoteColor color)
{
    update(id, "updateColor", Change::content, [&](Note& n) { n.color = color; });
}

void NoteStore::updateTags(const QUuid& id, const QStringList& tags)
{
    update(id, "updateTags", Change::content, [&](Note& n) { n.tags = tags; });
}

void NoteStore::updateFrame(const QUuid& id, const Rect& frame, const QString& displayID)
{
    update(id, "updateFrame", Change::placement, [&](Note& n) {
        n.frame = frame;
        n.displayID = displayID;
    });
}

void NoteStore::setPinned(const QUuid& id, bool pinned)
{
    update(id, "setPinned", Change::content, [&](Note& n) { n.pinned = pinned; });
}

void NoteStore::archive(const QUuid& id)
{
    update(id, "archive", Change::presence, [](Note& n) { n.state = NoteState::archived; });
}

void NoteStore::restore(const QUuid& id)
{
    update(id, "restore", Change::presence, [](Note& n) { n.state = NoteState::active; });
}

void NoteStore::deleteNote(const QUuid& id)
{
    // The removal is queued and notified even when the id is not in the list.
    persist(PendingWrites::Change::remove(id, m_clock.now()), "deleteNote");
    // removeIf shifts every later note down, which makes the stored positions wrong until
    // reindex() runs.
    if (m_notes.removeIf([&](const Note& n) { return n.id == id; }) > 0) {
        reindex();
    }
    listChanged({ id }, everything);
}

void NoteStore::reinsert(const Note& note)
{
    Note copy = note;
    copy.updatedAt = m_clock.now();
    persist(PendingWrites::Change::save(copy, true), "reinsert");
    // A note whose id is no longer listed is appended; its place in activeNotes still comes from
    // its own sortOrder.
    replace(copy, everything);
}

std::optional<QString> NoteStore::setting(const QString& key) const
{
    // A value that is not written yet takes precedence over the older row in the database.
    if (std::optional<QString> pending = m_pending.setting(key)) {
        return pending;
    }
    try {
        SQLite::Statement query(m_database->connection(), "SELECT value FROM settings WHERE key = ?");
        Utf8Text::bind(query, 1, key);
        if (query.executeStep()) {
            return Utf8Text::read(query.getColumn(0));
        }
    } catch (const std::exception&) {
        // A failed read is no value.
    }
    return std::nullopt;
}

void NoteStore::setSetting(const QString& key, const QString& value)
{
    persist(PendingWrites::Change::setting(key, value), "setSetting");
}

void NoteStore::persist(PendingWrites::Change change, const char* operation)
{
    // Any new change makes an earlier recovery-file copy incomplete, so hasUnkeptChanges() reports
    // again.
    m_pending.add(std::move(change));
    m_keptInRecoveryFile = false;
    // Only the first change of a turn schedules the write; m_turnOperation names that change in
    // any failure log.
    if (!m_turnTask) {
        m_turnOperation = operation;
        // Run once the event loop is back, after everything this user action does.
        m_turnTask = m_clock.schedule(0, [this] { writeTurn(); });
    }
}

void NoteStore::writeTurn()
{
    m_turnTask.reset();
    // Alone, the changes may wait briefly for another program's lock. Behind
    // changes that wait already they only look whether the lock is free now
    // (those are retried with their back-off), so a burst of actions under a
    // lock costs no more than one wait.
    writePending(m_writesWaiting ? 0 : m_waitMs, m_turnOperation);
}

bool NoteStore::writePending(int waitMs, const char* operation)
{
    if (m_pending.isEmpty()) {
        return true;
    }
    QElapsedTimer timer;
    timer.start();
    SQLite::Database& db = m_database->connection();
    bool written = false;
    // Statements outside a write (the reads at start-up) wait as before.
    LockWait wait(db, waitMs, m_waitMs);
    QList<PendingWrites::Refusal> refusals;
    try {
        // Returns the changes the database refused for good. Those do not block the rest, so the
        // batch counts as written.
        refusals = m_pending.writeTo(db, *m_crypto);
        written = true;
    } catch (const SQLite::Exception& error) {
        // Masking with 0xff turns an extended SQLite result code into its primary code, so all
        // busy and locked variants count as lock waits and are never logged. Any other failure is
        // logged once until a write succeeds.
        const int code = error.getErrorCode() & 0xff;
        if (code != SQLITE_BUSY && code != SQLITE_LOCKED && !m_failureLogged) {
            logWriteFailure(operation, error);
            m_failureLogged = true;
        }
    } catch (const std::exception& error) {
        if (!m_failureLogged) {
            logWriteFailure(operation, error);
            m_failureLogged = true;
        }
    }
    wait.end();
    // Emitted after failures as well as successes. For example, 12,500,000 ns elapsed is reported
    // as 0.0125 s.
    Q_EMIT writeTried(static_cast<double>(timer.nsecsElapsed()) / 1e9);

    if (!written) {
        // Only one retry task is armed at a time; its delay is m_retryDelay, which
        // retryPendingWrites() doubles.
        if (!m_retryTask) {
            m_retryTask = m_clock.schedule(m_retryDelay, [this] { retryPendingWrites(); });
        }
        // The signal fires only on the change into the waiting state, not again on each failed
        // retry.
        if (!m_writesWaiting) {
            m_writesWaiting = true;
            Q_EMIT pendingWritesChanged();
        }
        return false;
    }
    // Refused changes are not counted as written, and the count is taken before the queue is
    // cleared.
    const qsizetype count = m_pending.size() - refusals.size();
    m_pending.clear();
    m_retryTask.reset();
    m_retryDelay = firstRetryDelay;
    m_keptInRecoveryFile = false;
    if (m_failureLogged) {
        m_failureLogged = false;
        // This line is logged only after a logged failure, so each failure line in the system log
        // is paired with one recovery line.
        SystemLog::write(QStringLiteral("Pindory: NoteStore wrote %1 pending changes").arg(count));
    }
    if (m_recoveryFileInUse) {
        // Every change it held is in the database now.
        m_recoveryFileInUse = false;
        QFile::remove(m_recoveryFile);
    }
    m_writesWaiting = false;
    // Runs once the store is consistent, because takeBack() reads rows back and emits
    // notesChanged.
    takeBack(refusals);
    Q_EMIT pendingWritesChanged();
    return true;
}

void NoteStore::retryPendingWrites()
{
    // The next retry, should this one fail, waits twice as long.
    m_retryTask.reset();
    // Delays grow 0.25, 0.5, 1, 2, 4, then stay at 5 s. Doubling happens before the try, so a
    // failure here schedules the next retry with the larger delay.
    m_retryDelay = std::min(m_retryDelay * 2, longestRetryDelay);
    if (m_pending.isEmpty()) {
        return;
    }
    writePending(m_waitMs, "retry");
}

void NoteStore::finishPendingWrites()
{
    // Cancels the end-of-turn write, since these changes are written here and now.
    m_turnTask.reset();
    if (m_pending.isEmpty() || m_keptInRecoveryFile) {
        return;
    }
    const qsizetype count = m_pending.size();
    if (writePending(quitWaitMs, "finish")) {
        return;
    }
    // An in-memory store has no file to keep changes in, so they are only counted in the log.
    if (m_recoveryFile.isEmpty()) {
        m_retryTask.reset();
        SystemLog::write(
            QStringLiteral("Pindory: NoteStore could not write %1 changes to the in-memory database").arg(count));
        return;
    }
    RecoveryFile file(m_recoveryFile);
    // What is there and not ours (a file the start could not use, or one that
    // came since) is kept under a name of its own; when it cannot be moved,
    // the changes take a name of their own instead.
    if (!m_recoveryFileInUse && file.isPresent() && !setAsideRecoveryFile(QStringLiteral("was in the way"))) {
        // The changes go to a free name beside the database, so the file already there is not
        // overwritten.
        file = RecoveryFile(file.freeAsideName(m_clock.now()));
    }
    try {
        file.write(m_pending.changes(), *m_crypto);
        // The changes stay in m_pending, but the retry stops because they are now kept on disk.
        m_retryTask.reset();
        m_keptInRecoveryFile = true;
        // The flag is true only for the regular path, so a later successful write deletes that
        // file but never one written under a different name.
        m_recoveryFileInUse = file.path() == m_recoveryFile;
        SystemLog::write(
            QStringLiteral("Pindory: the database could not be written (locked by another program or "
                           "failing); %1 unsaved changes were kept in %2 and are written at the next start")
                .arg(QString::number(count), file.path()));
    } catch (const std::exception& error) {
        // They stay pending, and are tried again for as long as the program runs.
        SystemLog::write(QStringLiteral("Pindory: %1 unsaved changes could not be kept in %2: %3")
                             .arg(QString::number(count), file.path(), QString::fromUtf8(error.what())));
    }
}

// For example, after finishPendingWrites() fails at both the database and the file, this stays
// true until a write succeeds.
bool NoteStore::hasUnkeptChanges() const
{
    return !m_pending.isEmpty() && !m_keptInRecoveryFile;
}

bool NoteStore::setAsideRecoveryFile(const QString& why)
{
    try {
        const QString aside = RecoveryFile(m_recoveryFile).setAside(m_clock.now());
        SystemLog::write(QStringLiteral("Pindory: the recovery file %1 %2; it was moved to %3 and left as it is")
                             .arg(m_recoveryFile, why, aside));
        return true;
    } catch (const std::exception& error) {
        SystemLog::write(QStringLiteral("Pindory: the recovery file %1 %2, and could not be moved aside: %3")
                             .arg(m_recoveryFile, why, QString::fromUtf8(error.what())));
        return false;
    }
}

void NoteStore::takeBack(const QList<PendingWrites::Refusal>& refusals)
{
    // Distinct ids of refused saves and removals; refused settings are only logged.
    QList<QUuid> notes;
    for (const PendingWrites::Refusal& refusal : refusals) {
        const PendingWrites::Change& change = refusal.change;
        // Names the change, never its content: the library's message names
        // the constraint or the trigger.
        QString what;
        switch (change.kind) {
        case PendingWrites::Change::Kind::save:
            what = QStringLiteral("a save of note %1").arg(NoteRecord::idText(change.id));
            break;
        case PendingWrites::Change::Kind::remove:
            what = QStringLiteral("the deletion of note %1").arg(NoteRecord::idText(change.id));
            break;
        case PendingWrites::Change::Kind::setting:
            what = QStringLiteral("the setting %1").arg(change.key);
            break;
        }
        SystemLog::write(QStringLiteral("Pindory: NoteStore set aside %1, which the database refuses: %2")
                             .arg(what, refusal.reason));
        if (change.kind != PendingWrites::Change::Kind::setting && !notes.contains(change.id)) {
            notes.append(change.id);
        }
    }
    // Every other change is written: the rows are what the list shows again.
    for (const QUuid& id : std::as_const(notes)) {
        std::optional<Note> stored;
        try {
            stored = NoteRecord::fetchLiveNote(m_database->connection(), *m_crypto, NoteRecord::idText(id));
        } catch (const std::exception& error) {
            SystemLog::write(QStringLiteral("Pindory: NoteStore could not read back note %1: %2")
                                 .arg(NoteRecord::idText(id), QString::fromUtf8(error.what())));
            continue;
        }
        // A stored row replaces the edited note; when there is none, the note leaves the list. A
        // failed read above leaves the list as it is.
        if (stored) {
            replace(*stored, everything);
        } else {
            if (m_notes.removeIf([&](const Note& n) { return n.id == id; }) > 0) {
                reindex();
            }
            listChanged({ id }, everything);
        }
    }
}

void NoteStore::takeUpRecoveryFile()
{
    const RecoveryFile file(m_recoveryFile);
    RecoveryFile::Contents contents = file.read(*m_crypto);
    // No file at the path means nothing to recover.
    if (!contents.present) {
        return;
    }
    // A file that cannot be read is moved aside whole, and none of its changes are queued.
    if (!contents.problem.isEmpty()) {
        setAsideRecoveryFile(contents.problem);
        return;
    }
    QStringList notWritten = contents.refused;
    // Lines for changes the file marks as refused, plus those dropOutdated() leaves out against
    // the current rows; all of them are only logged.
    notWritten += RecoveryFile::dropOutdated(contents.changes, m_database->connection());
    for (const QString& line : std::as_const(notWritten)) {
        SystemLog::write(QStringLiteral("Pindory: a change kept in %1 is not written: %2").arg(m_recoveryFile, line));
    }
    if (notWritten.isEmpty()) {
        if (contents.changes.isEmpty()) {
            file.remove();
            SystemLog::write(
                QStringLiteral("Pindory: the recovery file %1 held no changes and was removed").arg(m_recoveryFile));
            return;
        }
        // Removed once every change it holds is written.
        m_recoveryFileInUse = true;
    } else {
        // Once set aside, the file is kept as a record. m_recoveryFileInUse stays false, so
        // writing the remaining changes does not delete it.
        setAsideRecoveryFile(QStringLiteral("holds changes that are not written"));
    }
    // The recovered changes come before any change of this run, so they are written first.
    for (PendingWrites::Change& change : contents.changes) {
        m_pending.add(std::move(change));
    }
    if (m_pending.isEmpty()) {
        return;
    }
    const qsizetype count = m_pending.size();
    // This still uses the start-up wait, because the constructor switches to interfaceWaitMs only
    // after loading.
    if (writePending(m_waitMs, "recovery")) {
        SystemLog::write(QStringLiteral("Pindory: wrote %1 changes kept in %2 at the last quit")
                             .arg(QString::number(count), m_recoveryFile));
    } else {
        SystemLog::write(QStringLiteral("Pindory: the %1 changes kept in %2 at the last quit cannot be written yet; "
                                        "they stay pending and are tried again")
                             .arg(QString::number(count), m_recoveryFile));
    }
}

void NoteStore::applyPendingToList()
{
    // Changes are applied in queue order, so a later change to the same note wins.
    for (const PendingWrites::Change& change : m_pending.changes()) {
        switch (change.kind) {
        case PendingWrites::Change::Kind::save:
            if (const auto found = m_index.constFind(change.id); found != m_index.cend()) {
                m_notes[*found] = change.note;
            } else {
                m_index.insert(change.id, m_notes.size());
                m_notes.append(change.note);
            }
            break;
        case PendingWrites::Change::Kind::remove:
            if (m_notes.removeIf([&](const Note& n) { return n.id == change.id; }) > 0) {
                reindex();
            }
            break;
        case PendingWrites::Change::Kind::setting:
            break;
        }
    }
    // No signal is sent, because this runs only during construction before anyone is connected.
    m_activeNotes.reset();
}

void NoteStore::replace(const Note& note, Changes what)
{
    if (const auto found = m_index.constFind(note.id); found != m_index.cend()) {
        // Replacing a note in place keeps every position valid, so no reindex is needed.
        m_notes[*found] = note;
    } else {
        m_index.insert(note.id, m_notes.size());
        m_notes.append(note);
    }
    listChanged({ note.id }, what);
}

void NoteStore::reindex()
{
    // Rebuilding the index takes one pass, run only after removals that shift positions.
    m_index.clear();
    m_index.reserve(m_notes.size());
    for (qsizetype i = 0; i < m_notes.size(); ++i) {
        m_index.insert(m_notes.at(i).id, i);
    }
}

void NoteStore::listChanged(const QList<QUuid>& ids, Changes what)
{
    m_activeNotes.reset();
    Q_EMIT notesChanged(ids, what);
}

QList<Note> NoteStore::loadNotes(PindoryDatabase& database, const CryptoBox& crypto, QHash<QUuid, qsizetype>& positions)
{
    SQLite::Database& db = database.connection();
    // One read transaction makes the count and the rows come from the same snapshot.
    SQLite::Transaction read(db);
    // The count covers all rows, not only live ones, and is used only to reserve room.
    const int rows = db.execAndGet("SELECT count(*) FROM notes").getInt();
    QList<Note> notes;
    // Room for every row up front: growing a list of thousands of notes step by
    // step costs more than this count.
    notes.reserve(rows);
    // One note per UUID: rows that name one UUID in two cases (forked by a
    // writer that matched ids by their text) load as the one changed last.
    positions.clear();
    positions.reserve(rows);
    NoteRecord::fetchLiveNotes(db, crypto, [&](Note&& note) {
        const auto found = positions.constFind(note.id);
        if (found == positions.cend()) {
            positions.insert(note.id, notes.size());
            notes.append(std::move(note));
        } else if (note.updatedAt > notes[*found].updatedAt) {
            notes[*found] = std::move(note);
        }
    });
    read.commit();
    return notes;
}

void NoteStore::logWriteFailure(const char* operation, const std::exception& error)
{
    // The library's message names the failure (a table, a constraint, an I/O
    // error), never the values that were being written.
    SystemLog::write(QStringLiteral("Pindory: NoteStore %1 was not saved yet (it waits and is tried again): %2")
                         .arg(QLatin1String(operation), QString::fromUtf8(error.what())));
}

} // namespace pindory
