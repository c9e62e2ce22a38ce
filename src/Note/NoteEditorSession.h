#pragma once

#include "Clock.h"
#include "DelayedTask.h"
#include "DraftText.h"
#include "NoteColor.h"

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

namespace pindory {

class AppSettings;
class NoteStore;
class NoteTextView;

// The editing state of one open note window: the title and body as typed, the
// autosave that writes them to the store 0.25 s after the last edit, the saved
// status text, the body font, and the requests the session passes on to the
// body editor (take focus, insert a checklist item) and to its window (close,
// delete). Every write goes through the store's update operations.
//
// The session writes only what the user changed since it last loaded or wrote
// the note, and takes up a title or body changed elsewhere (another editor of
// the same note) when it holds no unsaved change of that text. Main thread only.
class NoteEditorSession : public QObject {
    Q_OBJECT
public:
    static constexpr double autosaveDelay = 0.25;

    // Title and body start as the note's, or empty when the store has no such note.
    NoteEditorSession(const QUuid& noteID, std::shared_ptr<NoteStore> store, std::shared_ptr<AppSettings> settings,
        Clock& clock, QObject* parent = nullptr);
    ~NoteEditorSession() override;

    QUuid noteID() const { return m_noteID; }
    const std::shared_ptr<NoteStore>& store() const { return m_store; }
    const std::shared_ptr<AppSettings>& settings() const { return m_settings; }

    // Each setter signals only when the value changes. Setting a text is the
    // user's edit; a text taken up from the store signals as well.
    QString title() const { return m_title.text(); }
    void setTitle(const QString& title);
    QString body() const;
    void setBody(const QString& body);
    // The user's edit of the body, handed over lazily: the session reads the
    // editor's text when it needs it (body(), a flush, a change in the store),
    // so a keystroke copies nothing. The editor already shows that text:
    // bodyChanged is not signalled for it. An editor that goes away hands its
    // text over first (by asking body()).
    void setBodyEdited(const NoteTextView* editor);
    // When the store last wrote a change of this session to the database
    // (seconds since 1970); none before the first.
    std::optional<double> lastSavedAt() const { return m_lastSavedAt; }
    // The store holds the session's last change but cannot write it to the
    // database yet (another program holds its lock, or the write fails); it
    // is pending there and written later, also after the window has closed.
    bool isWaitingToBeSaved() const { return m_waitingToBeSaved; }

    // Asks the body editor to take keyboard focus, or to insert a checklist
    // item at its caret: signals bodyFocusRequested() or checklistItemRequested().
    void requestBodyFocus();
    void requestChecklistItem();
    // Asks the host window to close, or to delete the note: signals
    // closeRequested() or deleteRequested(); nothing happens without a window.
    void requestClose();
    void requestDelete();

    // Restarts the 0.25 s delay after which pending edits are written.
    void scheduleAutosave();
    // Writes the title and then the body, each only when the user changed it
    // since the session last loaded or wrote it and it differs from the stored
    // note; does nothing when the note no longer exists. Text that the store
    // cannot write to the database yet stays pending in the store, which
    // tries again; nothing is lost when the session goes away.
    void flush();
    // Sets the note's colour in the store at once (no flush, no saved time).
    void setColor(NoteColor color);
    // "Saved • now", "Saved • 12s ago", "Saved • 3m ago", "Saved • 5h ago", or
    // "" before the first write; "Not saved yet" while the last change waits
    // to be written. at is the caller's current time.
    QString savedLabel(double at) const;
    // The note's own face and size where it has them, else the preferences'.
    QFont bodyFont() const;

Q_SIGNALS:
    void titleChanged(const QString& title);
    void bodyChanged(const QString& body);
    // lastSavedAt() or isWaitingToBeSaved() changed.
    void lastSavedAtChanged();
    void bodyFocusRequested();
    void checklistItemRequested();
    void closeRequested();
    void deleteRequested();
    // The face or size that bodyFont() is made from may have changed.
    void bodyFontChanged();

private:
    // Takes up texts changed in the store where nothing unsaved is held.
    void followStore();
    // The store wrote (or could not write) what waited.
    void followPendingWrites();
    // Reads a body edit handed over lazily into the draft.
    void takeEditedBody() const;

    QUuid m_noteID;
    std::shared_ptr<NoteStore> m_store;
    std::shared_ptr<AppSettings> m_settings;
    Clock& m_clock;
    DraftText m_title;
    mutable DraftText m_body;
    // The editor holding a body edit not yet read, if any.
    mutable QPointer<const NoteTextView> m_editedBody;
    bool m_flushing = false;
    bool m_storeChangedWhileFlushing = false;
    std::optional<double> m_lastSavedAt;
    // A change of the session's texts is in the store, not yet written.
    bool m_writing = false;
    bool m_waitingToBeSaved = false;
    std::unique_ptr<DelayedTask> m_autosaveTask;
};

} // namespace pindory
