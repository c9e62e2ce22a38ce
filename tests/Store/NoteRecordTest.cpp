/*
 * Tests how a Note becomes a NoteRecord row and back: saving, fetching and deleting rows, refusing
 * rows that do not parse, decoding bodies and tags, rounding times to milliseconds, and the column
 * table. Most tests use a fixture that gives each test its own FakeSecretStore, a CryptoBox over
 * it and a fresh in-memory database. A record comes from NoteRecord::fromNote, which encrypts the
 * body with the box. save writes the record to the notes table. fetchLive and fetchLiveNotes read
 * back the rows that are not tombstoned, and asNote turns a record into a Note with the same box,
 * throwing when a field or the body does not convert. The TagsJSON and NoteRecordTime tests call
 * the encoder and the time conversions directly.
 */
#include "NoteRecord.h"
#include "CipherError.h"
#include "CryptoBox.h"
#include "CryptoBoxError.h"
#include "FakeSecretStore.h"
#include "NoteColumns.h"
#include "PindoryDatabase.h"
#include "PindoryStoreError.h"
#include "StoreTestSupport.h"
#include "TagsJSON.h"

#include <gtest/gtest.h>

#include <limits>

using namespace pindory;
using pindory::test::rows;

namespace {

// Sets every field to a value other than its default, so a field that is lost or mixed up on the
// way through a row shows as a difference. The times carry sub-millisecond fractions so that
// rounding can be seen. A tag holds '/', which the tag encoder escapes.
Note sampleNote()
{
    Note note;
    // Read with braces here; the record keeps the id in upper case without braces.
    note.id = QUuid::fromString(QStringLiteral("{6f1c2b7a-3d4e-4f50-9a1b-2c3d4e5f6a7b}"));
    note.title = QStringLiteral("Shopping");
    note.body = QStringLiteral("- [ ] oat milk\nhttps://example.org/é");
    note.color = NoteColor::purple;
    note.fontSize = 15.5;
    note.tags = { QStringLiteral("a/b"), QStringLiteral("x") };
    note.state = NoteState::archived;
    note.pinned = true;
    note.sortOrder = -3.25;
    note.frame = Rect { 10.5, -20, -280, 360 };
    note.displayID = QStringLiteral("0A1B2C3D");
    // Becomes 1'700'000'000'123 ms in the record, and updatedAt's .9876 rounds up to ...'100'988.
    note.createdAt = 1'700'000'000.1234;
    note.updatedAt = 1'700'000'100.9876;
    return note;
}

class NoteRecordTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared, so the box is made after the store it
    // reads, and the connection reference after the database that owns it.
    FakeSecretStore secrets;
    CryptoBox crypto { secrets };
    std::unique_ptr<PindoryDatabase> database = PindoryDatabase::openInMemory();
    SQLite::Database& db = database->connection();

    // A sound row whose one field is then spoiled by the caller.
    NoteRecord soundRecord() { return NoteRecord::fromNote(sampleNote(), crypto); }

    // Collects, in the order fetchLive gives them, the records it passes to the callback; a
    // tombstoned row is not passed.
    std::vector<NoteRecord> liveRows()
    {
        std::vector<NoteRecord> records;
        NoteRecord::fetchLive(db, [&](const NoteRecord& record) { records.push_back(record); });
        return records;
    }

    // Returns the store error that asNote throws, or nullopt when the conversion succeeds. Errors
    // of any other type pass through to the test.
    std::optional<PindoryStoreError> conversionError(const NoteRecord& record)
    {
        try {
            record.asNote(crypto);
        } catch (const PindoryStoreError& error) {
            return error;
        }
        return std::nullopt;
    }
};

} // namespace

