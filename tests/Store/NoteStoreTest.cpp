/*
 * Exercises NoteStore's note list, change signals, settings, write queue with retries, and
 * recovery file against a real SQLite file in a temporary data home. The fixture opens stores on
 * databasePath and seeds rows through NoteRecord and CryptoBox as the store writes them. It also
 * keeps a second raw connection to read rows and to add triggers that make writes fail. Mutations
 * change the list and signal at once; advancing the ManualClock by zero ends the turn, which is
 * when the store writes its queued changes in one transaction. Larger clock steps reach the
 * retries.
 */
#include "NoteStore.h"
#include "CipherError.h"
#include "CommitCounter.h"
#include "CryptoBox.h"
#include "CryptoBoxError.h"
#include "FakeSecretStore.h"
#include "LogCapture.h"
#include "ManualClock.h"
#include "NoteRecord.h"
#include "PindoryDatabase.h"
#include "PindoryStoreError.h"
#include "StoreTestSupport.h"
#include "SystemLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QSignalSpy>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

#include <sys/stat.h>

using namespace pindory;
using pindory::test::rows;

namespace {

// The manual clock's start, in seconds. Rows store times in whole milliseconds, so startTime + 2
// appears in updated_at as 1700000002000.
constexpr double startTime = 1'700'000'000.0;

// Every field is fixed except id and the arguments, so two notes differ by title, order, state and
// a fresh id. Both stamps lie before startTime, so a stamped update is easy to spot.
Note makeNote(const QString& title, double sortOrder, NoteState state = NoteState::active)
{
    Note note;
    note.id = QUuid::createUuid();
    note.title = title;
    note.body = title + QStringLiteral(" body");
    note.color = NoteColor::green;
    note.tags = { QStringLiteral("t") };
    note.state = state;
    note.sortOrder = sortOrder;
    note.frame = Rect { 10, 20, 280, 360 };
    note.displayID = QStringLiteral("0");
    note.createdAt = startTime - 100;
    note.updatedAt = startTime - 50;
    return note;
}

QStringList titles(const QList<Note>& notes)
{
    QStringList list;
    for (const Note& note : notes) {
        list.append(note.title);
    }
    return list;
}

// A store over a database file in a temporary data home, with a second
// connection to look at (and tamper with) the rows behind the store's back.
class NoteStoreTest : public ::testing::Test {
protected:
    void SetUp() override { SystemLog::setSinkForTesting(&logCapture); }
    void TearDown() override { SystemLog::setSinkForTesting(nullptr); }

    // Resetting first closes the previous store's connection. If the constructor throws, store is
    // left null, which OpeningLoadsEveryLiveRowAndFailsOnAnyBadOne relies on.
    NoteStore& open()
    {
        store.reset();
        store = std::make_unique<NoteStore>(databasePath, secrets, clock);
        return *store;
    }

    // Writes rows as the store would, before the store opens.
    void seed(const QList<Note>& notes)
    {
        // Uses the same secrets as the store, so the bodies sealed here open under the key the
        // store later reads.
        const CryptoBox crypto(secrets);
        auto database = PindoryDatabase::open(databasePath);
        for (const Note& note : notes) {
            // Saved one statement at a time, outside a transaction. The database closes when the
            // block ends, before any store opens.
            NoteRecord::fromNote(note, crypto).save(database->connection());
        }
    }

    SQLite::Database& raw()
    {
        // Opened on first use and without OPEN_CREATE, so the file must already exist. It always
        // uses home's path, even after a test points databasePath at another home.
        if (!m_raw) {
            m_raw = std::make_unique<SQLite::Database>(home.databasePath().toStdString(), SQLite::OPEN_READWRITE);
        }
        return *m_raw;
    }

    QStringList rowOf(const QUuid& id)
    {
        // Every column of the row, including the sealed body, so a change to any of them shows.
        return rows(raw(), QStringLiteral("SELECT * FROM notes WHERE id = '%1'").arg(NoteRecord::idText(id)));
    }

    test::TemporaryDataHome home;
    // Where open() and seed() find the database.
    QString databasePath = home.databasePath();
    FakeSecretStore secrets;
    ManualClock clock { startTime };
    std::unique_ptr<NoteStore> store;
    QStringList logLines;
    LogCapture logCapture { logLines };

private:
    std::unique_ptr<SQLite::Database> m_raw;
};

} // namespace

TEST_F(NoteStoreTest, CreateNoteWritesAnEmptyActiveNoteFirstInOrder)
{
    NoteStore& s = open();
    QSignalSpy changed(&s, &NoteStore::notesChanged);

    const Note first = s.createNote(NoteColor::blue, Rect { 1, 2, 280, 360 }, QStringLiteral("0000ABCD"));
    // In an empty store the first note gets 1.0. Each later one gets one less than the smallest
    // active order, so the second gets 0.0.
    EXPECT_EQ(first.sortOrder, 1.0) << "the first active note";
    EXPECT_FALSE(first.id.isNull());
    EXPECT_TRUE(first.title.isEmpty());
    EXPECT_TRUE(first.body.isEmpty());
    EXPECT_EQ(first.color, NoteColor::blue);
    EXPECT_FALSE(first.font.has_value());
    EXPECT_FALSE(first.fontSize.has_value());
    EXPECT_TRUE(first.tags.isEmpty());
    EXPECT_EQ(first.state, NoteState::active);
    EXPECT_FALSE(first.pinned);
    EXPECT_EQ(first.frame, (Rect { 1, 2, 280, 360 }));
    EXPECT_EQ(first.displayID, QStringLiteral("0000ABCD"));
    EXPECT_EQ(first.createdAt, startTime);
    EXPECT_EQ(first.updatedAt, startTime);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(s.notes(), QList<Note> { first });

    clock.advance(0.5);
    const Note second = s.createNote(NoteColor::grey, Rect {}, QStringLiteral("0"));
    EXPECT_EQ(second.sortOrder, 0.0);
    EXPECT_EQ(second.createdAt, startTime + 0.5);
    // notes() keeps insertion order: the new note is appended even though its order value is
    // smaller.
    EXPECT_EQ(s.notes(), (QList<Note> { first, second })) << "appended at the end";

    // createNote wrote before returning: a fresh store loads both notes, equal in every field.
    EXPECT_EQ(open().notes(), (QList<Note> { first, second })) << "written before returning, loaded in order";
}

TEST_F(NoteStoreTest, CreateNoteGoesBeforeTheSmallestActiveNote)
{
    seed({ makeNote(QStringLiteral("a"), 1.0), makeNote(QStringLiteral("b"), -2.0), makeNote(QStringLiteral("c"), 5.0),
        makeNote(QStringLiteral("archived"), -10.0, NoteState::archived) });
    // The smallest active order is -2 (note b), so the new note gets -3. The archived note at -10
    // is ignored.
    EXPECT_EQ(open().createNote(NoteColor::yellow, Rect {}, QStringLiteral("0")).sortOrder, -3.0);

    test::TemporaryDataHome otherHome;
    // A second, empty home, so this case starts without the notes seeded above.
    databasePath = otherHome.databasePath();
    seed({ makeNote(QStringLiteral("archived"), -10.0, NoteState::archived) });
    // With only an archived note there is no active one, so the store uses the empty-store value
    // 1.0.
    EXPECT_EQ(open().createNote(NoteColor::yellow, Rect {}, QStringLiteral("0")).sortOrder, 1.0)
        << "archived notes do not count";
}

