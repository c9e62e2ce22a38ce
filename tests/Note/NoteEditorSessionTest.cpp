/*
 * Tests for NoteEditorSession, which holds one note's title and body for an editor over a shared
 * NoteStore and AppSettings. An edit changes only the session until scheduleAutosave writes it
 * after a quarter-second pause, or flush writes it at once; only changed fields are written, in a
 * single transaction. lastSavedAt is set when the ManualClock's advance(0) ends the turn, not at
 * the moment of writing. The session follows store changes to its own note, keeps its unsaved
 * edits, ignores other notes, and writes nothing once its note is deleted or the session is
 * destroyed.
 */
#include "NoteEditorSession.h"
#include "AppSettings.h"
#include "FakeLoginItemService.h"
#include "FakeSecretStore.h"
#include "ManualClock.h"
#include "NoteStore.h"

#include <QFontInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace pindory {
namespace {

// Every test starts from a stored note titled "Shopping" with body "- [ ] milk", written before
// the session exists.
class NoteEditorSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = std::make_shared<NoteStore>(NoteStore::inMemory, secrets, clock);
        settings = std::make_shared<AppSettings>(store, loginItems);
        noteID = store->createNote(NoteColor::yellow, Rect { 100, 100, 280, 360 }, QStringLiteral("0")).id;
        store->updateTitle(noteID, QStringLiteral("Shopping"));
        store->updateBody(noteID, QStringLiteral("- [ ] milk"));
        // The set-up's own turn ends: its changes are written.
        clock.advance(0);
        session = std::make_unique<NoteEditorSession>(noteID, store, settings, clock);
        // The spy is created after the set-up writes, so it counts only writes caused during the
        // test.
        writes = std::make_unique<QSignalSpy>(store.get(), &NoteStore::notesChanged);
    }

    // Reads the note afresh from the store on each call, so it shows what was really written. It
    // assumes the note exists.
    Note stored() const { return *store->note(noteID); }

    // The user types: the text changes, then the autosave restarts.
    void typeBody(const QString& body)
    {
        session->setBody(body);
        session->scheduleAutosave();
    }

    ManualClock clock;
    FakeSecretStore secrets;
    test::FakeLoginItemService loginItems;
    std::shared_ptr<NoteStore> store;
    std::shared_ptr<AppSettings> settings;
    QUuid noteID;
    std::unique_ptr<NoteEditorSession> session;
    std::unique_ptr<QSignalSpy> writes;
};

TEST_F(NoteEditorSessionTest, StartsFromTheStoredNote)
{
    // Creating a session emits no focus or checklist request, and with nothing saved yet the label
    // is empty.
    QSignalSpy focus(session.get(), &NoteEditorSession::bodyFocusRequested);
    QSignalSpy checklist(session.get(), &NoteEditorSession::checklistItemRequested);
    EXPECT_EQ(session->title(), QStringLiteral("Shopping"));
    EXPECT_EQ(session->body(), QStringLiteral("- [ ] milk"));
    EXPECT_FALSE(session->lastSavedAt());
    EXPECT_EQ(focus.count(), 0);
    EXPECT_EQ(checklist.count(), 0);
    EXPECT_EQ(session->savedLabel(clock.now()), QString());

    // A session for an id the store lacks starts with an empty title and body instead of failing.
    NoteEditorSession missing(QUuid::createUuid(), store, settings, clock);
    EXPECT_EQ(missing.title(), QString());
    EXPECT_EQ(missing.body(), QString());
}

TEST_F(NoteEditorSessionTest, ABurstOfKeystrokesWritesOnceAQuarterSecondAfterTheLast)
{
    // Keystrokes 0.1 s apart each restart the 0.25 s autosave, so only the last one counts and the
    // write falls due 0.25 s after the third.
    typeBody(QStringLiteral("- [ ] milk\na"));
    clock.advance(0.1);
    typeBody(QStringLiteral("- [ ] milk\nab"));
    clock.advance(0.1);
    typeBody(QStringLiteral("- [ ] milk\nabc"));
    const double lastKeystroke = clock.now();

    // At 0.249 s after the last keystroke nothing is written. The next 0.001 s reaches the delay
    // exactly.
    clock.advance(0.249);
    EXPECT_EQ(writes->count(), 0);
    EXPECT_EQ(stored().body, QStringLiteral("- [ ] milk"));

    clock.advance(0.001);
    EXPECT_EQ(writes->count(), 1) << "only the body was written";
    EXPECT_EQ(stored().body, QStringLiteral("- [ ] milk\nabc"));
    EXPECT_EQ(stored().title, QStringLiteral("Shopping"));
    ASSERT_TRUE(session->lastSavedAt());
    // lastSavedAt is the clock time of the write, lastKeystroke + 0.25, and the label reads "now".
    EXPECT_DOUBLE_EQ(*session->lastSavedAt(), lastKeystroke + 0.25);
    EXPECT_EQ(session->savedLabel(clock.now()), QStringLiteral("Saved \u2022 now"));

    // The autosave fires once: ten more seconds bring no further write.
    clock.advance(10);
    EXPECT_EQ(writes->count(), 1);
}