// The nonce is 12 bytes, and the ciphertext is 16 bytes longer than the body's UTF-8 bytes, so "é"
// counts as two bytes.
TEST_F(NoteRecordTest, NoteBecomesARowAndComesBackAtMillisecondResolution)
{
    const Note note = sampleNote();
    const NoteRecord record = NoteRecord::fromNote(note, crypto);
    EXPECT_EQ(record.id, QStringLiteral("6F1C2B7A-3D4E-4F50-9A1B-2C3D4E5F6A7B"));
    EXPECT_EQ(record.color, QStringLiteral("purple"));
    EXPECT_EQ(record.state, QStringLiteral("archived"));
    // The encoder escapes '/' as "\/" in the stored tags text.
    EXPECT_EQ(record.tagsJson, QStringLiteral(R"(["a\/b","x"])"));
    EXPECT_EQ(record.createdAt, 1'700'000'000'123);
    EXPECT_EQ(record.updatedAt, 1'700'000'100'988);
    EXPECT_EQ(record.bodyNonce.size(), 12);
    EXPECT_EQ(record.bodyCiphertext.size(), note.body.toUtf8().size() + 16);
    EXPECT_EQ((Rect { record.posX, record.posY, record.width, record.height }), note.frame);
    EXPECT_FALSE(record.tombstoneAt.has_value());

    record.save(db);
    const std::vector<NoteRecord> fetched = liveRows();
    ASSERT_EQ(fetched.size(), 1u);
    // The fetched row equals the saved record field by field, nonce and ciphertext included.
    EXPECT_TRUE(fetched[0] == record);

    // The only thing lost is time precision: .1234 s is stored as .123 and .9876 s as .988.
    Note expected = note;
    expected.createdAt = 1'700'000'000.123;
    expected.updatedAt = 1'700'000'100.988;
    EXPECT_EQ(fetched[0].asNote(crypto), expected);
    EXPECT_EQ(fetched[0].asNote(crypto).tags, (QStringList { QStringLiteral("a/b"), QStringLiteral("x") }));
}

TEST_F(NoteRecordTest, AbsentOptionalsAreStoredAsNull)
{
    Note note = sampleNote();
    // sampleNote sets no font. With fontSize reset too, both optionals go to NULL, tombstone_at
    // starts NULL, and pinned is stored as 1.
    note.fontSize.reset();
    NoteRecord::fromNote(note, crypto).save(db);
    EXPECT_EQ(
        rows(db, QStringLiteral("SELECT font IS NULL, font_size IS NULL, tombstone_at IS NULL, pinned FROM notes")),
        QStringList { QStringLiteral("1|1|1|1") });

    // Saved under the same id, so this replaces the first row. An empty font name is stored as ''
    // rather than NULL, and a zero size as 0.0 rather than NULL.
    note.font = QString();
    note.fontSize = 0;
    NoteRecord::fromNote(note, crypto).save(db);
    EXPECT_EQ(
        rows(db, QStringLiteral("SELECT quote(font), font_size FROM notes")), QStringList { QStringLiteral("''|0.0") });
    const Note back = liveRows().at(0).asNote(crypto);
    EXPECT_TRUE(back.font.has_value()) << "an empty font name is not an absent one";
}

// A save over an existing id replaces every column, tombstone_at included: the row tombstoned by
// hand is live again, and the count stays at one.
TEST_F(NoteRecordTest, SavingAnExistingRowRewritesEveryColumn)
{
    NoteRecord first = soundRecord();
    first.save(db);
    db.exec("UPDATE notes SET tombstone_at = 99");
    EXPECT_TRUE(liveRows().empty()) << "a tombstoned row is not loaded";

    Note changed = sampleNote();
    changed.title = QStringLiteral("Renamed");
    changed.color = NoteColor::grey;
    changed.tags.clear();
    changed.state = NoteState::active;
    changed.pinned = false;
    changed.frame = Rect { 1, 2, 3, 4 };
    const NoteRecord second = NoteRecord::fromNote(changed, crypto);
    second.save(db);

    EXPECT_EQ(rows(db, QStringLiteral("SELECT count(*) FROM notes")), QStringList { QStringLiteral("1") });
    const std::vector<NoteRecord> fetched = liveRows();
    ASSERT_EQ(fetched.size(), 1u);
    EXPECT_TRUE(fetched[0] == second);
    EXPECT_EQ(fetched[0].tagsJson, QStringLiteral("[]"));
}

TEST_F(NoteRecordTest, DeleteRowRemovesOnlyThatRow)
{
    NoteRecord a = soundRecord();
    NoteRecord b = soundRecord();
    b.id = QStringLiteral("00000000-0000-0000-0000-000000000001");
    a.save(db);
    b.save(db);
    NoteRecord::deleteRow(db, a.id);
    // Deleting an id that has no row does nothing and does not throw.
    NoteRecord::deleteRow(db, QStringLiteral("11111111-0000-0000-0000-000000000001"));
    const std::vector<NoteRecord> left = liveRows();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].id, b.id);
}

