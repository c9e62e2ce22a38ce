/*
 * Exercises the library model against an in-memory note store, a manual clock and a fake shell
 * that records the opens it is asked for. Each test adds notes a second apart so the newest-first
 * order is known. It then drives selection, drafts, filters, search, deletion and undo through the
 * model, reading results back from the store and from signal spies. Autosave and the undo window
 * advance only when the test moves the clock, so each timing check names its exact fraction of a
 * second. A spy on the store's change signal counts writes.
 */
#include "LibraryModel.h"
#include "AppSettings.h"
#include "FakeLoginItemService.h"
#include "FakeNoteOpening.h"
#include "FakeSecretStore.h"
#include "ManualClock.h"
#include "NoteBodyFont.h"
#include "NoteStore.h"

#include <QFontInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace pindory {
namespace {

class LibraryModelTest : public ::testing::Test {
protected:
    // Rebuilds store, settings, opener, model and spy; the deletion test calls this again per case
    // for a fresh store. The clock and fakes are members and are not reset.
    void SetUp() override
    {
        // The model holds its own shared references to the store and settings, and only a raw
        // pointer to the opener.
        store = std::make_shared<NoteStore>(NoteStore::inMemory, secrets, clock);
        settings = std::make_shared<AppSettings>(store, loginItems);
        opener = std::make_unique<test::FakeNoteOpening>();
        model = std::make_unique<LibraryModel>(store, settings, opener.get(), clock);
        // Counts every notesChanged the store emits; tests use it as the number of writes.
        writes = std::make_unique<QSignalSpy>(store.get(), &NoteStore::notesChanged);
    }

    // A note one second newer than the previous one.
    QUuid add(const QString& title, NoteColor color = NoteColor::yellow, const QString& body = QString(),
        const QStringList& tags = {})
    {
        // The one-second step gives each added note a later timestamp than the last, so under the
        // default updated order the newest note lists first.
        clock.advance(1);
        const QUuid id = store->createNote(color, Rect { 100, 100, 280, 360 }, QStringLiteral("0")).id;
        store->updateTitle(id, title);
        if (!body.isEmpty()) {
            store->updateBody(id, body);
        }
        if (!tags.isEmpty()) {
            store->updateTags(id, tags);
        }
        // The create and update calls above each write, so the count is reset to let each test
        // count only its own writes.
        writes->clear();
        return id;
    }

    // Dereferences without a check; only called for ids the store still holds.
    Note stored(const QUuid& id) const { return *store->note(id); }

    QStringList listedTitles() const
    {
        QStringList result;
        for (const Note& note : model->filteredNotes()) {
            result << note.title;
        }
        return result;
    }

    // A card's single tap: select, then show the editor.
    void openEditor(const QUuid& id)
    {
        model->setSelectedID(id);
        model->setEditorPresented(true);
    }