TEST_F(NoteEditorSessionTest, WritesOnlyWhatChanged)
{
    QSignalSpy saved(session.get(), &NoteEditorSession::lastSavedAtChanged);
    // A flush with no edits writes nothing and leaves lastSavedAt unset.
    session->flush();
    EXPECT_EQ(writes->count(), 0);
    EXPECT_FALSE(session->lastSavedAt()) << "nothing written, nothing saved";

    session->setTitle(QStringLiteral("Groceries"));
    session->flush();
    EXPECT_EQ(writes->count(), 1);
    EXPECT_EQ(stored().title, QStringLiteral("Groceries"));
    EXPECT_EQ(stored().body, QStringLiteral("- [ ] milk"));
    EXPECT_FALSE(session->lastSavedAt()) << "saved once written, as the turn ends";
    // The write happened inside flush, but lastSavedAt is set only when advance(0) ends the turn.
    clock.advance(0);
    ASSERT_TRUE(session->lastSavedAt());
    const double firstSave = *session->lastSavedAt();
    EXPECT_EQ(saved.count(), 1);

    clock.advance(3);
    // A flush with no new edit neither writes nor moves lastSavedAt, even three seconds later.
    session->flush();
    EXPECT_EQ(writes->count(), 1);
    EXPECT_EQ(session->lastSavedAt(), firstSave);

    session->setTitle(QStringLiteral("Weekend"));
    session->setBody(QStringLiteral("- [x] milk"));
    session->flush();
    clock.advance(0);
    EXPECT_EQ(writes->count(), 2) << "title and body in one write";
    EXPECT_EQ(stored().title, QStringLiteral("Weekend"));
    EXPECT_EQ(stored().body, QStringLiteral("- [x] milk"));
    EXPECT_DOUBLE_EQ(*session->lastSavedAt(), clock.now());
}

TEST_F(NoteEditorSessionTest, ItsSignalsDuringAFlushFindTheWholeEditWritten)
{
    session->setTitle(QStringLiteral("Groceries"));
    session->setBody(QStringLiteral("- [x] milk"));
    QStringList early;
    // The list holds the edit at every signal; it counts as saved once
    // written, as the turn ends.
    const auto check = [&](const char* signal) {
        // Any signal that arrives before both fields are in the store, or a lastSavedAt signal
        // while it is still unset, is recorded as early.
        if (stored().title != session->title() || stored().body != session->body()
            || (qstrcmp(signal, "lastSavedAt") == 0 && !session->lastSavedAt())) {
            early.append(QString::fromLatin1(signal));
        }
    };
    QObject::connect(session.get(), &NoteEditorSession::bodyFontChanged, session.get(), [&] { check("bodyFont"); });
    QObject::connect(
        session.get(), &NoteEditorSession::lastSavedAtChanged, session.get(), [&] { check("lastSavedAt"); });
    // Changing the body raises bodyFontChanged at least once; the exact count is left open.
    QSignalSpy fonts(session.get(), &NoteEditorSession::bodyFontChanged);

    QSignalSpy saved(session.get(), &NoteEditorSession::lastSavedAtChanged);
    session->flush();
    clock.advance(0);
    EXPECT_EQ(writes->count(), 1);
    EXPECT_GE(fonts.count(), 1);
    EXPECT_EQ(saved.count(), 1);
    EXPECT_TRUE(early.isEmpty()) << early.join(QLatin1Char(' ')).toStdString();
}