// A save or a delete by an id finds the rows whose id is the same text in
// other letter cases (NOCASE folds ASCII letters only) through the key's
// index, and no other row, also one that sorts between two of its cases.
TEST_F(NoteRecordTest, RowsOfAnIdInAnyLetterCaseAndNoOthersAreSavedOverAndDeleted)
{
    // stored is the id saved first, asked is the id saved and deleted next, and same tells whether
    // both must name one row.
    struct Case {
        QString stored;
        QString asked;
        bool same;
    };
    const Case cases[] = {
        { QStringLiteral("ABCDEF01-0000-4000-8000-00000000000A"),
            QStringLiteral("abcdef01-0000-4000-8000-00000000000a"), true },
        { QStringLiteral("0a1B2c3D-0000-4000-8000-000000000000"),
            QStringLiteral("0A1b2C3d-0000-4000-8000-000000000000"), true },
        { QStringLiteral("12345678-0000-4000-8000-000000000000"),
            QStringLiteral("12345678-0000-4000-8000-000000000000"), true },
        { QStringLiteral("\u00e9t\u00c9-x"), QStringLiteral("\u00e9T\u00c9-X"), true },
        // Between the all-upper and the all-lower case of the id, not one of them.
        { QStringLiteral("1A2Z"), QStringLiteral("1a2b"), false },
        { QStringLiteral("1A2["), QStringLiteral("1A2b"), false },
        { QStringLiteral("1a2B0"), QStringLiteral("1a2b"), false },
        // Another case of a non-ASCII letter is another id to NOCASE.
        { QStringLiteral("\u00e9t"), QStringLiteral("\u00c9t"), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString() + " / " + c.asked.toStdString());
        // Each case starts from an empty table, so rows from an earlier case cannot match.
        db.exec("DELETE FROM notes");
        NoteRecord stored = soundRecord();
        stored.id = c.stored;
        stored.save(db);
        NoteRecord asked = soundRecord();
        asked.id = c.asked;
        asked.title = QStringLiteral("Saved over");
        asked.save(db);
        // When the ids are the same, the one row keeps the spelling of the id saved first and
        // takes the title saved over it.
        const QStringList titles = rows(db, QStringLiteral("SELECT id || ' ' || title FROM notes ORDER BY id"));
        if (c.same) {
            EXPECT_EQ(titles, QStringList { c.stored + QStringLiteral(" Saved over") });
        } else {
            // A different id is inserted as a second row rather than replacing the first.
            EXPECT_EQ(titles.size(), 2);
        }
        // When the ids differ, the delete removes only the asked id's own row and leaves the
        // stored one.
        NoteRecord::deleteRow(db, c.asked);
        EXPECT_EQ(rows(db, QStringLiteral("SELECT id FROM notes")), c.same ? QStringList() : QStringList { c.stored });
    }
}

TEST_F(NoteRecordTest, RowsThatDoNotParseAreInvalid)
{
    struct Case {
        const char* field;
        const char* value;
    };
    // An id must be the hyphenated form without braces. Colour and state must match a raw value
    // exactly, in lower case with no padding, and "gray" is not one of the colours.
    const Case cases[] = {
        { "id", "not-a-uuid" },
        { "id", "{6F1C2B7A-3D4E-4F50-9A1B-2C3D4E5F6A7B}" },
        { "id", "6F1C2B7A3D4E4F509A1B2C3D4E5F6A7B" },
        { "id", "" },
        { "color", "Purple" },
        { "color", " purple" },
        { "color", "gray" },
        { "color", "" },
        { "state", "Archived" },
        { "state", "deleted" },
        { "state", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = \"" + c.value + "\"");
        NoteRecord record = soundRecord();
        const QString value = QString::fromUtf8(c.value);
        if (std::string_view(c.field) == "id") {
            record.id = value;
        } else if (std::string_view(c.field) == "color") {
            record.color = value;
        } else {
            record.state = value;
        }
        const std::optional<PindoryStoreError> error = conversionError(record);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->errorCase(), PindoryStoreError::Case::invalidNoteRecord);
    }

    // Lower-case hex digits are accepted, and so is the nil id, which gives a null QUuid.
    NoteRecord lowerCaseId = soundRecord();
    lowerCaseId.id = lowerCaseId.id.toLower();
    EXPECT_EQ(lowerCaseId.asNote(crypto).id, sampleNote().id) << "either case of hex digits is an id";
    NoteRecord nilId = soundRecord();
    nilId.id = QStringLiteral("00000000-0000-0000-0000-000000000000");
    EXPECT_TRUE(nilId.asNote(crypto).id.isNull());
}