    ManualClock clock;
    FakeSecretStore secrets;
    test::FakeLoginItemService loginItems;
    std::shared_ptr<NoteStore> store;
    std::shared_ptr<AppSettings> settings;
    std::unique_ptr<test::FakeNoteOpening> opener;
    std::unique_ptr<LibraryModel> model;
    std::unique_ptr<QSignalSpy> writes;
};

// A fresh model over an empty store: everything filter, no query or colours, updated order, no
// selection, no drafts and no undo offer.
TEST_F(LibraryModelTest, StartsFromTheDefaults)
{
    EXPECT_EQ(model->filter(), LibraryFilter::all);
    EXPECT_EQ(model->query(), QString());
    EXPECT_TRUE(model->colorFilter().empty());
    EXPECT_EQ(model->sortOrder(), LibrarySortOrder::updated);
    EXPECT_FALSE(model->isEditorPresented());
    EXPECT_TRUE(model->selectedID().isNull());
    EXPECT_EQ(model->draftTitle(), QString());
    EXPECT_FALSE(model->pendingDeleted());
    EXPECT_TRUE(model->filteredNotes().isEmpty());
}

TEST_F(LibraryModelTest, SelectingLoadsTheDraftsAndReselectingDoesNothing)
{
    const QUuid id = add(QStringLiteral("Shopping"), NoteColor::green, QStringLiteral("- [ ] milk"),
        { QStringLiteral("home"), QStringLiteral("errands") });
    // Selecting loads all three drafts from the store; the tags are joined with a comma and a
    // space.
    model->setSelectedID(id);
    EXPECT_EQ(model->draftTitle(), QStringLiteral("Shopping"));
    EXPECT_EQ(model->draftBody(), QStringLiteral("- [ ] milk"));
    EXPECT_EQ(model->draftTags(), QStringLiteral("home, errands"));

    model->setDraftTitle(QStringLiteral("edited"));
    QSignalSpy selection(model.get(), &LibraryModel::selectedIDChanged);
    // Selecting the same id again emits nothing, writes nothing and keeps the edited draft.
    model->setSelectedID(id);
    EXPECT_EQ(selection.count(), 0);
    EXPECT_EQ(writes->count(), 0) << "reselecting writes nothing";
    EXPECT_EQ(model->draftTitle(), QStringLiteral("edited")) << "and reloads nothing";

    // Clearing the selection writes the pending edit first, then empties every draft.
    model->setSelectedID(QUuid());
    EXPECT_EQ(stored(id).title, QStringLiteral("edited"));
    EXPECT_EQ(model->draftTitle(), QString());
    EXPECT_EQ(model->draftBody(), QString());
    EXPECT_EQ(model->draftTags(), QString());
}

TEST_F(LibraryModelTest, AutosaveWritesOnceAQuarterSecondAfterTheLastEditAndOnlyChangedFields)
{
    const QUuid id = add(QStringLiteral("Shopping"), NoteColor::yellow, QStringLiteral("milk"));
    openEditor(id);
    const double before = stored(id).updatedAt;

    // Two edits 0.2 s apart: the second schedule restarts the 0.25 s wait, so the write is due at
    // 0.45 s, not 0.25 s.
    model->setDraftTitle(QStringLiteral("Shop"));
    model->scheduleAutosave();
    clock.advance(0.2);
    model->setDraftTitle(QStringLiteral("Shopping list"));
    model->scheduleAutosave();
    clock.advance(0.249);
    EXPECT_EQ(writes->count(), 0) << "a later edit postpones the write";
    clock.advance(0.001);
    // Exactly one store write, because only the title differs from what is stored; the body is
    // left untouched.
    EXPECT_EQ(writes->count(), 1) << "only the title changed";
    EXPECT_EQ(stored(id).title, QStringLiteral("Shopping list"));
    EXPECT_EQ(stored(id).body, QStringLiteral("milk"));
    EXPECT_GT(stored(id).updatedAt, before);

    // Same tags with other spacing and a trailing comma: nothing to write.
    model->setDraftTags(QStringLiteral("a, b"));
    // flush writes at once, with no wait for the delay.
    model->flush();
    EXPECT_EQ(stored(id).tags, QStringList({ "a", "b" }));
    writes->clear();
    // Spaces and a trailing comma around the same two tags parse to a and b again, so a whole
    // second passes with no write.
    model->setDraftTags(QStringLiteral("  a ,b,  "));
    model->scheduleAutosave();
    clock.advance(1);
    EXPECT_EQ(writes->count(), 0);
    model->setDraftTags(QStringLiteral("a, b, c"));
    model->flush();
    EXPECT_EQ(stored(id).tags, QStringList({ "a", "b", "c" }));
    // The turn ends, and the store writes the flush.
    clock.advance(0);
    // Nothing remains on the clock, so the autosave scheduled before the flush is gone.
    EXPECT_EQ(clock.pendingCount(), 0) << "flush cancels the pending autosave";
}

TEST_F(LibraryModelTest, DraftsTakeUpTextsWrittenElsewhereUnlessTheyHoldAnEdit)
{
    const QUuid id = add(QStringLiteral("Plan"), NoteColor::yellow, QStringLiteral("milk"), { QStringLiteral("home") });
    const QUuid other = add(QStringLiteral("Other"));
    openEditor(id);
    QSignalSpy bodies(model.get(), &LibraryModel::draftBodyChanged);

    // Written elsewhere (the note's own window) while nothing is unsaved here.
    store->updateBody(id, QStringLiteral("milk, eggs"));
    // With no unsaved edit here, a body written straight to the store replaces the draft and emits
    // one draftBodyChanged.
    EXPECT_EQ(model->draftBody(), QStringLiteral("milk, eggs"));
    EXPECT_EQ(bodies.count(), 1);
    // Another note's changes leave the drafts alone.
    store->updateBody(other, QStringLiteral("unrelated"));
    EXPECT_EQ(model->draftBody(), QStringLiteral("milk, eggs"));

    // An unsaved title stays; the tags written elsewhere are taken up.
    model->setDraftTitle(QStringLiteral("Mine"));
    // The title draft holds an edit, so the store's title is ignored. The tags draft is unchanged,
    // so it takes the written tags.
    store->updateTitle(id, QStringLiteral("Theirs"));
    store->updateTags(id, { QStringLiteral("work") });
    EXPECT_EQ(model->draftTitle(), QStringLiteral("Mine"));
    EXPECT_EQ(model->draftTags(), QStringLiteral("work"));
    writes->clear();
    model->flush();
    // Only the edited title differs from the store, so the flush is a single write.
    EXPECT_EQ(writes->count(), 1) << "the title alone";
    EXPECT_EQ(stored(id).title, QStringLiteral("Mine"));
    EXPECT_EQ(stored(id).body, QStringLiteral("milk, eggs"));
    EXPECT_EQ(stored(id).tags, QStringList { QStringLiteral("work") });

    // A tag field being typed keeps its text when the store holds the same tags.
    model->setDraftTags(QStringLiteral("work, "));
    model->scheduleAutosave();
    clock.advance(1);
    // A store change that would reload drafts must not reset the half-typed tag text to "work".
    store->updateBody(id, QStringLiteral("milk"));
    EXPECT_EQ(model->draftTags(), QStringLiteral("work, "));
    model->setDraftTags(QStringLiteral("work, car"));
    model->flush();
    EXPECT_EQ(stored(id).tags, (QStringList { QStringLiteral("work"), QStringLiteral("car") }));
}

TEST_F(LibraryModelTest, SelectingAnotherCardWritesTheFirstNoteBeforeLoadingTheSecond)
{
    const QUuid first = add(QStringLiteral("first"));
    const QUuid second = add(QStringLiteral("second"));
    openEditor(first);
    model->setDraftTitle(QStringLiteral("first, edited"));
    model->scheduleAutosave();

    QString storedWhenLoaded;
    QObject context;
    // Runs when the second note's title is loaded into the draft, and records what the store held
    // for the first note at that moment.
    QObject::connect(model.get(), &LibraryModel::draftTitleChanged, &context,
        [&](const QString&) { storedWhenLoaded = stored(first).title; });
    model->setSelectedID(second);
    // The first note's edit was already stored when the second note's drafts arrived, so the write
    // comes before the load.
    EXPECT_EQ(storedWhenLoaded, QStringLiteral("first, edited"));
    EXPECT_EQ(model->draftTitle(), QStringLiteral("second"));

    writes->clear();
    clock.advance(0.25);
    // The autosave scheduled for the first note still fires at 0.25 s. It compares the second
    // note's drafts with the store, finds no difference and writes nothing.
    EXPECT_EQ(writes->count(), 0) << "the old autosave finds the second note's drafts unchanged";
}

TEST_F(LibraryModelTest, FiltersThatHideTheSelectionDropItAndCloseTheEditor)
{
    const QUuid note = add(QStringLiteral("active note"), NoteColor::blue);
    openEditor(note);
    model->setDraftBody(QStringLiteral("typed"));
    model->scheduleAutosave();

    QSignalSpy filterSignals(model.get(), &LibraryModel::filterChanged);
    // The filter is already all, so no signal; the assignment alone does not close anything here.
    model->setFilter(LibraryFilter::all);
    EXPECT_EQ(filterSignals.count(), 0) << "same value notifies nobody";
    model->setFilter(LibraryFilter::active);
    EXPECT_EQ(model->selectedID(), note);
    EXPECT_TRUE(model->isEditorPresented());

    // A search that lists nothing keeps the selection and the editor; only filters that hide the
    // note drop them.
    model->setQuery(QStringLiteral("nothing matches"));
    EXPECT_TRUE(model->filteredNotes().isEmpty());
    EXPECT_EQ(model->selectedID(), note) << "the search does not drop the selection";
    EXPECT_TRUE(model->isEditorPresented());
    model->setQuery(QString());

    // Archived hides an active note: the typed body is written, the editor closes and the
    // selection and drafts are cleared.
    model->setFilter(LibraryFilter::archived);
    EXPECT_EQ(stored(note).body, QStringLiteral("typed")) << "the drafts were written first";
    EXPECT_FALSE(model->isEditorPresented());
    EXPECT_TRUE(model->selectedID().isNull());
    EXPECT_EQ(model->draftBody(), QString());

    model->setFilter(LibraryFilter::all);
    openEditor(note);
    // The colour set now holds only yellow, and the note is blue, so it is hidden and the
    // selection dropped.
    model->toggleColor(NoteColor::yellow);
    EXPECT_TRUE(model->selectedID().isNull()) << "a colour set without the note's colour hides it";
    // Toggling a colour already in the set removes it, leaving the set empty.
    model->toggleColor(NoteColor::yellow);
    EXPECT_TRUE(model->colorFilter().empty()) << "toggling twice removes the colour";
}

TEST_F(LibraryModelTest, PropertiesNotifyOnlyOnChangeButFilterAssignmentsAlwaysRecheckTheSelection)
{
    const QUuid note = add(QStringLiteral("note"));
    QSignalSpy query(model.get(), &LibraryModel::queryChanged);
    QSignalSpy sort(model.get(), &LibraryModel::sortOrderChanged);
    QSignalSpy colours(model.get(), &LibraryModel::colorFilterChanged);
    QSignalSpy list(model.get(), &LibraryModel::filteredNotesChanged);
    // Each setter is called twice with the same value; only the first call notifies.
    model->setQuery(QStringLiteral("n"));
    model->setQuery(QStringLiteral("n"));
    model->setSortOrder(LibrarySortOrder::title);
    model->setSortOrder(LibrarySortOrder::title);
    model->setColorFilter({ NoteColor::yellow });
    model->setColorFilter({ NoteColor::yellow });
    EXPECT_EQ(query.count(), 1);
    EXPECT_EQ(sort.count(), 1);
    EXPECT_EQ(colours.count(), 1);
    // The list signal fires once for each of the three real changes: query, sort and colours.
    EXPECT_EQ(list.count(), 3);
    store->updateBody(note, QStringLiteral("changed elsewhere"));
    EXPECT_EQ(list.count(), 4) << "a store change may change the list";

    // The note is archived from outside while the active filter is on: the
    // selection stays until the filter is assigned again, even unchanged.
    model->setFilter(LibraryFilter::active);
    openEditor(note);
    // Archived by the store directly, not through the model, so nothing re-checks the selection
    // yet.
    store->archive(note);
    EXPECT_EQ(model->selectedID(), note);
    QSignalSpy filter(model.get(), &LibraryModel::filterChanged);
    // Reassigning the same filter emits no filterChanged, but it still re-checks the selection,
    // drops the now-hidden note and closes the editor.
    model->setFilter(LibraryFilter::active);
    EXPECT_EQ(filter.count(), 0);
    EXPECT_TRUE(model->selectedID().isNull());
    EXPECT_FALSE(model->isEditorPresented());
}

TEST_F(LibraryModelTest, SignalsComeOnceTheModelIsConsistentAgain)
{
    const QUuid first = add(QStringLiteral("first"));
    const QUuid second = add(QStringLiteral("second"), NoteColor::blue);
    openEditor(first);
    model->setDraftTitle(QStringLiteral("first, typed"));

    // What a listener of each signal sees when the signal arrives.
    QStringList seen;
    QObject context;
    // Each listener records the state visible when its signal arrives, so the list shows the order
    // and consistency of the model's signals.
    QObject::connect(model.get(), &LibraryModel::selectedIDChanged, &context, [&](const QUuid& id) {
        seen << QStringLiteral("selection %1: drafts '%2', first stored '%3'")
                    .arg(id == second ? QStringLiteral("second") : QStringLiteral("none"), model->draftTitle(),
                        stored(first).title);
    });
    QObject::connect(model.get(), &LibraryModel::bodyFontChanged, &context,
        [&] { seen << QStringLiteral("font: drafts '%1'").arg(model->draftTitle()); });
    QObject::connect(model.get(), &LibraryModel::filterChanged, &context, [&] {
        seen << QStringLiteral("filter: selected %1, editor %2")
                    .arg(model->selectedID().isNull() ? QStringLiteral("none") : QStringLiteral("some"))
                    .arg(model->isEditorPresented());
    });
    QObject::connect(model.get(), &LibraryModel::colorFilterChanged, &context, [&] {
        seen << QStringLiteral("colours: selected %1, listed %2")
                    .arg(model->selectedID().isNull() ? QStringLiteral("none") : QStringLiteral("some"))
                    .arg(model->filteredNotes().size());
    });

    // By the time selectedIDChanged fires, the first note's typed title is stored and the second's
    // drafts are loaded. The body font is told after that.
    model->setSelectedID(second);
    EXPECT_EQ(seen,
        (QStringList { QStringLiteral("selection second: drafts 'second', first stored 'first, typed'"),
            QStringLiteral("font: drafts 'second'") }));

    // A filter that hides the selection has dropped it (and closed the editor)
    // by the time the filter change is told.
    seen.clear();
    model->setEditorPresented(true);
    // The second note is active, so archived hides it.
    model->setFilter(LibraryFilter::archived);
    ASSERT_FALSE(seen.isEmpty());
    // The filter signal comes first, and by then the selection is already gone and the editor
    // closed (editor prints as 0).
    EXPECT_EQ(seen.first(), QStringLiteral("filter: selected none, editor 0"));
    // The selection change is also told, with empty drafts. Its position after the filter signal
    // is not checked.
    EXPECT_TRUE(seen.contains(QStringLiteral("selection none: drafts '', first stored 'first, typed'")))
        << seen.join(QLatin1Char('\n')).toStdString();

    model->setFilter(LibraryFilter::all);
    model->setSelectedID(second);
    seen.clear();
    // Yellow alone hides the blue second note; when the colours signal arrives the selection is
    // gone and one note, the yellow first, is listed.
    model->toggleColor(NoteColor::yellow);
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.first(), QStringLiteral("colours: selected none, listed 1"));
}