TEST_F(NoteEditorSessionTest, AFlushOfTitleAndBodyIsOneTransactionAndOneChangeOfItsNote)
{
    // writeTried counts the transactions the store attempts, so a single try proves that title and
    // body were written together.
    QSignalSpy tries(store.get(), &NoteStore::writeTried);
    session->setTitle(QStringLiteral("Weekend"));
    typeBody(QStringLiteral("- [x] milk"));
    // The title was set without scheduling anything and still goes out with the body's autosave.
    clock.advance(NoteEditorSession::autosaveDelay);

    EXPECT_EQ(tries.count(), 1) << "one transaction";
    ASSERT_EQ(writes->count(), 1);
    // notesChanged carries the changed note ids and a Changes set. Here that is only this note,
    // and only content.
    EXPECT_EQ(writes->at(0).at(0).value<QList<QUuid>>(), QList<QUuid> { noteID });
    EXPECT_EQ(writes->at(0).at(1).value<NoteStore::Changes>(), NoteStore::Changes(NoteStore::Change::content));
    EXPECT_EQ(stored().title, QStringLiteral("Weekend"));
    EXPECT_EQ(stored().body, QStringLiteral("- [x] milk"));
}

TEST_F(NoteEditorSessionTest, AnotherNotesAutosaveAndFrameLeaveTheSessionAlone)
{
    const QUuid otherID = store->createNote(NoteColor::blue, Rect { 400, 100, 280, 360 }, QStringLiteral("0")).id;
    // A second session over another note checks that each session reacts only to store signals for
    // its own note id.
    NoteEditorSession other(otherID, store, settings, clock);
    QSignalSpy otherFonts(&other, &NoteEditorSession::bodyFontChanged);
    QSignalSpy otherTitles(&other, &NoteEditorSession::titleChanged);
    QSignalSpy otherBodies(&other, &NoteEditorSession::bodyChanged);
    QSignalSpy ownFonts(session.get(), &NoteEditorSession::bodyFontChanged);

    session->setTitle(QStringLiteral("Weekend"));
    typeBody(QStringLiteral("- [x] milk"));
    clock.advance(NoteEditorSession::autosaveDelay);
    // A frame change is not a text change, so this note's session must not raise another
    // bodyFontChanged for it.
    store->updateFrame(noteID, Rect { 120, 100, 280, 360 }, QStringLiteral("0"));

    EXPECT_EQ(stored().body, QStringLiteral("- [x] milk"));
    EXPECT_EQ(otherFonts.count(), 0) << "the other note's session followed a change of this note";
    EXPECT_EQ(otherTitles.count(), 0);
    EXPECT_EQ(otherBodies.count(), 0);
    EXPECT_EQ(ownFonts.count(), 1) << "its own text, not its frame";

    // A change of the other note reaches its session alone.
    store->updateBody(otherID, QStringLiteral("elsewhere"));
    EXPECT_EQ(other.body(), QStringLiteral("elsewhere"));
    EXPECT_EQ(otherFonts.count(), 1);
    EXPECT_EQ(ownFonts.count(), 1);
}

TEST_F(NoteEditorSessionTest, ATitleEditedBackWritesNothing)
{
    // Typing away from the stored title and back again leaves nothing to write, so the autosave
    // does not touch the store and lastSavedAt stays unset.
    session->setTitle(QStringLiteral("Shoppin"));
    session->scheduleAutosave();
    clock.advance(0.1);
    session->setTitle(QStringLiteral("Shopping"));
    session->scheduleAutosave();
    clock.advance(1);
    EXPECT_EQ(writes->count(), 0);
    EXPECT_FALSE(session->lastSavedAt());
}