TEST_F(NoteRecordTest, BodyThatDoesNotOpenFailsTheConversion)
{
    NoteRecord shortBody = soundRecord();
    // 15 bytes is shorter than the 16 bytes the box adds, so this fails in the box itself with
    // CryptoBoxError.
    shortBody.bodyCiphertext = shortBody.bodyCiphertext.left(15);
    EXPECT_THROW(shortBody.asNote(crypto), CryptoBoxError);

    FakeSecretStore otherSecrets;
    // A box over another secret store fails with CipherError instead, so the two failures can be
    // told apart.
    EXPECT_THROW(soundRecord().asNote(CryptoBox(otherSecrets)), CipherError);
}

// Tags text that is not a JSON array of strings is not an error: asNote still succeeds and gives
// no tags. Each text below is broken in a single way.
TEST_F(NoteRecordTest, TagsThatAreNotAListOfStringsReadAsNoTags)
{
    const char* const texts[] = { "[1,2]", "{\"a\":\"b\"}", "[]", "not json", "", "[\"a\",1]", "\"a\"", "[\"a\"] x",
        "[[\"a\"]]", "null", "[\"a\",]", "[\"a\"\"b\"]", "[\"a\"", "[\"a]", "[,\"a\"]", "[\"a\"]]",
        // Text a strict JSON reader refuses: raw control characters inside a
        // string, escapes JSON does not have, lone or reversed surrogate escapes,
        // bad hex digits, comments, single quotes, a byte order mark before it.
        "[\"a\tb\"]", "[\"a\nb\"]", "[\"a\x01\"]", "[\"\\x41\"]", "[\"\\'\"]", "[\"\\a\"]", "[\"\\ud800\"]",
        "[\"\\udc00\"]", "[\"\\ud800x\"]", "[\"\\udc00\\ud800\"]", "[\"\\ud800\\u0041\"]", "[\"\\u00g1\"]",
        "[\"\\u00e\"]", "['a']", "[\"a\"] // c", "[\"a\"]\x0B", "[\"a\"\f]" };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        NoteRecord record = soundRecord();
        record.tagsJson = QString::fromUtf8(text);
        EXPECT_EQ(record.asNote(crypto).tags, QStringList());
    }
    NoteRecord spaced = soundRecord();
    spaced.tagsJson = QStringLiteral(" [ \"x\" , \"\\u00e9\\/\" ] ");
    EXPECT_EQ(spaced.asNote(crypto).tags, (QStringList { QStringLiteral("x"), QStringLiteral("é/") }));
    // A byte order mark is no JSON white space.
    NoteRecord marked = soundRecord();
    marked.tagsJson = QString(QChar(0xFEFF)) + QStringLiteral("[\"a\"]");
    EXPECT_EQ(marked.asNote(crypto).tags, QStringList());
    // A lone surrogate in the text itself has no UTF-8 form.
    NoteRecord lone = soundRecord();
    // This string cannot be turned into UTF-8, so the decoder refuses it like broken JSON.
    lone.tagsJson = QStringLiteral("[\"a") + QChar(0xD800) + QStringLiteral("\"]");
    EXPECT_EQ(lone.asNote(crypto).tags, QStringList());
    NoteRecord bracket = soundRecord();
    // Brackets and commas inside a string are part of the tag, and an empty string is a tag of its
    // own.
    bracket.tagsJson = QStringLiteral(R"(["]","[,]",""])");
    EXPECT_EQ(bracket.asNote(crypto).tags, (QStringList { QStringLiteral("]"), QStringLiteral("[,]"), QString() }));
}

