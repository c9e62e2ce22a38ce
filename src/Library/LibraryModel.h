#pragma once

#include "Clock.h"
#include "DelayedTask.h"
#include "DraftText.h"
#include "LibraryFilter.h"
#include "LibraryQuery.h"
#include "LibrarySortOrder.h"
#include "Note.h"
#include "NoteColor.h"
#include "NoteOpening.h"
#include "Screen.h"

#include <QFont>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

namespace pindory {

class AppSettings;
class NoteStore;

// The state behind the All Notes window: the filter, search, colour and sort
// choices, the selected note, whether the editor overlay is shown, the editor's
// draft texts with their debounced autosave, and the last deleted note while its
// undo is offered. Notes are read from the store and changed only through its
// operations; opening or creating a note in its own window is asked of the shell
// through NoteOpening. Main thread only.
//
// The drafts are written only where the user changed them since they were
// loaded or last written; a draft with no unsaved change takes up a text that
// another editor of the note (its own window) changed in the store.
//
// Each stored property has one change signal, emitted only when the value
// changes. Setting the filter or the colour set always re-checks the selection,
// even when the value is the same. A null QUuid means "no selection".
//
// An operation emits its signals once it has finished and the model is
// consistent again: the selection pruned, the drafts written and reloaded, so
// a listener never sees half an update. The listed notes are worked out once
// per change of what they depend on, when first read.
class LibraryModel : public QObject {
    Q_OBJECT
public:
    static constexpr double autosaveDelay = 0.25;
    static constexpr double undoPeriod = 10;

    LibraryModel(std::shared_ptr<NoteStore> store, std::shared_ptr<AppSettings> settings, NoteOpening* opener,
        Clock& clock, QObject* parent = nullptr);
    ~LibraryModel() override;

    const std::shared_ptr<NoteStore>& store() const { return m_store; }
    const std::shared_ptr<AppSettings>& settings() const { return m_settings; }

    LibraryFilter filter() const { return m_filter; }
    // Then drops a selection that the new filter hides.
    void setFilter(LibraryFilter filter);
    QString query() const { return m_query; }
    void setQuery(const QString& query);
    const LibraryColorSet& colorFilter() const { return m_colorFilter; }
    // Then drops a selection that the new colours hide.
    void setColorFilter(const LibraryColorSet& colors);
    // Adds the colour to the colour set, or removes it when present.
    void toggleColor(NoteColor color);
    LibrarySortOrder sortOrder() const { return m_sortOrder; }
    void setSortOrder(LibrarySortOrder order);
    bool isEditorPresented() const { return m_editorPresented; }
    void setEditorPresented(bool presented);
    // Null when nothing is selected.
    QUuid selectedID() const { return m_selectedID; }
    // A change writes the drafts to the previously selected note and loads the
    // new note's texts into the drafts.
    void setSelectedID(const QUuid& id);
    QString draftTitle() const { return m_draftTitle.text(); }
    void setDraftTitle(const QString& title);
    QString draftBody() const { return m_draftBody.text(); }
    void setDraftBody(const QString& body);
    // Tags joined by ", ".
    QString draftTags() const { return m_draftTags.text(); }
    void setDraftTags(const QString& tags);
    // The note deleted last, as it was before deletion, while its undo is offered.
    const std::optional<Note>& pendingDeleted() const { return m_pendingDeleted; }

    // The listed notes in listed order, read where the store holds them: a
    // view that holds until the store, the filter, the query, the colours or
    // the sort order next change.
    class Listing {
    public:
        Listing(const QList<Note>& notes, std::shared_ptr<const std::vector<qsizetype>> positions)
            : m_notes(&notes)
            , m_positions(std::move(positions))
        {
        }
        qsizetype size() const { return static_cast<qsizetype>(m_positions->size()); }
        bool isEmpty() const { return m_positions->empty(); }
        const Note& at(qsizetype index) const { return m_notes->at((*m_positions)[static_cast<std::size_t>(index)]); }
        const Note& first() const { return at(0); }
        const Note& last() const { return at(size() - 1); }
        // The place of the note in the listing, else -1.
        qsizetype indexOf(const QUuid& id) const;

    private:
        const QList<Note>* m_notes;
        std::shared_ptr<const std::vector<qsizetype>> m_positions;
    };
    // The listed notes; filteredNotesChanged tells when they may differ.
    Listing listed() const;
    // Counts the changes of what the listing depends on: a listener of
    // another signal that sees a count other than the one it last saw knows
    // that the listing changed and that filteredNotesChanged is still to come.
    quint64 listingVersion() const { return m_listingVersion; }
    // The same, copied.
    QList<Note> filteredNotes() const;
    // What an empty list shows; read it only when filteredNotes() is empty.
    QString emptyListMessage() const;
    // The editor's body font for the selected note: its own face and size where
    // it has them, else the preferences'.
    QFont bodyFont() const;