// Typing searches only the notes the last letters found; whatever is typed,
// deleted, changed in the store or filtered between two reads, the list is the
// one a search of every note gives.
TEST_F(LibraryModelTest, EachKeystrokeListsWhatASearchOfEveryNoteLists)
{
    // The notes put "gar" and "garden" in titles, in a body and in mixed case. They also hold a
    // precomposed accent and a tag, so narrowing, widening and Unicode cases are all covered.
    add(QStringLiteral("garden party"), NoteColor::green);
    add(QStringLiteral("Garage"), NoteColor::blue, QStringLiteral("tools"));
    add(QStringLiteral("caf\u00E9"), NoteColor::yellow); // precomposed: "cafe" does not find it
    add(QStringLiteral("cafe au lait"), NoteColor::green, QString(), { QStringLiteral("drinks") });
    add(QStringLiteral("plain"), NoteColor::grey, QStringLiteral("a GARDEN hose"));
    // The reference result: a full search of every stored note with the model's current settings,
    // with nothing reused between keystrokes.
    const auto everyNote = [&] {
        QStringList result;
        for (const Note& note : LibraryQuery::matching(
                 store->notes(), model->filter(), model->query(), model->colorFilter(), model->sortOrder())) {
            result << note.title;
        }
        return result;
    };
    const struct {
        const char* step;
        std::function<void()> apply;
    } steps[] = {
        { "g", [&] { model->setQuery(QStringLiteral("g")); } },
        { "ga", [&] { model->setQuery(QStringLiteral("ga")); } },
        { "gar", [&] { model->setQuery(QStringLiteral("gar")); } },
        { "gard, not read", [&] { model->setQuery(QStringLiteral("gard")); } },
        { "garde", [&] { model->setQuery(QStringLiteral("garde")); } },
        { "a note that matches comes", [&] { add(QStringLiteral("garden gnome")); } },
        { "garden", [&] { model->setQuery(QStringLiteral("garden")); } },
        { "a matching note archived under active",
            [&] {
                model->setFilter(LibraryFilter::active);
                store->archive(store->notes().first().id);
            } },
        { "GARDEN ", [&] { model->setQuery(QStringLiteral("GARDEN ")); } },
        { "gard (deleting)", [&] { model->setQuery(QStringLiteral("gard")); } },
        { "all, gar",
            [&] {
                model->setFilter(LibraryFilter::all);
                model->setQuery(QStringLiteral("gar"));
            } },
        { "green only", [&] { model->setColorFilter({ NoteColor::green }); } },
        { "garden, green only", [&] { model->setQuery(QStringLiteral("garden")); } },
        { "every colour, by title",
            [&] {
                model->setColorFilter({});
                model->setSortOrder(LibrarySortOrder::title);
            } },
        { "cafe", [&] { model->setQuery(QStringLiteral("cafe")); } },
        // The combining accent joins the "e" typed before it: more is found.
        { "cafe + accent", [&] { model->setQuery(QStringLiteral("cafe\u0301")); } },
        { "", [&] { model->setQuery(QString()); } },
        { "drinks", [&] { model->setQuery(QStringLiteral("drinks")); } },
    };
    for (const auto& step : steps) {
        step.apply();
        // A step marked "not read" skips its check, so the next keystroke follows a listing that
        // was never read.
        if (QByteArray(step.step).endsWith("not read")) {
            continue;
        }
        EXPECT_EQ(listedTitles(), everyNote()) << step.step;
    }
    // The last step finds "cafe au lait" through its tag alone.
    EXPECT_EQ(listedTitles(), QStringList { QStringLiteral("cafe au lait") });
    model->setQuery(QStringLiteral("cafe\u0301"));
    // With the combining accent the query matches the precomposed title, and no longer the plain
    // "cafe".
    EXPECT_EQ(listedTitles(), QStringList { QStringLiteral("caf\u00E9") });
}