// Each case is checked both ways: encode must give exactly this compact text, and decode must give
// the list back.
TEST(TagsJSON, EncodesCompactlyLikeAStandardEncoder)
{
    struct Case {
        QStringList tags;
        QString json;
    };
    const Case cases[] = {
        { {}, QStringLiteral("[]") },
        { { QStringLiteral("a/b"), QStringLiteral("x") }, QStringLiteral(R"(["a\/b","x"])") },
        { { QStringLiteral("say \"hi\"\\") }, QStringLiteral(R"(["say \"hi\"\\"])") },
        { { QStringLiteral("\n\t\r\b\f") }, QStringLiteral(R"(["\n\t\r\b\f"])") },
        { { QString(QChar(0)) + QChar(0x1f) + QChar(0x7f) }, QStringLiteral("[\"\\u0000\\u001f\x7f\"]") },
        { { QStringLiteral("Küche"), QStringLiteral("日本"), QStringLiteral("🍐") },
            QStringLiteral("[\"Küche\",\"日本\",\"🍐\"]") },
        { { QString() }, QStringLiteral(R"([""])") },
        // U+FEFF is kept wherever it stands, also beside a tag that needs an escape.
        { { QString(QChar(0xFEFF)) + QStringLiteral("a"), QStringLiteral("b/c") },
            QString(QStringLiteral("[\"")) + QChar(0xFEFF) + QStringLiteral(R"(a","b\/c"])") },
        { { QStringLiteral("x") + QChar(0xFEFF), QString(QChar(0xFEFF)) },
            QString(QStringLiteral("[\"x")) + QChar(0xFEFF) + QStringLiteral("\",\"") + QChar(0xFEFF)
                + QStringLiteral("\"]") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json.toStdString());
        EXPECT_EQ(TagsJSON::encode(c.tags), c.json);
        EXPECT_EQ(TagsJSON::decode(c.json), c.tags);
    }
    // Escapes read back as the characters they stand for, surrogate pairs included.
    EXPECT_EQ(TagsJSON::decode(QStringLiteral(R"(["\ufeffa","\uD83C\uDF50","\"\\\/\b\f\n\r\t\u0000"])")),
        (QStringList { QString(QChar(0xFEFF)) + QStringLiteral("a"), QStringLiteral("🍐"),
            QStringLiteral("\"\\/\b\f\n\r\t") + QChar(0) }));
}

TEST(TagsJSON, TagsSurviveTheDatabaseRoundTrip)
{
    // A tag beginning with U+FEFF next to one that needs an escape, through a
    // stored row and back.
    FakeSecretStore secrets;
    // Built without the fixture, so the database and box here are this test's own.
    CryptoBox crypto { secrets };
    std::unique_ptr<PindoryDatabase> database = PindoryDatabase::openInMemory();
    Note note = sampleNote();
    note.tags = { QString(QChar(0xFEFF)) + QStringLiteral("first"), QStringLiteral("a/b"), QStringLiteral("x\"y") };
    NoteRecord::fromNote(note, crypto).save(database->connection());
    std::vector<NoteRecord> records;
    NoteRecord::fetchLive(database->connection(), [&](const NoteRecord& record) { records.push_back(record); });
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].asNote(crypto).tags, note.tags);
}

// Body bytes are decoded with one U+FFFD for each ill-formed sequence. For example, E2 82 followed
// by C3 A4 gives U+FFFD then "ä": the two-byte start is cut off before a byte that cannot continue
// it, and C3 A4 then decodes normally.
TEST_F(NoteRecordTest, BodyBytesThatAreNotUtf8BecomeReplacementCharacters)
{
    struct Case {
        QByteArray bytes;
        QString text;
    };
    const QChar fffd = QChar::ReplacementCharacter;
    const Case cases[] = {
        { QByteArray("ok \xC3\xA4"), QStringLiteral("ok ä") },
        { QByteArray("a\xFF"
                     "b"),
            QStringLiteral("a") + fffd + QStringLiteral("b") },
        // A truncated sequence is one ill-formed sequence.
        { QByteArray("\xE2\x82"
                     "A"),
            QString(fffd) + QStringLiteral("A") },
        { QByteArray("\xF0\x9F\x98"), QString(fffd) },
        { QByteArray("\xE2\x82\xC3\xA4"), QString(fffd) + QStringLiteral("ä") },
        // Bytes that can never start or continue a sequence are one each.
        { QByteArray("\xC0\xAF"), QString(2, fffd) },
        { QByteArray("\xED\xA0\x80"), QString(3, fffd) },
        { QByteArray("\xF4\x90\x80\x80"), QString(4, fffd) },
        { QByteArray("\x80\x80"
                     "\xF0\x9F\x8D\x90"),
            QString(2, fffd) + QStringLiteral("🍐") },
        // A byte order mark is text like any other.
        { QByteArray("\xEF\xBB\xBFhi"), QString(QChar(0xFEFF)) + QStringLiteral("hi") },
        // ... also where the bytes hold an ill-formed sequence.
        { QByteArray("\xEF\xEF\xBB\xBF(\xEF\xBB\xBF"),
            QString(fffd) + QChar(0xFEFF) + QStringLiteral("(") + QChar(0xFEFF) },
        { QByteArray("\xFF\xF0\x9F\x8D\x90"), QString(fffd) + QStringLiteral("🍐") },
        { QByteArray("nul\0inside", 10), QStringLiteral("nul") + QChar(0) + QStringLiteral("inside") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toHex(' ').toStdString());
        NoteRecord record = soundRecord();
        // The raw bytes are encrypted directly, because fromNote only encrypts a QString and so
        // could never give invalid UTF-8 to asNote.
        CryptoBox::Sealed sealed = crypto.encrypt(c.bytes);
        record.bodyCiphertext = sealed.ciphertext;
        record.bodyNonce = sealed.nonce;
        EXPECT_EQ(record.asNote(crypto).body, c.text);
    }
}