    // (Re)starts the 0.25 s after which the drafts are written; call it after each edit.
    void scheduleAutosave();
    // Writes the drafts of the selected note now and cancels the pending autosave.
    void flush();
    // Writes the drafts and hides the editor overlay; nothing when it is hidden.
    void closeEditor();
    // Writes the drafts, hides the overlay and asks the shell to open the note in
    // its own window. The selection stays.
    void openNote(const QUuid& id);
    // Closes the editor, asks the shell to create and open a note on the screen,
    // then selects the first listed note.
    void createNote(const Screen& screen);
    // Flips the pinned flag of the selected note.
    void togglePin();
    // Sets a note's colour (written even when it is the same colour).
    void setColor(NoteColor color, const QUuid& id);
    // Archives an active note or restores an archived one.
    void archiveOrRestore(const QUuid& id);
    // Deletes a note at once and offers its undo for 10 seconds.
    void deleteNote(const QUuid& id);
    // Puts the last deleted note back and selects it; nothing when no undo is offered.
    void undoDelete();

Q_SIGNALS:
    void filterChanged(pindory::LibraryFilter filter);
    void queryChanged(const QString& query);
    void colorFilterChanged();
    void sortOrderChanged(pindory::LibrarySortOrder order);
    void editorPresentedChanged(bool presented);
    void selectedIDChanged(const QUuid& id);
    void draftTitleChanged(const QString& title);
    void draftBodyChanged(const QString& body);
    void draftTagsChanged(const QString& tags);
    void pendingDeletedChanged();
    // The store's notes, the filter, the query, the colours or the sort order
    // changed: filteredNotes() and emptyListMessage() may read differently.
    void filteredNotesChanged();
    // The selection, the store's notes or the font preferences changed:
    // bodyFont() may read differently.
    void bodyFontChanged();

private:
    class Operation;
    // What changed, to be told once the operation has finished.
    enum class Change {
        filter,
        query,
        colorFilter,
        sortOrder,
        editorPresented,
        selectedID,
        draftTitle,
        draftBody,
        draftTags,
        pendingDeleted,
        filteredNotes,
        bodyFont,
    };
    void notify(Change change);
    void emitChange(Change change);
    void emitChanges();
    void notesChanged();
    void persistDraft(const QUuid& id);
    void loadDraft(const QUuid& id);
    // Takes up the draft note's texts changed in the store where nothing unsaved is held.
    void followStore();
    void pruneSelectionIfNeeded();
    QUuid nextID(const QUuid& id) const;
    void setPendingDeleted(const std::optional<Note>& note);

    std::shared_ptr<NoteStore> m_store;
    std::shared_ptr<AppSettings> m_settings;
    Clock& m_clock;
    LibraryFilter m_filter = LibraryFilter::all;
    QString m_query;
    LibraryColorSet m_colorFilter;
    LibrarySortOrder m_sortOrder = LibrarySortOrder::updated;
    bool m_editorPresented = false;
    QUuid m_selectedID;
    // The note whose texts the drafts hold (the selection, except inside a change of it).
    QUuid m_draftID;
    DraftText m_draftTitle;
    DraftText m_draftBody;
    DraftText m_draftTags;
    std::optional<Note> m_pendingDeleted;
    QPointer<NoteOpening> m_opener;
    std::unique_ptr<DelayedTask> m_autosaveTask;
    std::unique_ptr<DelayedTask> m_undoTask;
    // Positions in the store's notes, worked out when first read after a change.
    // The notes passing the filter and the colours, in listed order; kept
    // while only the search text changes.
    mutable std::shared_ptr<const std::vector<qsizetype>> m_ordered;
    // Those of them the search text finds: the listing.
    mutable std::shared_ptr<const std::vector<qsizetype>> m_listed;
    // The listing last worked out and the search text it was found for, kept
    // while only the search text changes: a search that narrows it (one more
    // letter typed) looks only at the notes it lists.
    mutable std::shared_ptr<const std::vector<qsizetype>> m_searched;
    mutable QString m_searchedQuery;
    quint64 m_listingVersion = 0;
    int m_operations = 0;
    std::vector<Change> m_changes;
};

} // namespace pindory