// The listing is kept between keystrokes (the ordered notes, the last
// search); a change of the store between two keystrokes must show in the next
// one, whether the query narrows, widens or clears, and the listing read
// through the model never points at a note the store no longer holds there.
TEST_F(LibraryModelTest, ChangesBetweenKeystrokesShowInTheNextListing)
{
    const QUuid apple = add(QStringLiteral("apple"), NoteColor::green, QStringLiteral("gala"));
    const QUuid pear = add(QStringLiteral("pear"), NoteColor::blue, QStringLiteral("green"));
    const QUuid plum = add(QStringLiteral("plum"), NoteColor::yellow, QStringLiteral("garnet"));
    add(QStringLiteral("fig"), NoteColor::grey);
    const auto everyNote = [&] {
        QStringList result;
        for (const Note& note : LibraryQuery::matching(
                 store->notes(), model->filter(), model->query(), model->colorFilter(), model->sortOrder())) {
            result << note.title;
        }
        return result;
    };
    // Reads the same listing through the model's Listing object by index, the other way a view may
    // read it.
    const auto throughListing = [&] {
        QStringList result;
        const LibraryModel::Listing listing = model->listed();
        for (qsizetype i = 0; i < listing.size(); ++i) {
            result << listing.at(i).title;
        }
        return result;
    };
    const struct {
        const char* step;
        std::function<void()> apply;
        QStringList listed;
    } steps[] = {
        { "g", [&] { model->setQuery(QStringLiteral("g")); }, { "fig", "plum", "pear", "apple" } },
        { "ga", [&] { model->setQuery(QStringLiteral("ga")); }, { "plum", "apple" } },
        { "a note not listed edited elsewhere to match, then gar",
            [&] {
                // Pear was not in the "ga" listing. Its new body must still be found when the
                // query narrows to "gar", so a narrowed search cannot look only at the previous
                // hits.
                store->updateBody(pear, QStringLiteral("a garden pear"));
                model->setQuery(QStringLiteral("gar"));
            },
            { "pear", "plum" } },
        { "a listed note edited elsewhere not to match, then garn",
            [&] {
                store->updateBody(pear, QStringLiteral("a pear"));
                clock.advance(1);
                // Plum is written one second after pear, so it is newer and lists first; pear's
                // new body no longer matches.
                store->updateBody(plum, QStringLiteral("garnets"));
                model->setQuery(QStringLiteral("garn"));
            },
            { "plum" } },
        { "widened to g", [&] { model->setQuery(QStringLiteral("g")); }, { "plum", "fig", "apple" } },
        { "a listed note deleted, then ga",
            [&] {
                // Deleting through the model starts the undo offer; the next keystroke must not
                // list the deleted note.
                model->deleteNote(plum);
                model->setQuery(QStringLiteral("ga"));
            },
            { "apple" } },
        { "cleared", [&] { model->setQuery(QString()); }, { "pear", "fig", "apple" } },
        { "undone, then g",
            [&] {
                // The undo puts plum back, listed first as the newest.
                model->undoDelete();
                model->setQuery(QStringLiteral("g"));
            },
            { "plum", "fig", "apple" } },
        { "active only, a listed note archived, then ga",
            [&] {
                model->setFilter(LibraryFilter::active);
                store->archive(apple);
                // Apple is hidden by the active filter, leaving plum, whose body "garnets" holds
                // "ga".
                model->setQuery(QStringLiteral("ga"));
            },
            { "plum" } },
        { "restored, then cleared",
            [&] {
                // Restoring updates apple, so it lists first once the query is cleared.
                store->restore(apple);
                model->setQuery(QString());
            },
            { "apple", "plum", "pear", "fig" } },
    };
    for (const auto& step : steps) {
        // Each step starts a second later, so every write gets a distinct time and the expected
        // newest-first orders are fixed.
        clock.advance(1);
        step.apply();
        EXPECT_EQ(listedTitles(), step.listed) << step.step;
        EXPECT_EQ(listedTitles(), everyNote()) << step.step;
        EXPECT_EQ(throughListing(), step.listed) << step.step;
        // The listing's size must agree, so it holds no entry for a note that has since left the
        // list.
        EXPECT_EQ(model->listed().size(), step.listed.size()) << step.step;
    }
}