// Half a millisecond rounds away from zero on both sides: 0.0005 gives 1 and -0.0005 gives -1. NaN
// gives 0, and values beyond the int64 range clamp to its ends.
TEST(NoteRecordTime, MillisecondsRoundHalvesAwayFromZero)
{
    struct Case {
        double seconds;
        std::int64_t milliseconds;
    };
    const Case cases[] = {
        { 0.0, 0 },
        { 0.0004, 0 },
        { 0.0005, 1 },
        { 1.0005, 1001 },
        { -0.0004, 0 },
        { -0.0005, -1 },
        { -1.0005, -1001 },
        { 0.123, 123 },
        { 1'700'000'000.1235, 1'700'000'000'124 },
        { -2.5e-3, -3 },
        { 2.5e-3, 3 },
        { std::numeric_limits<double>::quiet_NaN(), 0 },
        { std::numeric_limits<double>::infinity(), std::numeric_limits<std::int64_t>::max() },
        { -1e300, std::numeric_limits<std::int64_t>::min() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(NoteRecord::milliseconds(c.seconds), c.milliseconds);
    }
    // Exact equality: 123 ms gives the same double as the literal 0.123.
    EXPECT_EQ(NoteRecord::seconds(123), 0.123);
    EXPECT_EQ(NoteRecord::seconds(-1), -0.001);
}

TEST_F(NoteRecordTest, NotesReadStraightFromTheRowsAreTheNotesOfTheirRecords)
{
    // Neighbouring rows that repeat a text and rows that change it, so that
    // nothing read for one row leaks into the next: NULL and '' fonts in turn,
    // the same tags text then other and broken tags, screens that come back,
    // colours and states that change and return.
    const char* const updates[] = {
        "font = NULL, tags_json = '[\"a\"]', display_id = 'S1', color = 'yellow', state = 'active'",
        "font = NULL, tags_json = '[\"a\"]', display_id = 'S1', color = 'yellow', state = 'active'",
        "font = '', tags_json = '[\"a\",\"b\"]', display_id = '', color = 'blue'",
        "font = NULL, tags_json = 'not json', display_id = 'S2', state = 'archived'",
        "font = 'Serif', tags_json = '[\"a\"]', display_id = 'S1', color = 'yellow', state = 'active'",
        "font = '', tags_json = CAST(x'5b2261ff225d' AS TEXT), title = CAST(x'61ff62' AS TEXT)",
        "font = 'Serif', tags_json = '[\"a\"]', id = lower(id)",
        "font = NULL, tags_json = '[]', display_id = 'S2', color = 'pink', state = 'archived'",
    };
    // Each row is saved as a sound note, and then only that row, found by last_insert_rowid(), is
    // changed with its own update. Row 5 gets text cast from bytes in its tags and title, and row
    // 6 gets a lower-case id.
    for (int i = 0; i < static_cast<int>(std::size(updates)); ++i) {
        Note note = sampleNote();
        // A fresh id for each row, so every save inserts a new row instead of replacing one.
        note.id = QUuid::createUuid();
        note.title = QStringLiteral("Note %1").arg(i);
        note.body = QStringLiteral("body %1 é").arg(i);
        NoteRecord::fromNote(note, crypto).save(db);
        db.exec(std::string("UPDATE notes SET ") + updates[i] + " WHERE rowid = last_insert_rowid()");
    }
    std::vector<Note> notes;
    NoteRecord::fetchLiveNotes(db, crypto, [&](Note&& note) { notes.push_back(std::move(note)); });
    const std::vector<NoteRecord> records = liveRows();
    // Rows are compared by position, so both read paths must give the same rows in the same order.
    ASSERT_EQ(notes.size(), records.size());
    ASSERT_EQ(notes.size(), std::size(updates));
    for (size_t i = 0; i < notes.size(); ++i) {
        SCOPED_TRACE(i);
        const Note expected = records[i].asNote(crypto);
        EXPECT_EQ(notes[i], expected);
        EXPECT_EQ(notes[i].title, expected.title);
        EXPECT_EQ(notes[i].font, expected.font) << "an empty font name is not an absent one";
        EXPECT_EQ(notes[i].tags, expected.tags);
        EXPECT_EQ(notes[i].displayID, expected.displayID);
    }
    // Row 3's "not json" tags read as none. Row 4, which comes right after it, still gets its own
    // tags.
    EXPECT_EQ(notes[3].tags, QStringList());
    EXPECT_EQ(notes[4].tags, QStringList { QStringLiteral("a") });
    EXPECT_EQ(notes[7].color, NoteColor::pink);

    // A row that does not parse ends the read with the error its record gives,
    // also where the row before it held a sound value of the same column.
    const char* const spoiled[]
        = { "color = ''", "state = 'deleted'", "id = 'not-a-uuid'", "body_ciphertext = x'00'", "body_nonce = x'00'" };
    // Each round spoils only the last row. The error type from fetchLiveNotes must match the one
    // asNote throws for that row, and every row before it must already have been delivered.
    for (const char* spoil : spoiled) {
        SCOPED_TRACE(spoil);
        // Puts every row back to a sound colour and state, so the row before the spoiled one holds
        // a sound value in the column being spoiled.
        db.exec("UPDATE notes SET color = 'pink', state = 'archived'");
        db.exec(std::string("UPDATE notes SET ") + spoil + " WHERE rowid = (SELECT max(rowid) FROM notes)");
        const NoteRecord last = liveRows().back();
        std::string recordError;
        try {
            last.asNote(crypto);
        } catch (const std::exception& error) {
            // Only the dynamic exception type is compared, through its typeid name.
            recordError = typeid(error).name();
        }
        ASSERT_FALSE(recordError.empty());
        std::string rowError;
        size_t read = 0;
        try {
            NoteRecord::fetchLiveNotes(db, crypto, [&](Note&&) { ++read; });
        } catch (const std::exception& error) {
            rowError = typeid(error).name();
        }
        EXPECT_EQ(rowError, recordError);
        // Eight rows are always present, so seven notes are read before the read stops at the last
        // row.
        EXPECT_EQ(read, std::size(updates) - 1);
        // The spoiled row is replaced with a fresh sound row, so the next round again has eight
        // rows and a sound last row to spoil.
        db.exec("DELETE FROM notes WHERE rowid = (SELECT max(rowid) FROM notes)");
        Note note = sampleNote();
        note.id = QUuid::createUuid();
        NoteRecord::fromNote(note, crypto).save(db);
    }
}

// NoteColumns::forEach calls the callback with each column and its position. The names must be the
// table's columns in cid order, count must be their number, and index must give a name's position.
TEST_F(NoteRecordTest, TheColumnTableNamesTheTablesColumnsInOrder)
{
    QStringList named;
    NoteColumns::forEach(
        [&](const auto& column, int) { named.append(QString::fromLatin1(column.name.data(), column.name.size())); });
    EXPECT_EQ(named, rows(db, QStringLiteral("SELECT name FROM pragma_table_info('notes') ORDER BY cid")));
    EXPECT_EQ(NoteColumns::count, named.size());
    EXPECT_EQ(NoteColumns::index("updated_at"), named.indexOf(QStringLiteral("updated_at")));
}
