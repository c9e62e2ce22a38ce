/*
 * Keeps a note window's title and body as drafts against the store. Edits land in DraftText
 * values, scheduleAutosave() delays flush(), and flush() writes only the changed texts in one
 * updateTexts call. Store notifications of content changes are followed into the drafts, except
 * during a flush, when they are only noted and reported afterwards. After a write,
 * pendingWritesChanged drives followPendingWrites(), which turns m_writing into either the waiting
 * flag or a saved time for savedLabel().
 */
#include "NoteEditorSession.h"

#include "AppSettings.h"
#include "NoteBodyFont.h"
#include "NoteStore.h"
#include "NoteTextView.h"

#include <cmath>
#include <utility>

namespace pindory {

NoteEditorSession::NoteEditorSession(const QUuid& noteID, std::shared_ptr<NoteStore> store,
    std::shared_ptr<AppSettings> settings, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_noteID(noteID)
    , m_store(std::move(store))
    , m_settings(std::move(settings))
    , m_clock(clock)
{
    // When the note is missing, both drafts stay empty and later flushes return early.
    if (const std::optional<Note> note = m_store->note(m_noteID)) {
        m_title.load(note->title);
        m_body.load(note->body);
    }
    connect(m_settings.get(), &AppSettings::fontNameChanged, this, &NoteEditorSession::bodyFontChanged);
    connect(m_settings.get(), &AppSettings::textSizeChanged, this, &NoteEditorSession::bodyFontChanged);
    // Texts written elsewhere, and the note's own face or size, come through
    // the store; during a flush they wait until the flush is done.
    connect(m_store.get(), &NoteStore::notesChanged, this, [this](const QList<QUuid>& ids, NoteStore::Changes what) {
        // Only content changes of this note matter here; other kinds of change and other notes are
        // ignored.
        if (!what.testFlag(NoteStore::Change::content) || !ids.contains(m_noteID)) {
            return;
        }
        // Changes signalled while updateTexts runs are only recorded. flush() follows the store
        // itself afterwards and then emits bodyFontChanged.
        if (m_flushing) {
            m_storeChangedWhileFlushing = true;
            return;
        }
        followStore();
        // A content change may carry the note's own face or size, so listeners re-read the font
        // too.
        Q_EMIT bodyFontChanged();
    });
    connect(m_store.get(), &NoteStore::pendingWritesChanged, this, &NoteEditorSession::followPendingWrites);
}

NoteEditorSession::~NoteEditorSession() = default;

void NoteEditorSession::setTitle(const QString& title)
{
    if (m_title.edit(title)) {
        Q_EMIT titleChanged(m_title.text());
    }
}

QString NoteEditorSession::body() const
{
    takeEditedBody();
    return m_body.text();
}

void NoteEditorSession::setBody(const QString& body)
{
    // A full replacement drops any editor hand-over; otherwise that editor's text would be read
    // later and overwrite this value.
    m_editedBody = nullptr;
    if (m_body.edit(body)) {
        Q_EMIT bodyChanged(m_body.text());
    }
}

void NoteEditorSession::setBodyEdited(const NoteTextView* editor)
{
    m_editedBody = editor;
}

void NoteEditorSession::takeEditedBody() const
{
    // exchange clears the pointer before reading, so each hand-over is read once. A QPointer whose
    // editor is gone yields null, and then nothing is read.
    if (const NoteTextView* editor = std::exchange(m_editedBody, nullptr)) {
        m_body.edit(editor->text());
    }
}

void NoteEditorSession::followStore()
{
    // The editor's latest text is taken into the draft first, so follow() compares the store
    // against what the user actually typed.
    takeEditedBody();
    const std::optional<Note> note = m_store->note(m_noteID);
    if (!note) {
        return;
    }
    // Both follows run before either signal, so a titleChanged handler already sees the updated
    // body.
    const bool titleTaken = m_title.follow(note->title);
    const bool bodyTaken = m_body.follow(note->body);
    if (titleTaken) {
        Q_EMIT titleChanged(m_title.text());
    }
    if (bodyTaken) {
        Q_EMIT bodyChanged(m_body.text());
    }
}

void NoteEditorSession::requestBodyFocus()
{
    Q_EMIT bodyFocusRequested();
}

void NoteEditorSession::requestChecklistItem()
{
    Q_EMIT checklistItemRequested();
}

void NoteEditorSession::requestClose()
{
    Q_EMIT closeRequested();
}

void NoteEditorSession::requestDelete()
{
    Q_EMIT deleteRequested();
}

void NoteEditorSession::scheduleAutosave()
{
    // Each call replaces the pending task, so a burst of edits ends in one flush 0.25 s after the
    // last edit.
    m_autosaveTask.reset();
    // The task dies with the session.
    m_autosaveTask = m_clock.schedule(autosaveDelay, [this] { flush(); });
}

void NoteEditorSession::flush()
{
    // A direct flush drops any pending autosave, so the same edits are not flushed a second time.
    m_autosaveTask.reset();
    takeEditedBody();
    const std::optional<Note> note = m_store->note(m_noteID);
    if (!note) {
        return;
    }
    // Both texts in one write; the store's change signal waits until the
    // flush is done.
    const bool writeTitle = m_title.needsWrite(note->title);
    const bool writeBody = m_body.needsWrite(note->body);
    NoteStore::Texts texts;
    if (writeTitle) {
        texts.title = m_title.text();
    }
    if (writeBody) {
        texts.body = m_body.text();
    }
    // m_flushing holds back notesChanged raised by this write. The companion flag is cleared
    // before the write and read once after it.
    m_flushing = true;
    m_storeChangedWhileFlushing = false;
    m_store->updateTexts(m_noteID, texts);
    m_flushing = false;
    const bool storeChanged = std::exchange(m_storeChangedWhileFlushing, false);
    if (writeTitle || writeBody) {
        // The drafts count as saved once the store is seen to hold them.
        followStore();
        // m_writing makes followPendingWrites() track this write until the store has nothing
        // pending for the note. Calling it now covers a write that already finished inside
        // updateTexts.
        m_writing = true;
        followPendingWrites();
    }
    // Content changes seen during the flush were not followed live, so font users are told now.
    if (storeChanged) {
        Q_EMIT bodyFontChanged();
    }
}

void NoteEditorSession::followPendingWrites()
{
    if (!m_writing) {
        return;
    }
    if (m_store->hasPendingWrites(m_noteID)) {
        // Written at the end of this turn, or held by the store, which writes
        // it once the database lets it.
        const bool waiting = m_store->writesWaiting();
        // Signals only when the state flips between waiting and not waiting, not on every
        // pending-writes notification.
        if (waiting != m_waitingToBeSaved) {
            m_waitingToBeSaved = waiting;
            Q_EMIT lastSavedAtChanged();
        }
        return;
    }
    m_writing = false;
    m_waitingToBeSaved = false;
    // The saved time is set only once the store holds nothing pending for this note.
    m_lastSavedAt = m_clock.now();
    Q_EMIT lastSavedAtChanged();
}

void NoteEditorSession::setColor(NoteColor color)
{
    if (!m_store->note(m_noteID)) {
        return;
    }
    m_store->updateColor(m_noteID, color);
}

QString NoteEditorSession::savedLabel(double at) const
{
    if (m_waitingToBeSaved) {
        return QStringLiteral("Not saved yet");
    }
    if (!m_lastSavedAt) {
        return QString();
    }
    // Example with m_lastSavedAt at 100: at 104.9 the label is "now", at 112.7 "12s ago", at 300
    // (200 s) "3m ago", and at 18100 "5h ago". Minutes and hours are truncated.
    const QString prefix = QStringLiteral("Saved \u2022 ");
    const double interval = at - *m_lastSavedAt;
    if (interval < 5) {
        return prefix + QStringLiteral("now");
    }
    const auto seconds = static_cast<long long>(std::trunc(interval));
    if (seconds < 60) {
        return prefix + QString::number(seconds) + QStringLiteral("s ago");
    }
    if (seconds >= 3600) {
        return prefix + QString::number(seconds / 3600) + QStringLiteral("h ago");
    }
    return prefix + QString::number(seconds / 60) + QStringLiteral("m ago");
}

QFont NoteEditorSession::bodyFont() const
{
    const std::optional<Note> note = m_store->note(m_noteID);
    // Face and size fall back to the settings independently, so a note with its own size but no
    // face still gets the preferred face.
    const QString face = note && note->font ? *note->font : m_settings->fontName();
    const double size = note && note->fontSize ? *note->fontSize : m_settings->textSize();
    return NoteBodyFont::make(face, size);
}

} // namespace pindory