TEST_F(LibraryModelTest, ArchiveAndRestoreKeepTheSelectionUnderAll)
{
    const QUuid note = add(QStringLiteral("note"));
    openEditor(note);
    model->setDraftTitle(QStringLiteral("renamed"));
    // Archiving the selected note writes the draft title first. Under the all filter it stays
    // selected with the editor open.
    model->archiveOrRestore(note);
    EXPECT_EQ(stored(note).state, NoteState::archived);
    EXPECT_EQ(stored(note).title, QStringLiteral("renamed"));
    EXPECT_EQ(model->selectedID(), note);
    EXPECT_TRUE(model->isEditorPresented());

    model->archiveOrRestore(note);
    EXPECT_EQ(stored(note).state, NoteState::active);

    model->setFilter(LibraryFilter::active);
    // Under active, archiving hides the note, so the selection is dropped and the editor closed.
    model->archiveOrRestore(note);
    EXPECT_EQ(stored(note).state, NoteState::archived);
    EXPECT_TRUE(model->selectedID().isNull());
    EXPECT_FALSE(model->isEditorPresented());

    writes->clear();
    // An id the store does not hold is ignored without a write.
    model->archiveOrRestore(QUuid::createUuid());
    EXPECT_EQ(writes->count(), 0);
}

TEST_F(LibraryModelTest, DeletingTheSelectedNoteSelectsItsNeighbour)
{
    struct Case {
        const char* label;
        int notes;
        // Notes are prepended, so index 0 is the newest, matching the list's order.
        int deleted; // position in the list (newest first)
        int expected; // position before the delete, or -1 for none
    };
    // The neighbour is the next note down when there is one, else the one above, else nothing. For
    // example, of three notes, deleting index 2 selects index 1.
    const Case cases[] = {
        { "middle: the next one", 3, 1, 2 },
        { "last: the one before", 3, 2, 1 },
        { "first: the next one", 3, 0, 1 },
        { "only: none", 1, 0, -1 },
    };
    for (const Case& c : cases) {
        // A fresh store and model per case, so earlier cases' notes do not shift the positions.
        SetUp();
        QList<QUuid> ids;
        for (int i = 0; i < c.notes; ++i) {
            ids.prepend(add(QStringLiteral("note %1").arg(i)));
        }
        openEditor(ids[c.deleted]);
        model->deleteNote(ids[c.deleted]);
        EXPECT_EQ(model->selectedID(), c.expected < 0 ? QUuid() : ids[c.expected]) << c.label;
        EXPECT_FALSE(model->isEditorPresented()) << c.label;
        EXPECT_FALSE(store->note(ids[c.deleted])) << c.label;
        // The neighbour's title is loaded as the draft, or the drafts are empty when none is left.
        EXPECT_EQ(model->draftTitle(), c.expected < 0 ? QString() : stored(ids[c.expected]).title) << c.label;
    }
}