TEST_F(NoteEditorSessionTest, TakesUpTextsWrittenElsewhereAndWritesOnlyItsOwnEdits)
{
    QSignalSpy titles(session.get(), &NoteEditorSession::titleChanged);
    QSignalSpy bodies(session.get(), &NoteEditorSession::bodyChanged);

    // Another editor of the note changes the body: nothing unsaved here, so the
    // session shows the new body and has nothing to write back.
    store->updateBody(noteID, QStringLiteral("- [x] milk"));
    EXPECT_EQ(session->body(), QStringLiteral("- [x] milk"));
    ASSERT_EQ(bodies.count(), 1);
    EXPECT_EQ(bodies.at(0).at(0).toString(), QStringLiteral("- [x] milk"));
    EXPECT_EQ(titles.count(), 0);
    // Taking up a change from the store is not an edit, so the later flush must leave updatedAt as
    // it was.
    const double updated = stored().updatedAt;
    clock.advance(1);
    session->flush();
    EXPECT_EQ(stored().body, QStringLiteral("- [x] milk"));
    EXPECT_EQ(stored().updatedAt, updated);
    EXPECT_FALSE(session->lastSavedAt());

    // The user types a title; meanwhile the other editor changes the body and
    // then the title too. The unsaved title stays, the body is taken up, and
    // the flush writes the title alone.
    session->setTitle(QStringLiteral("Groceries"));
    // While the title is unsaved, the session takes up the store's new body, which it has no edit
    // of its own for, but not the store's new title.
    store->updateBody(noteID, QStringLiteral("- [x] milk\n- [ ] eggs"));
    store->updateTitle(noteID, QStringLiteral("Elsewhere"));
    EXPECT_EQ(session->title(), QStringLiteral("Groceries"));
    EXPECT_EQ(session->body(), QStringLiteral("- [x] milk\n- [ ] eggs"));
    // Clearing the spy leaves only the flush's single write of the title to count.
    writes->clear();
    session->flush();
    EXPECT_EQ(writes->count(), 1);
    EXPECT_EQ(stored().title, QStringLiteral("Groceries"));
    EXPECT_EQ(stored().body, QStringLiteral("- [x] milk\n- [ ] eggs"));

    // Once written, the title follows the store again.
    store->updateTitle(noteID, QStringLiteral("Later"));
    EXPECT_EQ(session->title(), QStringLiteral("Later"));

    // A note deleted elsewhere leaves the texts as they are.
    store->deleteNote(noteID);
    EXPECT_EQ(session->title(), QStringLiteral("Later"));
}

TEST_F(NoteEditorSessionTest, AFlushInBetweenLeavesThePendingAutosaveNothingToDo)
{
    typeBody(QStringLiteral("eggs"));
    // flush writes at once. The autosave still pending then finds nothing changed, and after
    // advance(0) no timer remains.
    session->flush();
    EXPECT_EQ(writes->count(), 1);
    clock.advance(0);
    EXPECT_EQ(clock.pendingCount(), 0);
    clock.advance(1);
    EXPECT_EQ(writes->count(), 1);
}

TEST_F(NoteEditorSessionTest, ADeletedNoteIsNeitherWrittenNorRecoloured)
{
    typeBody(QStringLiteral("lost edit"));
    // The note is deleted while an autosave is pending. Neither that autosave, a later flush, nor
    // setColor may write anything.
    store->deleteNote(noteID);
    writes->clear();
    clock.advance(1);
    session->flush();
    session->setColor(NoteColor::blue);
    EXPECT_EQ(writes->count(), 0);
    EXPECT_FALSE(store->note(noteID));
    EXPECT_FALSE(session->lastSavedAt());
}

TEST_F(NoteEditorSessionTest, AReleasedSessionNeverWrites)
{
    typeBody(QStringLiteral("unsaved"));
    // Destroying the session cancels its pending autosave, and the unsaved body is dropped.
    session.reset();
    clock.advance(1);
    EXPECT_EQ(writes->count(), 0);
    EXPECT_EQ(stored().body, QStringLiteral("- [ ] milk"));
}

TEST_F(NoteEditorSessionTest, SetColorWritesTheColourAloneAtOnce)
{
    session->setTitle(QStringLiteral("pending"));
    session->scheduleAutosave();
    // setColor writes at once and alone: it does not flush the pending title and does not set
    // lastSavedAt. The title still follows when the 0.25 s autosave fires.
    session->setColor(NoteColor::purple);
    EXPECT_EQ(writes->count(), 1);
    EXPECT_EQ(stored().color, NoteColor::purple);
    EXPECT_EQ(stored().title, QStringLiteral("Shopping")) << "the colour does not flush";
    EXPECT_FALSE(session->lastSavedAt());
    clock.advance(0.25);
    EXPECT_EQ(stored().title, QStringLiteral("pending"));
}