TEST_F(NoteStoreTest, ActiveNotesAreSortedStablyWithoutArchivedOnes)
{
    seed({ makeNote(QStringLiteral("A"), 2), makeNote(QStringLiteral("B"), 1),
        makeNote(QStringLiteral("X"), 0, NoteState::archived), makeNote(QStringLiteral("C"), 2) });
    NoteStore& s = open();
    // notes() keeps load order, archived notes included.
    EXPECT_EQ(titles(s.notes()),
        (QStringList { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("X"), QStringLiteral("C") }));
    // Sorted by order with ties kept in load order: B at 1, then A and C both at 2 with A first. X
    // is left out as archived.
    EXPECT_EQ(titles(s.activeNotes()), (QStringList { QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C") }));

    // A restored note takes its old place.
    const QUuid a = s.notes()[0].id;
    s.archive(a);
    EXPECT_EQ(titles(s.activeNotes()), (QStringList { QStringLiteral("B"), QStringLiteral("C") }));
    // Archiving keeps sortOrder, so the restore puts A back at 2.0 between B and C.
    s.restore(a);
    EXPECT_EQ(titles(s.activeNotes()), (QStringList { QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C") }));
    EXPECT_EQ(s.note(a)->sortOrder, 2.0);
}

// Readers between two changes share one list; every kind of change is seen by
// the next reader, also by one that reads from the change signal.
TEST_F(NoteStoreTest, ActiveNotesAreWorkedOutOncePerChangeAndSeenFreshAfterEachChange)
{
    seed({ makeNote(QStringLiteral("A"), 2), makeNote(QStringLiteral("B"), 1) });
    NoteStore& s = open();
    const QUuid a = s.notes()[0].id;
    const QUuid b = s.notes()[1].id;
    // Same data pointer: the sorted list is worked out once and shared until the next change.
    EXPECT_EQ(s.activeNotes().constData(), s.activeNotes().constData()) << "one list for every reader";

    QStringList seenBySignal;
    // Reads inside the handler, so the cached list must already be refreshed when notesChanged is
    // emitted.
    QObject::connect(&s, &NoteStore::notesChanged, &s, [&] { seenBySignal = titles(s.activeNotes()); });
    Note removed;
    const struct {
        const char* change;
        std::function<void()> apply;
        QStringList listed;
    } cases[] = {
        { "updateTitle", [&] { s.updateTitle(a, QStringLiteral("A2")); },
            { QStringLiteral("B"), QStringLiteral("A2") } },
        { "archive", [&] { s.archive(b); }, { QStringLiteral("A2") } },
        { "createNote",
            [&] { s.updateTitle(s.createNote(NoteColor::blue, Rect {}, QStringLiteral("0")).id, QStringLiteral("N")); },
            { QStringLiteral("N"), QStringLiteral("A2") } },
        // B comes back at 1, beside the new note at 1, and before it in the list.
        { "restore", [&] { s.restore(b); }, { QStringLiteral("B"), QStringLiteral("N"), QStringLiteral("A2") } },
        { "deleteNote",
            [&] {
                // Copied before the deletion so the reinsert case can bring the same note back.
                removed = *s.note(a);
                s.deleteNote(a);
            },
            { QStringLiteral("B"), QStringLiteral("N") } },
        { "reinsert", [&] { s.reinsert(removed); },
            { QStringLiteral("B"), QStringLiteral("N"), QStringLiteral("A2") } },
    };
    for (const auto& c : cases) {
        // Taken before the change. Because QList is implicitly shared, this copy must keep the old
        // titles.
        const QList<Note> before = s.activeNotes();
        c.apply();
        EXPECT_EQ(titles(s.activeNotes()), c.listed) << c.change;
        EXPECT_EQ(seenBySignal, c.listed) << c.change << ", read from the change signal";
        EXPECT_EQ(s.activeNotes().constData(), s.activeNotes().constData()) << c.change;
        // Each case's expected list differs from the one before it, so this only holds if the old
        // copy did not change.
        EXPECT_NE(titles(before), c.listed) << c.change << ": a list taken before a change stays as it was";
    }
}

TEST_F(NoteStoreTest, EveryUpdateSetsItsFieldsStampsTheTimeWritesAndNotifies)
{
    struct Case {
        const char* name;
        std::function<void(NoteStore&, const QUuid&)> apply;
        std::function<void(Note&)> expect;
        // What the change signal says changed.
        NoteStore::Changes what = NoteStore::Change::content;
    };
    // Negative position, fractional y and negative height: the frame is stored as given, not
    // normalised.
    const Rect frame { -5, 7.25, 300, -40 };
    const Case cases[] = {
        { "updateTitle", [](NoteStore& s, const QUuid& id) { s.updateTitle(id, QStringLiteral("New")); },
            [](Note& n) { n.title = QStringLiteral("New"); } },
        { "updateBody", [](NoteStore& s, const QUuid& id) { s.updateBody(id, QStringLiteral("- [x] done\nü")); },
            [](Note& n) { n.body = QStringLiteral("- [x] done\nü"); } },
        { "updateColor", [](NoteStore& s, const QUuid& id) { s.updateColor(id, NoteColor::orange); },
            [](Note& n) { n.color = NoteColor::orange; } },
        { "updateTags",
            [](NoteStore& s, const QUuid& id) {
                s.updateTags(id, { QStringLiteral("a/b"), QStringLiteral("x") });
            },
            [](Note& n) {
                n.tags = { QStringLiteral("a/b"), QStringLiteral("x") };
            } },
        { "updateFrame", [&](NoteStore& s, const QUuid& id) { s.updateFrame(id, frame, QStringLiteral("00000002")); },
            [&](Note& n) {
                n.frame = frame;
                n.displayID = QStringLiteral("00000002");
            },
            NoteStore::Change::placement },
        { "setPinned", [](NoteStore& s, const QUuid& id) { s.setPinned(id, true); }, [](Note& n) { n.pinned = true; } },
        { "archive", [](NoteStore& s, const QUuid& id) { s.archive(id); },
            [](Note& n) { n.state = NoteState::archived; }, NoteStore::Change::presence },
        { "restore", [](NoteStore& s, const QUuid& id) { s.restore(id); }, [](Note& n) { n.state = NoteState::active; },
            NoteStore::Change::presence },
        { "updateTexts",
            [](NoteStore& s, const QUuid& id) {
                s.updateTexts(
                    id, { QStringLiteral("Both"), QStringLiteral("at once"), QStringList { QStringLiteral("t") } });
            },
            [](Note& n) {
                n.title = QStringLiteral("Both");
                n.body = QStringLiteral("at once");
                n.tags = { QStringLiteral("t") };
            } },
        { "updateTexts, the body alone",
            [](NoteStore& s, const QUuid& id) {
                s.updateTexts(id, { std::nullopt, QStringLiteral("only this"), std::nullopt });
            },
            [](Note& n) { n.body = QStringLiteral("only this"); } },
    };
    // The target is the second note, so the checks also show that the other, first note is
    // untouched and keeps its place.
    seed({ makeNote(QStringLiteral("other"), 3), makeNote(QStringLiteral("target"), 4) });
    open();
    // Tracks the expected stamp. Each case advances 1.25 s, so the n-th case expects startTime +
    // 1.25 × n.
    double now = startTime;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reopened per case, so "before" is what the previous case wrote to the file.
        NoteStore& s = open();
        const Note before = s.notes()[1];
        const Note other = s.notes()[0];
        QSignalSpy changed(&s, &NoteStore::notesChanged);
        QSignalSpy tries(&s, &NoteStore::writeTried);
        now += 1.25;
        clock.advance(1.25);

        c.apply(s, before.id);
        Note expected = before;
        c.expect(expected);
        expected.updatedAt = now;
        EXPECT_EQ(changed.count(), 1);
        // The mutation alone tries no write. Advancing by zero ends the turn, and exactly one
        // writeTried follows.
        EXPECT_EQ(tries.count(), 0) << "written when the turn ends";
        clock.advance(0);
        EXPECT_EQ(tries.count(), 1) << "one transaction";
        if (!changed.isEmpty()) {
            // The signal carries the ids it concerns and a Changes value. Edits report content,
            // updateFrame reports placement, and archive or restore report presence.
            EXPECT_EQ(changed.at(0).at(0).value<QList<QUuid>>(), QList<QUuid> { before.id }) << "names its note alone";
            EXPECT_EQ(changed.at(0).at(1).value<NoteStore::Changes>(), c.what);
        }
        EXPECT_EQ(s.notes(), (QList<Note> { other, expected })) << "replaced in place";
        EXPECT_EQ(open().notes(), (QList<Note> { other, expected })) << "written";
    }
    EXPECT_TRUE(logLines.isEmpty());
}

TEST_F(NoteStoreTest, CreateDeleteAndReinsertNameTheirNoteAndLookupsFollowTheList)
{
    NoteStore& s = open();
    QSignalSpy changed(&s, &NoteStore::notesChanged);
    const auto lastChange = [&] {
        // The ids and Changes of the latest notesChanged.
        return std::pair(changed.last().at(0).value<QList<QUuid>>(), changed.last().at(1).value<NoteStore::Changes>());
    };
    QList<Note> created;
    for (const char* title : { "a", "b", "c" }) {
        created.append(s.createNote(NoteColor::yellow, Rect {}, QStringLiteral("0")));
        // Creating, deleting and reinserting each report the whole set of changes, for the note
        // concerned only.
        EXPECT_EQ(lastChange(), std::pair(QList<QUuid> { created.last().id }, NoteStore::everything)) << title;
    }

    s.deleteNote(created[0].id);
    EXPECT_EQ(lastChange(), std::pair(QList<QUuid> { created[0].id }, NoteStore::everything));
    EXPECT_FALSE(s.note(created[0].id).has_value());
    // The list shifted after the deletion; lookups by id must still find the later notes.
    EXPECT_EQ(s.note(created[1].id), created[1]) << "found at its new place";
    EXPECT_EQ(s.note(created[2].id), created[2]);

    s.reinsert(created[0]);
    EXPECT_EQ(lastChange(), std::pair(QList<QUuid> { created[0].id }, NoteStore::everything));
    EXPECT_EQ(s.note(created[0].id)->id, created[0].id);
    s.updateTitle(created[2].id, QStringLiteral("c2"));
    EXPECT_EQ(s.note(created[2].id)->title, QStringLiteral("c2"));
    // A reinserted note that is no longer listed goes at the end, not back to its old index.
    EXPECT_EQ(s.notes().last().id, created[0].id) << "put back at the end";
    EXPECT_EQ(open().note(created[1].id), created[1]) << "loaded and found";
}

TEST_F(NoteStoreTest, UnknownIdsChangeNothingExceptThatDeleteNotifies)
{
    seed({ makeNote(QStringLiteral("a"), 1) });
    NoteStore& s = open();
    // A text dump of the database, compared at the end to show no write happened.
    const QStringList before = test::dump(raw());
    const QList<Note> notes = s.notes();
    QSignalSpy changed(&s, &NoteStore::notesChanged);
    const QUuid unknown = QUuid::createUuid();

    EXPECT_FALSE(s.note(unknown).has_value());
    s.updateTitle(unknown, QStringLiteral("x"));
    s.updateBody(unknown, QStringLiteral("x"));
    s.updateColor(unknown, NoteColor::pink);
    s.updateTags(unknown, { QStringLiteral("x") });
    s.updateFrame(unknown, Rect { 1, 1, 1, 1 }, QStringLiteral("1"));
    s.setPinned(unknown, true);
    s.archive(unknown);
    s.restore(unknown);
    // Every update of an unknown id is silent.
    EXPECT_EQ(changed.count(), 0);

    s.deleteNote(unknown);
    // deleteNote signals without checking that the note existed, yet still changes neither the
    // list nor the rows.
    EXPECT_EQ(changed.count(), 1) << "delete notifies even when nothing was removed";
    EXPECT_EQ(s.notes(), notes);
    EXPECT_EQ(test::dump(raw()), before);
}

TEST_F(NoteStoreTest, UpdatingWithTheSameValueStillStampsAndRewrites)
{
    seed({ makeNote(QStringLiteral("same"), 1) });
    NoteStore& s = open();
    const Note before = s.notes()[0];
    const QStringList rowBefore = rowOf(before.id);
    QSignalSpy changed(&s, &NoteStore::notesChanged);
    // Two seconds later, so the fresh stamp differs from the seeded one.
    clock.advance(2);

    s.updateTitle(before.id, QStringLiteral("same"));
    clock.advance(0);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(s.note(before.id)->updatedAt, startTime + 2);
    const QStringList rowAfter = rowOf(before.id);
    // Same title, but the row still changed: updated_at moves, and the whole row is rewritten.
    EXPECT_NE(rowAfter, rowBefore);
    // Stored in milliseconds: startTime + 2 seconds becomes 1700000002000.
    EXPECT_EQ(rows(raw(), QStringLiteral("SELECT title, updated_at FROM notes")),
        QStringList { QStringLiteral("same|1700000002000") });
}

TEST_F(NoteStoreTest, DeleteThenReinsertBringsTheRowBackWithAFreshStampAndSeal)
{
    seed({ makeNote(QStringLiteral("keep"), 1), makeNote(QStringLiteral("gone"), 2),
        makeNote(QStringLiteral("last"), 3) });
    NoteStore& s = open();
    const Note gone = s.notes()[1];
    // Every column except the body ciphertext and updated_at, so comparing these shows the rest
    // comes back unchanged.
    const QString columns = QStringLiteral("id, title, color, font, font_size, tags_json, state, pinned, sort_order, "
                                           "pos_x, pos_y, width, height, display_id, created_at, tombstone_at");
    const QString query
        = QStringLiteral("SELECT %1 FROM notes WHERE id = '%2'").arg(columns, NoteRecord::idText(gone.id));
    const QStringList before = rows(raw(), query);
    const QStringList sealBefore = rowOf(gone.id);
    QSignalSpy changed(&s, &NoteStore::notesChanged);

    s.deleteNote(gone.id);
    clock.advance(0);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(s.note(gone.id).has_value());
    // The row is deleted outright, not tombstoned.
    EXPECT_TRUE(rowOf(gone.id).isEmpty());
    EXPECT_EQ(titles(s.notes()), (QStringList { QStringLiteral("keep"), QStringLiteral("last") }));

    clock.advance(3);
    s.reinsert(gone);
    clock.advance(0);
    EXPECT_EQ(changed.count(), 2);
    Note expected = gone;
    // The reinsert happens 3 s later, so the note is stamped at startTime + 3.
    expected.updatedAt = startTime + 3;
    EXPECT_EQ(s.notes().last(), expected) << "appended at the end";
    EXPECT_EQ(rows(raw(), query), before) << "every column but the stamp and the seal";
    EXPECT_EQ(
        rows(raw(), QStringLiteral("SELECT updated_at FROM notes WHERE id = '%1'").arg(NoteRecord::idText(gone.id))),
        QStringList { QStringLiteral("1700000003000") });
    const QStringList sealAfter = rowOf(gone.id);
    // The full row, including the sealed body, differs from before even though the body text is
    // the same.
    EXPECT_NE(sealAfter, sealBefore) << "the body is sealed afresh";
    EXPECT_EQ(open().notes().last(), expected);
}

TEST_F(NoteStoreTest, ReinsertOfAListedNoteReplacesItInPlace)
{
    seed({ makeNote(QStringLiteral("a"), 1), makeNote(QStringLiteral("b"), 2) });
    NoteStore& s = open();
    Note changedA = s.notes()[0];
    changedA.title = QStringLiteral("A again");
    // The note is still listed, so reinsert updates it where it stands.
    s.reinsert(changedA);
    clock.advance(0);
    EXPECT_EQ(titles(s.notes()), (QStringList { QStringLiteral("A again"), QStringLiteral("b") }));
    // Still two rows: the listed note's row is updated, not duplicated.
    EXPECT_EQ(rows(raw(), QStringLiteral("SELECT count(*) FROM notes")), QStringList { QStringLiteral("2") });
}

TEST_F(NoteStoreTest, SettingsAreReadAndUpsertedByKey)
{
    NoteStore& s = open();
    QSignalSpy changed(&s, &NoteStore::notesChanged);
    EXPECT_FALSE(s.setting(QStringLiteral("edge")).has_value());
    s.setSetting(QStringLiteral("edge"), QStringLiteral("left"));
    s.setSetting(QStringLiteral("edge"), QStringLiteral("right"));
    // An empty string is a value of its own. It reads back as an empty string, not as no value.
    s.setSetting(QStringLiteral("textSize"), QString());
    clock.advance(0);
    EXPECT_EQ(s.setting(QStringLiteral("edge")), QStringLiteral("right"));
    EXPECT_EQ(s.setting(QStringLiteral("textSize")), QString());
    // Keys are matched case-sensitively: "Edge" is not "edge".
    EXPECT_FALSE(s.setting(QStringLiteral("Edge")).has_value());
    EXPECT_EQ(rows(raw(), QStringLiteral("SELECT key, value FROM settings ORDER BY key")),
        (QStringList { QStringLiteral("edge|right"), QStringLiteral("textSize|") }));
    // Settings never emit notesChanged, which is why the failed-write test counts 7 signals for 8
    // mutations.
    EXPECT_EQ(changed.count(), 0) << "settings are not part of the note list";
}

TEST_F(NoteStoreTest, OpeningLoadsEveryLiveRowAndFailsOnAnyBadOne)
{
    Note tomb = makeNote(QStringLiteral("tomb"), 1);
    seed({ makeNote(QStringLiteral("a"), 1), tomb, makeNote(QStringLiteral("b"), 2) });
    // A row with tombstone_at set is skipped on load, not treated as a live note.
    raw().exec("UPDATE notes SET tombstone_at = 1 WHERE title = 'tomb'");
    EXPECT_EQ(titles(open().notes()), (QStringList { QStringLiteral("a"), QStringLiteral("b") }));
    store.reset();

    struct Case {
        const char* name;
        const char* spoil;
        const char* restore;
    };
    // Each spoil must fail the opening with invalidNoteRecord. Its restore statement undoes it so
    // the next case meets only its own bad value. The bad id is last, so it has no restore.
    const Case cases[] = {
        { "capitalised colour", "UPDATE notes SET color = 'Green' WHERE title = 'b'",
            "UPDATE notes SET color = 'green' WHERE title = 'b'" },
        { "unknown state", "UPDATE notes SET state = 'deleted' WHERE title = 'b'",
            "UPDATE notes SET state = 'active' WHERE title = 'b'" },
        { "bad id", "UPDATE notes SET id = 'nope' WHERE title = 'b'", nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        raw().exec(c.spoil);
        try {
            open();
            FAIL() << "opened";
        } catch (const PindoryStoreError& error) {
            EXPECT_EQ(error.errorCase(), PindoryStoreError::Case::invalidNoteRecord);
        }
        // open() reset the store before the constructor threw, so nothing was assigned.
        EXPECT_EQ(store, nullptr);
        if (c.restore) {
            raw().exec(c.restore);
        }
    }
}

TEST_F(NoteStoreTest, AStoreOfManyNotesLoadsEachOnceAsWrittenWithItsPlace)
{
    // Enough text for the load to reserve room on the heap first.
    QList<Note> written;
    for (int i = 0; i < 3000; ++i) {
        // The order is -i, so the last note written has the smallest order and comes first among
        // active notes.
        Note note = makeNote(QStringLiteral("n%1").arg(i), -i);
        note.body = QStringLiteral("- [ ] line %1 é\n").arg(i).repeated(64);
        // Runs of notes with the same tags and screen, and notes between them with others.
        if (i % 3 == 0) {
            note.tags = { QStringLiteral("x"), QString::number(i) };
            note.displayID = QStringLiteral("00000002");
        }
        written.append(note);
    }
    {
        const CryptoBox crypto(secrets);
        auto database = PindoryDatabase::open(databasePath);
        // Made only for the writing and dropped before the store opens, so the store sees the
        // schema as PindoryDatabase made it.
        database->connection().exec("CREATE INDEX test_notes_id_nocase ON notes (id COLLATE NOCASE)");
        SQLite::Transaction transaction(database->connection());
        for (const Note& note : std::as_const(written)) {
            NoteRecord::fromNote(note, crypto).save(database->connection());
        }
        transaction.commit();
        database->connection().exec("DROP INDEX test_notes_id_nocase");
    }
    // All 3000 load in the order written, each equal to the note saved.
    ASSERT_EQ(open().notes(), written);
    // Lookups at both ends and in the middle of the list.
    for (const int i : { 0, 1499, 2999 }) {
        EXPECT_EQ(store->note(written[i].id), written[i]);
    }
    store->updateTitle(written[1499].id, QStringLiteral("changed"));
    // An update keeps the note at its index in notes().
    EXPECT_EQ(store->notes().at(1499).title, QStringLiteral("changed"));
    EXPECT_EQ(store->activeNotes().first().title, QStringLiteral("n2999"));
}

TEST_F(NoteStoreTest, OpeningFailsOnABodyThatDoesNotOpen)
{
    seed({ makeNote(QStringLiteral("a"), 1) });
    // A 4-byte ciphertext is expected to fail with CryptoBoxError.
    raw().exec("UPDATE notes SET body_ciphertext = x'00112233'");
    EXPECT_THROW(open(), CryptoBoxError);
    // The second seed adds a row next to the first one. The UPDATE below has no WHERE, so it
    // spoils both rows.
    seed({ makeNote(QStringLiteral("b"), 1) });
    // A 17-byte ciphertext is expected to fail with CipherError instead.
    raw().exec("UPDATE notes SET body_ciphertext = x'00112233445566778899aabbccddeeff00'");
    EXPECT_THROW(open(), CipherError);
}

TEST_F(NoteStoreTest, WithoutTheKeyTheDatabaseIsNotTouched)
{
    // Scripts the fake secret store to return this status when the key is read, so fetching the
    // key fails.
    secrets.scriptCopyMatchingStatus(-25308);
    EXPECT_THROW(open(), CryptoBoxError);
    // No folder: the key is needed before the database is created, so a failed key read leaves the
    // disk untouched.
    EXPECT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("/Pindory")));
}

TEST_F(NoteStoreTest, AFailedWriteWaitsWithTheChangesAfterItAndAllAreWrittenInOrderOnceTheDatabaseTakesWrites)
{
    seed({ makeNote(QStringLiteral("private title"), 1) });
    NoteStore& s = open();
    s.setSetting(QStringLiteral("edge"), QStringLiteral("left"));
    // Written while the database still accepts writes, so the edge row exists before the triggers
    // are added.
    clock.advance(0);
    const QUuid id = s.notes()[0].id;
    // A failure that is not a refusal of the changes: the triggers fail with an
    // error, not a broken constraint.
    raw().exec("CREATE TRIGGER refuse_insert BEFORE INSERT ON notes BEGIN SELECT json('not json'); END;"
               "CREATE TRIGGER refuse_update BEFORE UPDATE ON notes BEGIN SELECT json('not json'); END;"
               "CREATE TRIGGER refuse_delete BEFORE DELETE ON notes BEGIN SELECT json('not json'); END;"
               "CREATE TRIGGER refuse_setting BEFORE INSERT ON settings BEGIN SELECT json('not json'); END;");
    // Snapshot of the rows before any failing write.
    const QStringList dumpBefore = test::dump(raw());
    QSignalSpy changed(&s, &NoteStore::notesChanged);
    QSignalSpy pending(&s, &NoteStore::pendingWritesChanged);

    QUuid created;
    const Note reinserted = makeNote(QStringLiteral("secret reinsert"), 9);
    // The mutations in order. The first is updateBody, so the single log line must name it.
    const std::pair<const char*, std::function<void()>> mutations[] = {
        { "updateBody", [&] { s.updateBody(id, QStringLiteral("secret body text")); } },
        { "updateTitle", [&] { s.updateTitle(id, QStringLiteral("secret title")); } },
        { "updateTags", [&] { s.updateTags(id, { QStringLiteral("secret tag") }); } },
        { "archive", [&] { s.archive(id); } },
        { "createNote", [&] { created = s.createNote(NoteColor::blue, Rect {}, QStringLiteral("0")).id; } },
        { "deleteNote", [&] { s.deleteNote(id); } },
        { "reinsert", [&] { s.reinsert(reinserted); } },
        { "setSetting", [&] { s.setSetting(QStringLiteral("edge"), QStringLiteral("secret value")); } },
    };
    for (const auto& [name, mutate] : mutations) {
        SCOPED_TRACE(name);
        mutate();
        clock.advance(0);
        EXPECT_TRUE(s.hasPendingWrites());
    }
    // Every change shows at once; none reached the database.
    EXPECT_EQ(changed.count(), 7);
    // Fires when writes start waiting, not on each failed turn. After the later success it fires a
    // second time.
    EXPECT_EQ(pending.count(), 1);
    // The note was deleted later in the sequence, so the list no longer shows it.
    EXPECT_FALSE(s.note(id));
    EXPECT_TRUE(s.note(created));
    EXPECT_EQ(s.note(reinserted.id)->title, QStringLiteral("secret reinsert"));
    EXPECT_EQ(s.setting(QStringLiteral("edge")), QStringLiteral("secret value"));
    // Nothing reached the database: every turn's transaction failed as a whole.
    EXPECT_EQ(test::dump(raw()), dumpBefore);
    // One line for the failure, naming the first change and nothing of the notes.
    ASSERT_EQ(logLines.size(), 1);
    EXPECT_TRUE(logLines[0].contains(QLatin1String("updateBody"))) << logLines[0].toStdString();
    EXPECT_FALSE(logLines[0].contains(QLatin1String("secret"))) << logLines[0].toStdString();
    EXPECT_FALSE(logLines[0].contains(QLatin1String("private"))) << logLines[0].toStdString();

    // Still refused at the retry: nothing written, nothing logged again.
    clock.advance(NoteStore::firstRetryDelay);
    EXPECT_EQ(test::dump(raw()), dumpBefore);
    EXPECT_EQ(logLines.size(), 1);

    // Once the database takes writes again, the next change writes every
    // waiting one first, in order: the deleted note stays deleted.
    raw().exec("DROP TRIGGER refuse_insert; DROP TRIGGER refuse_update; DROP TRIGGER refuse_delete; "
               "DROP TRIGGER refuse_setting");
    // Any new change ends a turn that writes the queue in order before it. The deletion of id
    // comes after its edits, so the note ends up deleted.
    s.setPinned(created, true);
    clock.advance(0);
    EXPECT_FALSE(s.hasPendingWrites());
    EXPECT_EQ(pending.count(), 2);
    // After the successful write, no retry is left scheduled on the clock.
    EXPECT_EQ(clock.pendingCount(), 0);
    NoteStore& again = open();
    EXPECT_FALSE(again.note(id));
    ASSERT_TRUE(again.note(created));
    EXPECT_TRUE(again.note(created)->pinned);
    // The reinserted note's body is the " body" text that makeNote added.
    EXPECT_EQ(again.note(reinserted.id)->body, QStringLiteral("secret reinsert body"));
    EXPECT_EQ(again.setting(QStringLiteral("edge")), QStringLiteral("secret value"));
}

TEST_F(NoteStoreTest, AChangeTheDatabaseRefusesForGoodIsSetAsideAndTheFiftyAfterItAreWritten)
{
    struct Refusal {
        const char* name;
        // Refuses what is done to the note named ?1 (its id text).
        const char* trigger;
        // The refused change; returns the note it concerns.
        std::function<QUuid(NoteStore&, const QUuid&)> change;
    };
    const Refusal refusals[] = {
        { "a trigger aborts the update",
            "CREATE TRIGGER refuse BEFORE UPDATE ON notes WHEN OLD.id = '%1' BEGIN SELECT RAISE(ABORT, 'no'); END",
            [](NoteStore& s, const QUuid& a) {
                s.updateTitle(a, QStringLiteral("secret refused title"));
                return a;
            } },
        { "a trigger ends the whole transaction",
            "CREATE TRIGGER refuse BEFORE UPDATE ON notes WHEN OLD.id = '%1' BEGIN SELECT RAISE(ROLLBACK, 'no'); END",
            [](NoteStore& s, const QUuid& a) {
                s.updateBody(a, QStringLiteral("secret refused body"));
                return a;
            } },
        { "a trigger fails the deletion",
            "CREATE TRIGGER refuse BEFORE DELETE ON notes WHEN OLD.id = '%1' BEGIN SELECT RAISE(FAIL, 'no'); END",
            [](NoteStore& s, const QUuid& a) {
                s.deleteNote(a);
                return a;
            } },
        { "a frame that is not a number breaks NOT NULL", "SELECT '%1'",
            [](NoteStore& s, const QUuid&) {
                return s.createNote(NoteColor::blue, Rect { 0, std::nan(""), 280, 360 }, QStringLiteral("0")).id;
            } },
    };
    NoteStore& s = open();
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        const QUuid a = s.createNote(NoteColor::yellow, Rect { 0, 0, 280, 360 }, QStringLiteral("0")).id;
        const QUuid b = s.createNote(NoteColor::green, Rect { 0, 0, 280, 360 }, QStringLiteral("0")).id;
        s.updateTitle(a, QStringLiteral("stored title"));
        clock.advance(0);
        // Before each refusal, a and b are both fully written with nothing waiting.
        ASSERT_FALSE(s.hasPendingWrites());
        const std::optional<Note> storedA = s.note(a);
        // Fills the trigger with a's id text, so only writes to a are refused.
        raw().exec(QString::fromLatin1(refusal.trigger).arg(NoteRecord::idText(a)).toStdString());
        logLines.clear();
        QSignalSpy changed(&s, &NoteStore::notesChanged);

        const QUuid refused = refusal.change(s, a);
        // The next 50 saves of another note, one user action each.
        for (int i = 0; i < 50; ++i) {
            s.updateBody(b, QStringLiteral("body %1").arg(i));
            clock.advance(0);
            ASSERT_FALSE(s.hasPendingWrites()) << "save " << i;
        }
        // A refusal is given up on, not retried, so no retry is scheduled.
        EXPECT_EQ(clock.pendingCount(), 0) << "nothing is retried";
        // A second store on the same file, used to read what the rows actually hold.
        NoteStore reopened(databasePath, secrets, clock);
        EXPECT_EQ(reopened.note(b)->body, QStringLiteral("body 49"));
        // Taken back: the list shows the note as stored, and says so.
        EXPECT_EQ(s.note(refused), reopened.note(refused));
        // Note a is shown again as it was stored before the refused change.
        EXPECT_EQ(s.note(a), storedA);
        // Some notesChanged must name the refused note, telling views that its change was taken
        // back.
        EXPECT_TRUE(std::any_of(changed.cbegin(), changed.cend(),
            [&](const QList<QVariant>& signal) { return signal[0].value<QList<QUuid>>().contains(refused); }));
        // One line, naming the note and not its content.
        ASSERT_EQ(logLines.size(), 1);
        EXPECT_TRUE(logLines[0].contains(NoteRecord::idText(refused))) << logLines[0].toStdString();
        EXPECT_FALSE(logLines[0].contains(QLatin1String("secret"))) << logLines[0].toStdString();
        // IF EXISTS because the NaN case created no trigger.
        raw().exec("DROP TRIGGER IF EXISTS refuse");
    }
}

// The queue's invariants, under random user actions in random turns of the
// event loop, against a plain model of what each action means:
// - nothing is lost and the order of each note's changes is kept: the list
//   always shows every action, and once the database takes writes its rows
//   are the model's, each note as its last written change left it;
// - a change refused for good never holds back another: a turn without a lock
//   leaves nothing pending, and the refused change is taken back from the list;
// - one transaction per turn: a turn that writes commits once, a turn under
//   another program's lock not at all.
TEST_F(NoteStoreTest, RandomActionsInTurnsKeepTheQueueInvariants)
{
    // The database made, then a connection to it; those opened from here on
    // are counted: the store's only.
    open();
    store.reset();
    // Any write to a note whose id is listed in refused is aborted, and so is an insert of the
    // setting key "refused". ABORT fails only that statement, not the transaction.
    raw().exec("CREATE TABLE refused (id TEXT PRIMARY KEY);"
               "CREATE TRIGGER refuse_insert BEFORE INSERT ON notes WHEN NEW.id IN (SELECT id FROM refused) "
               "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
               "CREATE TRIGGER refuse_update BEFORE UPDATE ON notes WHEN OLD.id IN (SELECT id FROM refused) "
               "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
               "CREATE TRIGGER refuse_delete BEFORE DELETE ON notes WHEN OLD.id IN (SELECT id FROM refused) "
               "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
               "CREATE TRIGGER refuse_setting BEFORE INSERT ON settings WHEN NEW.key = 'refused' "
               "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    // Counts commits from here on. The raw connection's statements below run outside a
    // transaction, so the only commits counted should be the store's.
    test::CommitCounter commits;
    NoteStore& s = open();
    const CryptoBox crypto(secrets);

    struct Action {
        enum class Kind { save, remove, setting } kind;
        Note note;
        QUuid id;
        QString key;
        QString value;
    };
    // What the list shows, and what the database holds.
    QMap<QUuid, Note> shown;
    QMap<QUuid, Note> stored;
    QMap<QString, QString> storedSettings;
    QMap<QString, QString> shownSettings;
    // Actions not written yet, in order; the deleted notes, for undo.
    QList<Action> queued;
    QList<Note> deleted;
    QSet<QUuid> refused;
    bool locked = false;

    // A fixed seed, so every run takes the same actions.
    std::mt19937 random(20261215);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    // A random shown note. It is only called when shown is not empty: the refusal toggle checks
    // for that, and the actions below need at least three notes.
    auto anyShown = [&]() { return std::next(shown.begin(), pick(static_cast<int>(shown.size())))->id; };
    // Applies the same update to the model that the store applies: new fields, a stamp from the
    // clock, and a queued save.
    auto edit = [&](const QUuid& id, auto&& change) {
        Note note = shown.value(id);
        change(note);
        note.updatedAt = clock.now();
        shown.insert(id, note);
        queued.append({ Action::Kind::save, note, id, {}, {} });
    };
    // Rows as the store writes them: times in whole milliseconds.
    auto asStored = [](Note note) {
        // Round trip through milliseconds, so a stamp like startTime + 0.0004 compares as the
        // store loads it.
        note.createdAt = NoteRecord::seconds(NoteRecord::milliseconds(note.createdAt));
        note.updatedAt = NoteRecord::seconds(NoteRecord::milliseconds(note.updatedAt));
        return note;
    };
    // The database took every queued action but the refused ones; the list
    // shows what it holds again.
    auto written = [&]() {
        for (const Action& action : std::as_const(queued)) {
            switch (action.kind) {
            case Action::Kind::save:
                if (!refused.contains(action.id)) {
                    stored.insert(action.id, asStored(action.note));
                }
                break;
            case Action::Kind::remove:
                if (!refused.contains(action.id)) {
                    stored.remove(action.id);
                }
                break;
            case Action::Kind::setting:
                if (action.key != QLatin1String("refused")) {
                    storedSettings.insert(action.key, action.value);
                }
                break;
            }
        }
        queued.clear();
        for (const QUuid& id : refused) {
            if (stored.contains(id)) {
                shown.insert(id, stored.value(id));
            } else {
                shown.remove(id);
            }
        }
        shownSettings = storedSettings;
    };

    int turnsWritten = 0;
    int refusalsMet = 0;
    int lockedTurns = 0;
    for (int turn = 0; turn < 400; ++turn) {
        SCOPED_TRACE("turn " + std::to_string(turn));
        // Between user actions: the refusals change while nothing waits, and
        // another program takes or leaves its lock.
        if (queued.isEmpty() && !shown.isEmpty() && pick(8) == 0) {
            const QUuid id = anyShown();
            const std::string text = NoteRecord::idText(id).toStdString();
            // Toggles: an already refused id is freed, otherwise it is refused.
            if (refused.remove(id)) {
                raw().exec("DELETE FROM refused WHERE id = '" + text + "'");
            } else {
                refused.insert(id);
                raw().exec("INSERT INTO refused VALUES ('" + text + "')");
            }
        }
        // About one turn in 40, the raw connection takes or gives up its write lock.
        if (pick(40) == 0) {
            raw().exec(locked ? "ROLLBACK" : "BEGIN IMMEDIATE");
            locked = !locked;
        }
        const int commitsBefore = commits.count();
        // Counted only for turns that start with nothing waiting.
        const bool waitedBefore = !queued.isEmpty();

        // One user action: a few changes.
        const int changes = 1 + pick(4);
        for (int i = 0; i < changes; ++i) {
            // Below three shown notes, always create. Otherwise 0 creates, 1 deletes, 2 reinserts,
            // 3 sets a setting, 4 archives or restores, 5–6 edit a title and 7–9 a body. A 2 with
            // nothing deleted falls through to a title edit.
            const int what = shown.size() < 3 ? 0 : pick(10);
            if (what == 0) {
                const Note note = s.createNote(
                    NoteColors::allCases[static_cast<size_t>(pick(7))], Rect { 1, 2, 280, 360 }, QStringLiteral("0"));
                shown.insert(note.id, note);
                queued.append({ Action::Kind::save, note, note.id, {}, {} });
            } else if (what == 1) {
                const QUuid id = anyShown();
                deleted.append(shown.value(id));
                shown.remove(id);
                s.deleteNote(id);
                queued.append({ Action::Kind::remove, {}, id, {}, {} });
            } else if (what == 2 && !deleted.isEmpty()) {
                Note note = deleted.takeAt(pick(static_cast<int>(deleted.size())));
                s.reinsert(note);
                // reinsert stamps the note, so the model stamps it too.
                note.updatedAt = clock.now();
                shown.insert(note.id, note);
                queued.append({ Action::Kind::save, note, note.id, {}, {} });
            } else if (what == 3) {
                const QString key = QStringList { QStringLiteral("edge"), QStringLiteral("font"),
                    QStringLiteral("refused") }[pick(3)];
                const QString value = QStringLiteral("value %1").arg(turn);
                s.setSetting(key, value);
                shownSettings.insert(key, value);
                queued.append({ Action::Kind::setting, {}, {}, key, value });
            } else if (what == 4) {
                const QUuid id = anyShown();
                const bool archive = pick(2) == 0;
                archive ? s.archive(id) : s.restore(id);
                edit(id, [&](Note& n) { n.state = archive ? NoteState::archived : NoteState::active; });
            } else if (what <= 6) {
                const QUuid id = anyShown();
                const QString title = QStringLiteral("title %1.%2").arg(turn).arg(i);
                s.updateTitle(id, title);
                edit(id, [&](Note& n) { n.title = title; });
            } else {
                const QUuid id = anyShown();
                const QString body = QStringLiteral("body %1.%2 ").arg(turn).arg(i).repeated(1 + pick(20));
                s.updateBody(id, body);
                edit(id, [&](Note& n) { n.body = body; });
            }
        }
        // Every action shows at once; none is written before the turn ends.
        ASSERT_EQ(commits.count(), commitsBefore);

        // The turn ends; now and then time goes by for the retries.
        clock.advance(pick(10) == 0 ? NoteStore::longestRetryDelay : 0);
        if (locked) {
            ++lockedTurns;
            EXPECT_EQ(commits.count(), commitsBefore) << "written under another program's lock";
            // Under the lock nothing commits, and the whole queue keeps waiting.
            EXPECT_TRUE(s.hasPendingWrites());
        } else {
            EXPECT_EQ(commits.count(), commitsBefore + 1) << "one commit per turn";
            EXPECT_FALSE(s.hasPendingWrites()) << "a refused change held the others back";
            // Counts turns whose queue met a refusal, to check this case actually happened.
            refusalsMet += std::any_of(queued.cbegin(), queued.cend(), [&](const Action& action) {
                return refused.contains(action.id) || action.key == QLatin1String("refused");
            });
            turnsWritten += waitedBefore ? 0 : 1;
            // The model is updated only after a commit, matching when the database took the queue.
            written();
        }

        QMap<QUuid, Note> listed;
        for (const Note& note : s.notes()) {
            // Each note is listed once.
            ASSERT_FALSE(listed.contains(note.id));
            listed.insert(note.id, note);
        }
        ASSERT_EQ(listed, shown);
        for (auto setting = shownSettings.cbegin(); setting != shownSettings.cend(); ++setting) {
            ASSERT_EQ(s.setting(setting.key()), setting.value()) << setting.key().toStdString();
        }
        // Rows are read only while the raw connection holds no transaction of its own.
        if (!locked) {
            QMap<QUuid, Note> rows;
            NoteRecord::fetchLiveNotes(raw(), crypto, [&](Note&& note) { rows.insert(note.id, note); });
            ASSERT_EQ(rows, stored);
        }
    }
    // Ends a lock left open by the last turn before the fixture closes.
    if (locked) {
        raw().exec("ROLLBACK");
    }
    // Enough of each case to say something.
    EXPECT_GT(turnsWritten, 100);
    EXPECT_GT(refusalsMet, 20);
    EXPECT_GT(lockedTurns, 10);
}

TEST_F(NoteStoreTest, WaitingChangesAreTriedAgainAfterAQuarterSecondThenTwiceAsLongUpToFiveSeconds)
{
    NoteStore& s = open();
    const QUuid id = s.createNote(NoteColor::yellow, Rect { 0, 0, 280, 360 }, QStringLiteral("0")).id;
    clock.advance(0);
    // Every update of notes fails with an error, not a refusal, so the change waits and is
    // retried.
    raw().exec("CREATE TRIGGER refuse BEFORE UPDATE ON notes BEGIN SELECT json('not json'); END");
    int attempts = 0;
    QObject::connect(&s, &NoteStore::writeTried, &s, [&] { ++attempts; });

    s.updateTitle(id, QStringLiteral("waits"));
    EXPECT_EQ(attempts, 0) << "written at the end of the turn";
    clock.advance(0);
    EXPECT_EQ(attempts, 1);
    // The delay before each retry starts at 0.25 s, doubles, and is capped at 5 s.
    for (const double delay : { 0.25, 0.5, 1.0, 2.0, 4.0, 5.0, 5.0 }) {
        SCOPED_TRACE(delay);
        const int before = attempts;
        // One millisecond before the delay no try happens, and at the delay exactly one does.
        clock.advance(delay - 0.001);
        EXPECT_EQ(attempts, before);
        clock.advance(0.001);
        EXPECT_EQ(attempts, before + 1);
    }

    // The next change tries at the end of its turn, and writes both.
    raw().exec("DROP TRIGGER refuse");
    const int before = attempts;
    s.updateBody(id, QStringLiteral("and this"));
    clock.advance(0);
    // The new change triggers one try at the end of its turn. It writes the waiting title as well,
    // and the schedule ends.
    EXPECT_EQ(attempts, before + 1);
    EXPECT_FALSE(s.hasPendingWrites());
    EXPECT_EQ(clock.pendingCount(), 0);
    // The waiting title reached the row.
    EXPECT_EQ(rows(raw(), QStringLiteral("SELECT title FROM notes")), QStringList { QStringLiteral("waits") });
}

TEST_F(NoteStoreTest, WhatCannotBeWrittenAtQuitIsKeptInTheRecoveryFileThatTheNextOpeningWritesFirst)
{
    QUuid id;
    {
        NoteStore& s = open();
        id = s.createNote(NoteColor::yellow, Rect { 0, 0, 280, 360 }, QStringLiteral("0")).id;
        clock.advance(0);
        raw().exec("CREATE TRIGGER refuse BEFORE UPDATE ON notes BEGIN SELECT json('not json'); END");
        s.updateTitle(id, QStringLiteral("Kept title"));
        s.updateBody(id, QStringLiteral("secret kept body"));
        s.setSetting(QStringLiteral("edge"), QStringLiteral("left"));
        clock.advance(0);
        logLines.clear();
        // The database still refuses updates, so what waits goes to the recovery file instead.
        s.finishPendingWrites();
    }
    const QString file = NoteStore::recoveryFilePath(home.databasePath());
    // Kept in the same folder as the database.
    EXPECT_EQ(QFileInfo(file).path(), QFileInfo(home.databasePath()).path());
    ASSERT_TRUE(QFileInfo::exists(file));
    struct stat status = {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &status), 0);
    // Readable and writable by the owner only.
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    const QByteArray bytes = kept.readAll();
    EXPECT_TRUE(bytes.contains("Kept title")) << "titles are plain text, as in the database";
    EXPECT_FALSE(bytes.contains("secret")) << "bodies are sealed, as in the database";
    ASSERT_EQ(logLines.size(), 1);
    // The one log line names the file, so a user can find it.
    EXPECT_TRUE(logLines[0].contains(file)) << logLines[0].toStdString();

    // Closing the store writes no second copy; the next opening writes the file first.
    raw().exec("DROP TRIGGER refuse");
    store.reset();
    logLines.clear();
    NoteStore& next = open();
    // The body and the setting come back from the file.
    EXPECT_EQ(next.note(id)->body, QStringLiteral("secret kept body"));
    EXPECT_EQ(next.setting(QStringLiteral("edge")), QStringLiteral("left"));
    EXPECT_FALSE(next.hasPendingWrites());
    // The file is removed once its changes are written.
    EXPECT_FALSE(QFileInfo::exists(file));
    ASSERT_EQ(logLines.size(), 1);
    EXPECT_TRUE(logLines[0].contains(QLatin1String("wrote 2 changes kept in"))) << logLines[0].toStdString();
    // The title kept in the file is now in the row.
    EXPECT_EQ(rows(raw(), QStringLiteral("SELECT title FROM notes")), QStringList { QStringLiteral("Kept title") });
}

TEST_F(NoteStoreTest, AFailedSettingReadIsNoValue)
{
    NoteStore& s = open();
    s.setSetting(QStringLiteral("edge"), QStringLiteral("left"));
    clock.advance(0);
    raw().exec("DROP TABLE settings");
    // With the table gone, the read gives no value instead of throwing, and nothing is logged.
    EXPECT_FALSE(s.setting(QStringLiteral("edge")).has_value());
    EXPECT_TRUE(logLines.isEmpty());
}

TEST(NoteStoreInMemory, StartsEmptyAndKeepsNothingOnDisk)
{
    test::TemporaryDataHome home;
    FakeSecretStore secrets;
    ManualClock clock;
    {
        // No data home is used: nothing written here survives the store.
        NoteStore s(NoteStore::inMemory, secrets, clock);
        EXPECT_TRUE(s.notes().isEmpty());
        s.createNote(NoteColor::yellow, Rect {}, QStringLiteral("0"));
        s.setSetting(QStringLiteral("k"), QStringLiteral("v"));
        EXPECT_EQ(s.notes().size(), 1);
    }
    NoteStore again(NoteStore::inMemory, secrets, clock);
    // A second in-memory store starts empty and shares nothing with the first.
    EXPECT_TRUE(again.notes().isEmpty());
    EXPECT_FALSE(again.setting(QStringLiteral("k")).has_value());
    EXPECT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("/Pindory")));
}

TEST_F(NoteStoreTest, ARowStoredWithALowerCaseIdIsTheRowEveryWriteNames)
{
    // Rows written by another writer (or a tool) may spell the UUID in lower
    // case; the note stays one row through edits, a restart and its deletion.
    const Note seeded = makeNote(QStringLiteral("seeded"), 1.0);
    seed({ seeded });
    const QString lower = seeded.id.toString(QUuid::WithoutBraces).toLower();
    // Rewrites the only row's id in lower case.
    raw().exec(QStringLiteral("UPDATE notes SET id = '%1'").arg(lower).toStdString());
    const QString allIds = QStringLiteral("SELECT id FROM notes ORDER BY id");

    NoteStore& s = open();
    ASSERT_TRUE(s.note(seeded.id).has_value());
    clock.advance(1.0);
    s.updateBody(seeded.id, QStringLiteral("edited"));
    s.updateTitle(seeded.id, QStringLiteral("edited title"));
    s.updateFrame(seeded.id, Rect { 40, 50, 300, 380 }, QStringLiteral("0"));
    clock.advance(0);
    // Still one row, still lower case: writes matched the existing row instead of inserting an
    // upper-case one.
    EXPECT_EQ(rows(raw(), allIds), QStringList { lower });

    EXPECT_EQ(open().notes().size(), 1);
    EXPECT_EQ(store->note(seeded.id)->body, QStringLiteral("edited"));
    EXPECT_EQ(store->note(seeded.id)->title, QStringLiteral("edited title"));

    store->deleteNote(seeded.id);
    clock.advance(0);
    // The deletion removed that same row.
    EXPECT_EQ(rows(raw(), allIds), QStringList());
    EXPECT_TRUE(open().notes().isEmpty());
    EXPECT_TRUE(logLines.isEmpty()) << logLines.join(QLatin1Char('\n')).toStdString();
}

TEST_F(NoteStoreTest, ANoteForkedIntoTwoRowsByTheCaseOfItsIdLoadsOnceAndIsDeletedWhole)
{
    // What an earlier writer that matched ids by their text left behind: the
    // lower-case row as it was, and an upper-case copy edited later.
    const Note note = makeNote(QStringLiteral("old"), 1.0);
    seed({ note });
    const QString lower = note.id.toString(QUuid::WithoutBraces).toLower();
    raw().exec(QStringLiteral("UPDATE notes SET id = '%1'").arg(lower).toStdString());
    // A copy of the row with an upper-case id, a new title, and updated_at 10000 ms (10 s) later.
    raw().exec("CREATE TEMP TABLE fork AS SELECT * FROM notes;"
               "UPDATE fork SET id = upper(id), title = 'newer', updated_at = updated_at + 10000;"
               "INSERT INTO notes SELECT * FROM fork");
    ASSERT_EQ(rows(raw(), QStringLiteral("SELECT count(*) FROM notes")), QStringList { QStringLiteral("2") });

    NoteStore& s = open();
    // The two rows load as one note.
    ASSERT_EQ(s.notes().size(), 1);
    // The copy with the later updated_at is the one shown.
    EXPECT_EQ(s.notes().first().title, QStringLiteral("newer"));
    s.deleteNote(note.id);
    clock.advance(0);
    // Deleting the note removes both rows.
    EXPECT_EQ(rows(raw(), QStringLiteral("SELECT count(*) FROM notes")), QStringList { QStringLiteral("0") });
}

TEST_F(NoteStoreTest, AnOldRecoveryFileNeverReplacesANewerRowNorBringsBackADeletedNote)
{
    // Run 1: A, B and C are written; then, the database refusing every
    // write, each is edited, D is created, and all of it goes to the
    // recovery file at quit.
    QUuid a, b, c, d;
    {
        NoteStore& s = open();
        a = s.createNote(NoteColor::yellow, Rect { 0, 0, 280, 360 }, QStringLiteral("0")).id;
        b = s.createNote(NoteColor::yellow, Rect { 0, 0, 280, 360 }, QStringLiteral("0")).id;
        c = s.createNote(NoteColor::yellow, Rect { 0, 0, 280, 360 }, QStringLiteral("0")).id;
        clock.advance(0);
        // Inserts and updates both fail, so D's creation waits too.
        raw().exec("CREATE TRIGGER refuse_insert BEFORE INSERT ON notes BEGIN SELECT json('not json'); END;"
                   "CREATE TRIGGER refuse_update BEFORE UPDATE ON notes BEGIN SELECT json('not json'); END;");
        // The edits below are stamped at startTime + 1.
        clock.advance(1.0);
        s.updateTitle(a, QStringLiteral("old A"));
        s.updateTitle(b, QStringLiteral("old B"));
        s.updateTitle(c, QStringLiteral("old C"));
        d = s.createNote(NoteColor::blue, Rect { 0, 0, 280, 360 }, QStringLiteral("0")).id;
        // Everything that waits goes into the recovery file.
        s.finishPendingWrites();
    }
    store.reset();
    raw().exec("DROP TRIGGER refuse_insert; DROP TRIGGER refuse_update");
    const QString file = NoteStore::recoveryFilePath(home.databasePath());
    const QString away = home.path() + QStringLiteral("/away.json");
    // Moved away so the next run cannot read it.
    ASSERT_TRUE(QFile::rename(file, away));

    // Run 2 does not see the file (it could not read it): A is edited later
    // than the file's change, B is deleted, C is left alone.
    clock.advance(10.0);
    {
        NoteStore& s = open();
        // Stamped at startTime + 11, later than the file's change to A.
        s.updateTitle(a, QStringLiteral("new A"));
        s.deleteNote(b);
        clock.advance(0);
    }
    store.reset();

    // Run 3 sees the file again: only what is newer than the rows is written.
    ASSERT_TRUE(QFile::rename(away, file));
    // Later again, so the file's changes are older than A's row.
    clock.advance(10.0);
    logLines.clear();
    NoteStore& s = open();
    ASSERT_TRUE(s.note(a));
    EXPECT_EQ(s.note(a)->title, QStringLiteral("new A"));
    // B's deletion in run 2 wins over the file's older edit.
    EXPECT_FALSE(s.note(b)) << "a deleted note stays deleted";
    ASSERT_TRUE(s.note(c));
    // C's row was older than the file's change, so the file's title is written.
    EXPECT_EQ(s.note(c)->title, QStringLiteral("old C"));
    EXPECT_TRUE(s.note(d)) << "a note created but never written is written";
    EXPECT_FALSE(s.hasPendingWrites());
    EXPECT_EQ(rows(raw(), QStringLiteral("SELECT title FROM notes WHERE id = '%1'").arg(NoteRecord::idText(a))),
        QStringList { QStringLiteral("new A") });
    EXPECT_TRUE(rowOf(b).isEmpty());

    // What was skipped is said, by id and never by content; the file is kept
    // under a name of its own, as it was.
    const QString log = logLines.join(QLatin1Char('\n'));
    EXPECT_TRUE(log.contains(NoteRecord::idText(a))) << log.toStdString();
    EXPECT_TRUE(log.contains(NoteRecord::idText(b))) << log.toStdString();
    EXPECT_FALSE(log.contains(NoteRecord::idText(c))) << log.toStdString();
    EXPECT_FALSE(log.contains(QLatin1String("old "))) << log.toStdString();
    EXPECT_FALSE(QFileInfo::exists(file));
    // The file is kept under a name matching this pattern instead of being deleted.
    const QStringList aside
        = QDir(home.path() + QStringLiteral("/Pindory")).entryList({ QStringLiteral("pindory-recovery-*.json") });
    EXPECT_EQ(aside.size(), 1) << log.toStdString();
}