TEST_F(LibraryModelTest, DeletingAnUnselectedNoteLeavesTheEditorAlone)
{
    const QUuid other = add(QStringLiteral("other"));
    const QUuid editing = add(QStringLiteral("editing"));
    openEditor(editing);
    model->setDraftTitle(QStringLiteral("half typed"));
    // Deleting another note neither writes the selected note's drafts nor closes its editor; it
    // still becomes the pending undo.
    model->deleteNote(other);
    EXPECT_EQ(model->selectedID(), editing);
    EXPECT_TRUE(model->isEditorPresented());
    EXPECT_EQ(model->draftTitle(), QStringLiteral("half typed"));
    ASSERT_TRUE(model->pendingDeleted());
    EXPECT_EQ(model->pendingDeleted()->title, QStringLiteral("other"));
    EXPECT_EQ(stored(editing).title, QStringLiteral("editing")) << "nothing written to the selected note";
}

TEST_F(LibraryModelTest, UndoWithinTenSecondsBringsTheNoteBack)
{
    const QUuid older = add(QStringLiteral("older"));
    const QUuid deleted
        = add(QStringLiteral("deleted"), NoteColor::purple, QStringLiteral("body"), { QStringLiteral("t1") });
    // Archived before deleting, to check that undo restores the state as well as the texts.
    store->archive(deleted);
    const QUuid newer = add(QStringLiteral("newer"));
    openEditor(deleted);
    model->setDraftBody(QStringLiteral("last words"));
    const Note before = stored(deleted);

    QSignalSpy pending(model.get(), &LibraryModel::pendingDeletedChanged);
    model->deleteNote(deleted);
    EXPECT_EQ(pending.count(), 1);
    ASSERT_TRUE(model->pendingDeleted());
    // The stored body was still "body"; the delete writes the editor's draft first, so the pending
    // note carries "last words".
    EXPECT_EQ(model->pendingDeleted()->body, QStringLiteral("last words")) << "deleted with the editor's texts";
    EXPECT_EQ(listedTitles(), QStringList({ "newer", "older" }));

    // Undo within the ten seconds.
    clock.advance(9.9);
    model->undoDelete();
    EXPECT_FALSE(model->pendingDeleted());
    ASSERT_TRUE(store->note(deleted));
    const Note back = stored(deleted);
    EXPECT_EQ(back.id, before.id);
    EXPECT_EQ(back.color, NoteColor::purple);
    EXPECT_EQ(back.tags, before.tags);
    EXPECT_EQ(back.state, NoteState::archived);
    EXPECT_EQ(back.createdAt, before.createdAt);
    EXPECT_EQ(back.body, QStringLiteral("last words"));
    // The restored note gets a fresh updated time, later than the newer note's, so it lists first.
    EXPECT_GT(back.updatedAt, stored(newer).updatedAt);
    EXPECT_EQ(listedTitles(), QStringList({ "deleted", "newer", "older" }));
    EXPECT_EQ(model->selectedID(), deleted);
    EXPECT_EQ(model->draftBody(), QStringLiteral("last words"));
    // Undo selects the note again and reloads its drafts, but leaves the editor closed.
    EXPECT_FALSE(model->isEditorPresented()) << "undo does not reopen the editor";
    clock.advance(0);
    // Undo also cancelled the ten-second expiry, so nothing is left on the clock.
    EXPECT_EQ(clock.pendingCount(), 0);
    EXPECT_TRUE(store->note(older));
}

