/*
 * Keeps the All Notes state and turns each change into signals emitted only after the outermost
 * operation ends. Public setters and actions open an Operation and call notify() for each change;
 * the Operation's destructor hands the queue to emitChanges(). The listing is worked out lazily in
 * listed() from shared position caches that notify(filteredNotes) drops. Drafts follow the
 * selection: setSelectedID writes the old note's drafts through persistDraft and loads the new
 * one's, and store changes come back through followStore.
 */
#include "LibraryModel.h"

#include "AppSettings.h"
#include "NoteBodyFont.h"
#include "NotePlacement.h"
#include "NoteStore.h"

#include <algorithm>
#include <utility>

namespace pindory {

namespace {

// The tag field compares as the tags it names ("a,b" and "a, b" are the same).
QString tagsNormalForm(const QString& text)
{
    return LibraryQuery::joinTags(LibraryQuery::parseTags(text));
}

} // namespace

// Holds back the model's signals while an operation runs; the outermost one
// emits them when it ends.
class LibraryModel::Operation {
public:
    explicit Operation(LibraryModel& model)
        : m_model(model)
    {
        // Counts nested operations, so a public method called from another queues its changes into
        // the caller's batch.
        ++m_model.m_operations;
    }
    ~Operation()
    {
        if (--m_model.m_operations == 0) {
            m_model.emitChanges();
        }
    }
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

private:
    LibraryModel& m_model;
};

LibraryModel::LibraryModel(std::shared_ptr<NoteStore> store, std::shared_ptr<AppSettings> settings, NoteOpening* opener,
    Clock& clock, QObject* parent)
    : QObject(parent)
    , m_store(std::move(store))
    , m_settings(std::move(settings))
    , m_clock(clock)
    , m_draftTags(&tagsNormalForm)
    , m_opener(opener)
{
    connect(m_store.get(), &NoteStore::notesChanged, this, &LibraryModel::notesChanged);
    // Both font preferences map to the single bodyFont change, which notify keeps once per batch.
    const auto fontChanged = [this] {
        Operation operation(*this);
        notify(Change::bodyFont);
    };
    connect(m_settings.get(), &AppSettings::fontNameChanged, this, fontChanged);
    connect(m_settings.get(), &AppSettings::textSizeChanged, this, fontChanged);
}

LibraryModel::~LibraryModel() = default;

void LibraryModel::notify(Change change)
{
    // Told at once when no operation runs.
    Operation operation(*this);
    // Every listing change bumps the version and drops all three caches, even when the change is
    // already queued.
    if (change == Change::filteredNotes) {
        ++m_listingVersion;
        m_ordered.reset();
        m_listed.reset();
        m_searched.reset();
    }
    // A list or a font read once after the operation sees every change.
    const bool derived = change == Change::filteredNotes || change == Change::bodyFont;
    if (derived && std::find(m_changes.cbegin(), m_changes.cend(), change) != m_changes.cend()) {
        return;
    }
    m_changes.push_back(change);
}

void LibraryModel::emitChanges()
{
    // A listener may start another operation; it emits its own changes when it ends.
    while (!m_changes.empty()) {
        // Taking the queue before emitting keeps changes that listeners add apart from those being
        // emitted; the loop emits any still left.
        const std::vector<Change> changes = std::exchange(m_changes, {});
        for (const Change change : changes) {
            emitChange(change);
        }
    }
}

void LibraryModel::emitChange(Change change)
{
    // Each signal carries the value at emission time, the last one set in the batch.
    switch (change) {
    case Change::filter:
        Q_EMIT filterChanged(m_filter);
        break;
    case Change::query:
        Q_EMIT queryChanged(m_query);
        break;
    case Change::colorFilter:
        Q_EMIT colorFilterChanged();
        break;
    case Change::sortOrder:
        Q_EMIT sortOrderChanged(m_sortOrder);
        break;
    case Change::editorPresented:
        Q_EMIT editorPresentedChanged(m_editorPresented);
        break;
    case Change::selectedID:
        Q_EMIT selectedIDChanged(m_selectedID);
        break;
    case Change::draftTitle:
        Q_EMIT draftTitleChanged(m_draftTitle.text());
        break;
    case Change::draftBody:
        Q_EMIT draftBodyChanged(m_draftBody.text());
        break;
    case Change::draftTags:
        Q_EMIT draftTagsChanged(m_draftTags.text());
        break;
    case Change::pendingDeleted:
        Q_EMIT pendingDeletedChanged();
        break;
    case Change::filteredNotes:
        Q_EMIT filteredNotesChanged();
        break;
    case Change::bodyFont:
        Q_EMIT bodyFontChanged();
        break;
    }
}

void LibraryModel::notesChanged()
{
    Operation operation(*this);
    // Drafts take up store texts first, so the queued draft changes go out with the list change;
    // the selected note's font may also have changed.
    followStore();
    notify(Change::filteredNotes);
    notify(Change::bodyFont);
}

void LibraryModel::setFilter(LibraryFilter filter)
{
    Operation operation(*this);
    if (filter != m_filter) {
        m_filter = filter;
        notify(Change::filter);
        notify(Change::filteredNotes);
    }
    pruneSelectionIfNeeded();
}

void LibraryModel::setQuery(const QString& query)
{
    if (query == m_query) {
        return;
    }
    Operation operation(*this);
    // notify(filteredNotes) clears all three caches, and the search caches are moved out and back
    // so only m_listed is dropped. Typing "ca" then "cat" lets listed() search just the "ca"
    // results.
    m_query = query;
    // Nothing but the search text changed: the ordered notes and the last
    // listing stay usable.
    auto ordered = std::move(m_ordered);
    auto searched = std::move(m_searched);
    notify(Change::query);
    notify(Change::filteredNotes);
    m_ordered = std::move(ordered);
    m_searched = std::move(searched);
}

void LibraryModel::setColorFilter(const LibraryColorSet& colors)
{
    Operation operation(*this);
    if (colors != m_colorFilter) {
        m_colorFilter = colors;
        notify(Change::colorFilter);
        notify(Change::filteredNotes);
    }
    pruneSelectionIfNeeded();
}

void LibraryModel::toggleColor(NoteColor color)
{
    LibraryColorSet colors = m_colorFilter;
    // erase returns the number removed; zero means the colour was absent, so it is added.
    if (!colors.erase(color)) {
        colors.insert(color);
    }
    setColorFilter(colors);
}

void LibraryModel::setSortOrder(LibrarySortOrder order)
{
    if (order == m_sortOrder) {
        return;
    }
    Operation operation(*this);
    m_sortOrder = order;
    notify(Change::sortOrder);
    notify(Change::filteredNotes);
}

void LibraryModel::setEditorPresented(bool presented)
{
    if (presented == m_editorPresented) {
        return;
    }
    Operation operation(*this);
    m_editorPresented = presented;
    notify(Change::editorPresented);
}

void LibraryModel::setSelectedID(const QUuid& id)
{
    if (id == m_selectedID) {
        return;
    }
    Operation operation(*this);
    // The old id is kept because persistDraft writes only when it matches the note the drafts
    // hold.
    const QUuid old = std::exchange(m_selectedID, id);
    notify(Change::selectedID);
    notify(Change::bodyFont);
    // The drafts still hold the old note's texts.
    persistDraft(old);
    loadDraft(m_selectedID);
}

void LibraryModel::setDraftTitle(const QString& title)
{
    // The draft setters open no Operation themselves; notify's own Operation emits at once unless
    // an operation is running.
    if (m_draftTitle.edit(title)) {
        notify(Change::draftTitle);
    }
}

void LibraryModel::setDraftBody(const QString& body)
{
    if (m_draftBody.edit(body)) {
        notify(Change::draftBody);
    }
}

void LibraryModel::setDraftTags(const QString& tags)
{
    if (m_draftTags.edit(tags)) {
        notify(Change::draftTags);
    }
}

void LibraryModel::setPendingDeleted(const std::optional<Note>& note)
{
    // The whole note is compared, so deleting the same unchanged note twice records no change
    // here.
    if (note == m_pendingDeleted) {
        return;
    }
    Operation operation(*this);
    m_pendingDeleted = note;
    notify(Change::pendingDeleted);
}

qsizetype LibraryModel::Listing::indexOf(const QUuid& id) const
{
    // A linear scan comparing the ids of store notes at each listed position.
    const auto found = std::find_if(
        m_positions->cbegin(), m_positions->cend(), [&](qsizetype at) { return m_notes->at(at).id == id; });
    return found == m_positions->cend() ? -1 : static_cast<qsizetype>(found - m_positions->cbegin());
}

LibraryModel::Listing LibraryModel::listed() const
{
    const QList<Note>& notes = m_store->notes();
    // Cached until notify drops it; the first read after a change rebuilds only what is missing.
    if (!m_listed) {
        if (!m_ordered) {
            m_ordered = std::make_shared<const std::vector<qsizetype>>(
                LibraryQuery::ordered(notes, m_filter, m_colorFilter, m_sortOrder));
        }
        // A blank or whitespace-only query shares the ordered vector as the listing.
        if (NotePlacement::trimmed(m_query).isEmpty()) {
            m_listed = m_ordered;
        } else {
            // The notes a search for the text typed before lists, searched
            // again, are those a search of every ordered note lists, in the
            // same order.
            const bool narrowing = m_searched && LibraryQuery::narrows(m_searchedQuery, m_query);
            m_listed = std::make_shared<const std::vector<qsizetype>>(
                LibraryQuery::searched(notes, narrowing ? *m_searched : *m_ordered, m_query));
        }
        // Recorded even for a blank query, so the next typed query can narrow from it.
        m_searched = m_listed;
        m_searchedQuery = m_query;
    }
    // The Listing points at the store's notes by address and shares the positions vector.
    return Listing(notes, m_listed);
}

QList<Note> LibraryModel::filteredNotes() const
{
    const Listing listing = listed();
    QList<Note> notes;
    notes.reserve(listing.size());
    for (qsizetype i = 0; i < listing.size(); ++i) {
        notes.append(listing.at(i));
    }
    return notes;
}

QString LibraryModel::emptyListMessage() const
{
    const QString noNotes = QStringLiteral("No notes yet.");
    // The checks run in order: an empty store first, then active search or colours, then the state
    // filter. For example, the archived filter with no query or colours gives "No archived notes."
    if (m_store->notes().isEmpty()) {
        return noNotes;
    }
    if (!NotePlacement::trimmed(m_query).isEmpty() || !m_colorFilter.empty()) {
        return QStringLiteral("No notes match. Clear a colour or the search.");
    }
    switch (m_filter) {
    case LibraryFilter::all:
        return noNotes;
    case LibraryFilter::archived:
        return QStringLiteral("No archived notes.");
    case LibraryFilter::active:
        return QStringLiteral("No active notes.");
    }
    return noNotes;
}

QFont LibraryModel::bodyFont() const
{
    const std::optional<Note> note = m_selectedID.isNull() ? std::nullopt : m_store->note(m_selectedID);
    // Face and size fall back separately; a note with its own face but no size uses the
    // preferences' size.
    const QString face = note && note->font ? *note->font : m_settings->fontName();
    const double size = note && note->fontSize ? *note->fontSize : m_settings->textSize();
    return NoteBodyFont::make(face, size);
}

void LibraryModel::scheduleAutosave()
{
    // The previous task is dropped first, so the delay counts from the last call.
    m_autosaveTask.reset();
    m_autosaveTask = m_clock.schedule(autosaveDelay, [model = QPointer<LibraryModel>(this)] {
        // The QPointer makes the task do nothing if the model is gone; otherwise it writes the
        // drafts of whichever note is selected when it fires.
        if (model) {
            Operation autosave(*model);
            model->persistDraft(model->m_selectedID);
        }
    });
}

void LibraryModel::flush()
{
    Operation operation(*this);
    m_autosaveTask.reset();
    persistDraft(m_selectedID);
}

void LibraryModel::closeEditor()
{
    if (!m_editorPresented) {
        return;
    }
    Operation operation(*this);
    // Drafts are written before the overlay hides, so listeners of editorPresentedChanged read
    // saved texts.
    flush();
    setEditorPresented(false);
}

void LibraryModel::openNote(const QUuid& id)
{
    Operation operation(*this);
    // The drafts written are the selected note's, not necessarily those of id.
    flush();
    setEditorPresented(false);
    if (m_opener) {
        m_opener->openNote(id);
    }
}

void LibraryModel::createNote(const Screen& screen)
{
    Operation operation(*this);
    closeEditor();
    if (m_opener) {
        m_opener->createAndOpenNote(screen);
    }
    const Listing listing = listed();
    // The first listed note is chosen, or no selection when nothing is listed.
    setSelectedID(listing.isEmpty() ? QUuid() : listing.first().id);
}

void LibraryModel::togglePin()
{
    if (m_selectedID.isNull()) {
        return;
    }
    // The store is touched only when the selected note exists; any store signal during the write
    // is batched.
    if (const std::optional<Note> note = m_store->note(m_selectedID)) {
        Operation operation(*this);
        m_store->setPinned(m_selectedID, !note->pinned);
    }
}

void LibraryModel::setColor(NoteColor color, const QUuid& id)
{
    if (m_store->note(id)) {
        Operation operation(*this);
        m_store->updateColor(id, color);
    }
}

void LibraryModel::archiveOrRestore(const QUuid& id)
{
    const std::optional<Note> note = m_store->note(id);
    if (!note) {
        return;
    }
    Operation operation(*this);
    if (id == m_selectedID) {
        // The selected note's texts are written before its state changes.
        persistDraft(id);
    }
    if (note->state == NoteState::archived) {
        m_store->restore(id);
    } else {
        m_store->archive(id);
    }
    // For example, archiving the selected note under the Active filter closes the editor and
    // clears the selection.
    pruneSelectionIfNeeded();
}

void LibraryModel::deleteNote(const QUuid& id)
{
    Operation operation(*this);
    if (!id.isNull() && id == m_selectedID) {
        // The deleted (and restorable) note keeps the editor's last texts.
        persistDraft(id);
    }
    const std::optional<Note> note = m_store->note(id);
    if (!note) {
        return;
    }
    const bool wasSelected = id == m_selectedID;
    const bool editorWasShown = m_editorPresented;
    // The successor is found while the note is still listed.
    const QUuid next = wasSelected ? nextID(id) : m_selectedID;

    m_undoTask.reset();
    // Passing through nullopt records a pendingDeleted change even when the new note equals the
    // old pending one.
    setPendingDeleted(std::nullopt);
    setPendingDeleted(note);
    m_store->deleteNote(id);
    if (wasSelected && editorWasShown) {
        setEditorPresented(false);
    }
    if (wasSelected) {
        setSelectedID(next);
    }
    // After undoPeriod, 10, the offer lapses and pendingDeleted is cleared.
    m_undoTask = m_clock.schedule(undoPeriod, [model = QPointer<LibraryModel>(this)] {
        if (model) {
            Operation expiry(*model);
            model->m_undoTask.reset();
            model->setPendingDeleted(std::nullopt);
        }
    });
}

void LibraryModel::undoDelete()
{
    Operation operation(*this);
    m_undoTask.reset();
    if (!m_pendingDeleted) {
        return;
    }
    const Note note = *m_pendingDeleted;
    setPendingDeleted(std::nullopt);
    m_store->reinsert(note);
    // Selecting the reinserted note reloads the drafts from its stored texts.
    setSelectedID(note.id);
}

void LibraryModel::persistDraft(const QUuid& id)
{
    // Only the note the drafts were loaded for is written; a null or different id is ignored.
    if (id.isNull() || id != m_draftID) {
        return;
    }
    const std::optional<Note> note = m_store->note(id);
    if (!note) {
        return;
    }
    // Decided and copied before the write, which takes every changed text at
    // once: it notifies observers, who may read the drafts, and this model
    // follows the store.
    const bool writeTitle = m_draftTitle.needsWrite(note->title);
    const bool writeBody = m_draftBody.needsWrite(note->body);
    // The tags are compared in joined form and parsed back into a list only for the write.
    const bool writeTags = m_draftTags.needsWrite(LibraryQuery::joinTags(note->tags));
    NoteStore::Texts texts;
    if (writeTitle) {
        texts.title = m_draftTitle.text();
    }
    if (writeBody) {
        texts.body = m_draftBody.text();
    }
    if (writeTags) {
        texts.tags = LibraryQuery::parseTags(m_draftTags.text());
    }
    m_store->updateTexts(id, texts);
    if (writeTitle || writeBody || writeTags) {
        // The drafts count as saved once the store holds them.
        followStore();
    }
}

void LibraryModel::loadDraft(const QUuid& id)
{
    const std::optional<Note> note = id.isNull() ? std::nullopt : m_store->note(id);
    // A missing note leaves no draft note and empty drafts, so later writes are skipped.
    m_draftID = note ? id : QUuid();
    if (m_draftTitle.load(note ? note->title : QString())) {
        notify(Change::draftTitle);
    }
    if (m_draftBody.load(note ? note->body : QString())) {
        notify(Change::draftBody);
    }
    if (m_draftTags.load(note ? LibraryQuery::joinTags(note->tags) : QString())) {
        notify(Change::draftTags);
    }
}

void LibraryModel::followStore()
{
    const std::optional<Note> note = m_draftID.isNull() ? std::nullopt : m_store->note(m_draftID);
    if (!note) {
        return;
    }
    // All three drafts are updated before any change is queued.
    const bool titleTaken = m_draftTitle.follow(note->title);
    const bool bodyTaken = m_draftBody.follow(note->body);
    const bool tagsTaken = m_draftTags.follow(LibraryQuery::joinTags(note->tags));
    if (titleTaken) {
        notify(Change::draftTitle);
    }
    if (bodyTaken) {
        notify(Change::draftBody);
    }
    if (tagsTaken) {
        notify(Change::draftTags);
    }
}

void LibraryModel::pruneSelectionIfNeeded()
{
    if (m_selectedID.isNull()) {
        return;
    }
    const std::optional<Note> note = m_store->note(m_selectedID);
    if (!note) {
        return;
    }
    // For example, a colour set of {yellow} with a blue selected note drops the selection; an
    // empty set admits every colour.
    const bool fits = LibraryQuery::matchesFilter(*note, m_filter)
        && (m_colorFilter.empty() || m_colorFilter.contains(note->color));
    if (fits) {
        return;
    }
    if (m_editorPresented) {
        // The texts are written before the editor hides and the selection is cleared.
        flush();
        setEditorPresented(false);
    }
    setSelectedID(QUuid());
}

QUuid LibraryModel::nextID(const QUuid& id) const
{
    // With listing [A, B, C]: B gives C, C gives B, a lone A gives no selection, and an unlisted
    // id gives A.
    const Listing list = listed();
    if (list.isEmpty()) {
        return QUuid();
    }
    const qsizetype i = list.indexOf(id);
    if (i < 0) {
        return list.first().id;
    }
    if (i + 1 < list.size()) {
        return list.at(i + 1).id;
    }
    if (i == 0) {
        return QUuid();
    }
    return list.at(i - 1).id;
}

} // namespace pindory