TEST_F(NoteEditorSessionTest, SavedLabelCountsSecondsMinutesAndHours)
{
    session->setTitle(QStringLiteral("x"));
    session->flush();
    clock.advance(0);
    ASSERT_TRUE(session->lastSavedAt());
    const double saved = *session->lastSavedAt();
    struct Case {
        double after;
        QString label;
    };
    // Below 5 s, including negative times, the label reads "now". Seconds are truncated (59.9 →
    // 59s), 60 s switches to minutes and 3600 s to hours, and hours never roll into days (two days
    // → 48h).
    const Case cases[] = {
        { -30, QStringLiteral("Saved \u2022 now") },
        { 0, QStringLiteral("Saved \u2022 now") },
        { 4.9, QStringLiteral("Saved \u2022 now") },
        { 5, QStringLiteral("Saved \u2022 5s ago") },
        { 59.9, QStringLiteral("Saved \u2022 59s ago") },
        { 60, QStringLiteral("Saved \u2022 1m ago") },
        { 3599, QStringLiteral("Saved \u2022 59m ago") },
        { 3600, QStringLiteral("Saved \u2022 1h ago") },
        { 2 * 86400, QStringLiteral("Saved \u2022 48h ago") },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(session->savedLabel(saved + c.after), c.label) << c.after;
    }
}

TEST_F(NoteEditorSessionTest, PropertiesSignalOnlyRealChanges)
{
    QSignalSpy titles(session.get(), &NoteEditorSession::titleChanged);
    QSignalSpy bodies(session.get(), &NoteEditorSession::bodyChanged);
    QSignalSpy focus(session.get(), &NoteEditorSession::bodyFocusRequested);
    QSignalSpy checklist(session.get(), &NoteEditorSession::checklistItemRequested);
    // Setting the values the session already holds emits nothing, while each request method emits
    // its signal once per call.
    session->setTitle(QStringLiteral("Shopping"));
    session->setBody(QStringLiteral("- [ ] milk"));
    EXPECT_EQ(titles.count() + bodies.count() + focus.count() + checklist.count(), 0);
    session->setTitle(QStringLiteral("A"));
    session->setBody(QStringLiteral("B"));
    session->requestBodyFocus();
    session->requestChecklistItem();
    EXPECT_EQ(titles.count(), 1);
    EXPECT_EQ(bodies.count(), 1);
    EXPECT_EQ(focus.count(), 1);
    EXPECT_EQ(checklist.count(), 1);

    // Requests of the window reach nobody while no window listens.
    QSignalSpy closes(session.get(), &NoteEditorSession::closeRequested);
    QSignalSpy deletes(session.get(), &NoteEditorSession::deleteRequested);
    // These signals are emitted whether or not a window is connected; the spies are the only
    // listeners here.
    session->requestClose();
    session->requestDelete();
    EXPECT_EQ(closes.count(), 1);
    EXPECT_EQ(deletes.count(), 1);
}

TEST_F(NoteEditorSessionTest, BodyFontComesFromTheNoteElseThePreferences)
{
    // With default preferences the body font is 14 pixels.
    QFont font = session->bodyFont();
    EXPECT_EQ(font.pixelSize(), 14);

    QSignalSpy changed(session.get(), &NoteEditorSession::bodyFontChanged);
    // Each preference change emits bodyFontChanged again, and "system-monospaced" resolves to a
    // fixed-pitch face.
    settings->setTextSize(18);
    settings->setFontName(QStringLiteral("system-monospaced"));
    EXPECT_GE(changed.count(), 2);
    font = session->bodyFont();
    EXPECT_EQ(font.pixelSize(), 18);
    EXPECT_TRUE(QFontInfo(font).fixedPitch());

    // A note with its own size but no face of its own: the preference's face at that size.
    Note own = stored();
    // The note is deleted and reinserted to change its stored font fields, which the session then
    // reads from the store.
    store->deleteNote(noteID);
    // The note's size of 24 overrides the preference's 18, while the face still comes from the
    // preference.
    own.fontSize = 24;
    store->reinsert(own);
    font = session->bodyFont();
    EXPECT_EQ(font.pixelSize(), 24);
    EXPECT_TRUE(QFontInfo(font).fixedPitch());

    // And its own face too.
    store->deleteNote(noteID);
    // Now the note's own face overrides the preference's face as well.
    own.font = QStringLiteral("DejaVu Serif");
    store->reinsert(own);
    EXPECT_EQ(QFontInfo(session->bodyFont()).family(), QStringLiteral("DejaVu Serif"));
}

} // namespace
} // namespace pindory