TEST_F(LibraryModelTest, TheUndoOfferEndsAfterTenSeconds)
{
    const QUuid note = add(QStringLiteral("note"));
    model->deleteNote(note);
    // One millisecond short of ten seconds the offer is still there; at exactly ten it is gone,
    // and undo then does nothing.
    clock.advance(9.999);
    EXPECT_TRUE(model->pendingDeleted());
    clock.advance(0.001);
    EXPECT_FALSE(model->pendingDeleted());
    model->undoDelete();
    EXPECT_FALSE(store->note(note));
    EXPECT_TRUE(model->selectedID().isNull());
}

TEST_F(LibraryModelTest, OnlyTheLastOfTwoDeletesCanBeUndone)
{
    const QUuid first = add(QStringLiteral("first"));
    const QUuid second = add(QStringLiteral("second"));
    QSignalSpy pending(model.get(), &LibraryModel::pendingDeletedChanged);
    model->deleteNote(first);
    clock.advance(5);
    model->deleteNote(second);
    // Three notifications: set to the first, cleared when the second delete begins, then set to
    // the second.
    EXPECT_EQ(pending.count(), 3) << "cleared, then set to the second note";
    EXPECT_EQ(model->pendingDeleted()->id, second);
    // 5 + 9.9 s after the first delete, but only 9.9 s after the second, so the offer is still
    // live.
    clock.advance(9.9);
    EXPECT_TRUE(model->pendingDeleted()) << "the ten seconds restarted";
    model->undoDelete();
    EXPECT_TRUE(store->note(second));
    // Only the last delete can be undone; a second undo has nothing left to bring back.
    EXPECT_FALSE(store->note(first));
    model->undoDelete();
    EXPECT_FALSE(store->note(first));
}

TEST_F(LibraryModelTest, OpeningAndCreatingGoThroughTheShell)
{
    const QUuid note = add(QStringLiteral("note"));
    openEditor(note);
    model->setDraftTitle(QStringLiteral("typed"));
    // Opening as a sticky writes the drafts first, closes the editor and keeps the selection.
    model->openNote(note);
    EXPECT_EQ(stored(note).title, QStringLiteral("typed"));
    EXPECT_FALSE(model->isEditorPresented());
    EXPECT_EQ(model->selectedID(), note);
    EXPECT_EQ(opener->calls, QStringList({ QStringLiteral("openNote ") + note.toString(QUuid::WithoutBraces) }));

    // The shell creates the note; the model then selects the first listed note.
    opener->calls.clear();
    // The fake opener only records the call and creates nothing.
    Screen screen { QStringLiteral("A"), Rect { 0, 0, 1440, 900 }, Rect { 0, 0, 1440, 900 }, 1u };
    clock.advance(1);
    // The note is created in the store here, a second after the last one, so it is the newest.
    const QUuid created = store->createNote(NoteColor::blue, Rect { 0, 0, 280, 360 }, QStringLiteral("0")).id;
    model->createNote(screen);
    EXPECT_EQ(opener->calls, QStringList({ QStringLiteral("createAndOpenNote A") }));
    // After asking the shell, the model selects the first listed note, here the one just created.
    EXPECT_EQ(model->selectedID(), created);
}

TEST_F(LibraryModelTest, WithTheShellGoneNothingIsOpenedButTheDraftsAreWritten)
{
    const QUuid older = add(QStringLiteral("older"));
    const QUuid newest = add(QStringLiteral("newest"));
    // The opener is destroyed while the model still holds its pointer; the model must open
    // nothing, yet still write.
    opener.reset();
    openEditor(older);
    model->setDraftTitle(QStringLiteral("older, typed"));
    clock.advance(1);
    model->openNote(older);
    EXPECT_EQ(stored(older).title, QStringLiteral("older, typed"));
    EXPECT_FALSE(model->isEditorPresented());

    // Writing the draft updated older a second later than newest, so it now lists first.
    EXPECT_EQ(model->filteredNotes().first().id, older) << "written last, so listed first";
    model->setSelectedID(newest);
    model->setEditorPresented(true);
    // createNote with no shell closes the editor, then selects the first listed note, older, in
    // place of newest.
    model->createNote(Screen {});
    EXPECT_FALSE(model->isEditorPresented());
    EXPECT_EQ(model->selectedID(), older) << "the first listed note is still selected";
}

TEST_F(LibraryModelTest, PinAndColour)
{
    const QUuid note = add(QStringLiteral("note"));
    model->togglePin();
    // togglePin acts only on the selection; with none it writes nothing.
    EXPECT_EQ(writes->count(), 0) << "nothing selected";
    model->setSelectedID(note);
    model->togglePin();
    EXPECT_TRUE(stored(note).pinned);
    model->togglePin();
    EXPECT_FALSE(stored(note).pinned);

    const double before = stored(note).updatedAt;
    clock.advance(1);
    model->setColor(NoteColor::yellow, note);
    // Setting the colour the note already has is still written, so updatedAt moves by the
    // one-second advance.
    EXPECT_EQ(stored(note).updatedAt, before + 1) << "the same colour is written again";
    model->setColor(NoteColor::grey, note);
    EXPECT_EQ(stored(note).color, NoteColor::grey);
}

TEST_F(LibraryModelTest, EmptyListMessage)
{
    model->setFilter(LibraryFilter::archived);
    model->toggleColor(NoteColor::blue);
    // With an empty store the message ignores the filter and colours.
    EXPECT_EQ(model->emptyListMessage(), QStringLiteral("No notes yet.")) << "empty store, whatever the filters";
    model->setColorFilter({});
    add(QStringLiteral("active"));

    struct Case {
        LibraryFilter filter;
        QString query;
        LibraryColorSet colors;
        QString expected;
    };
    const QString noMatch = QStringLiteral("No notes match. Clear a colour or the search.");
    const Case cases[] = {
        { LibraryFilter::archived, QString(), {}, QStringLiteral("No archived notes.") },
        { LibraryFilter::active, QString(), {}, QStringLiteral("No active notes.") },
        { LibraryFilter::all, QString(), {}, QStringLiteral("No notes yet.") },
        { LibraryFilter::archived, QStringLiteral(" \n "), {}, QStringLiteral("No archived notes.") },
        { LibraryFilter::active, QStringLiteral("zzz"), {}, noMatch },
        { LibraryFilter::active, QString(), { NoteColor::pink }, noMatch },
    };
    for (const Case& c : cases) {
        model->setFilter(c.filter);
        model->setQuery(c.query);
        model->setColorFilter(c.colors);
        EXPECT_EQ(model->emptyListMessage(), c.expected) << c.query.toStdString();
    }
}

TEST_F(LibraryModelTest, BodyFontFollowsTheSelectedNoteElseThePreferences)
{
    settings->setFontName(QStringLiteral("system"));
    settings->setTextSize(18);
    EXPECT_EQ(model->bodyFont().pixelSize(), 18);

    const QUuid note = add(QStringLiteral("note"));
    Note own = stored(note);
    own.font = QStringLiteral("system-monospaced");
    own.fontSize = 24;
    // Deleting and reinserting the modified record gives the note its own font and size,
    // overriding the 18 px preference.
    store->deleteNote(note);
    store->reinsert(own);
    QSignalSpy fontSignals(model.get(), &LibraryModel::bodyFontChanged);
    model->setSelectedID(note);
    // Selecting the note announces the font change, at least once.
    EXPECT_GE(fontSignals.count(), 1);
    // The expected face is built through the same font helper, and families are compared as
    // resolved, since named faces map to installed fonts.
    const QFont expected = NoteBodyFont::make(QStringLiteral("system-monospaced"), 24);
    EXPECT_EQ(model->bodyFont().pixelSize(), 24);
    EXPECT_EQ(QFontInfo(model->bodyFont()).family(), QFontInfo(expected).family());
}

TEST_F(LibraryModelTest, PendingTasksDieWithTheModel)
{
    const QUuid note = add(QStringLiteral("note"));
    const QUuid other = add(QStringLiteral("other"));
    model->setSelectedID(note);
    model->setDraftTitle(QStringLiteral("never written"));
    model->scheduleAutosave();
    // Starts the ten-second undo offer, so the model owns two pending clock tasks when it is
    // destroyed.
    model->deleteNote(other);
    model.reset();
    // Twenty seconds pass both the autosave and the undo expiry, yet neither runs: the model's
    // destruction removed them from the clock without writing the draft.
    clock.advance(20);
    EXPECT_EQ(stored(note).title, QStringLiteral("note"));
    EXPECT_EQ(clock.pendingCount(), 0);
}

} // namespace
} // namespace pindory
