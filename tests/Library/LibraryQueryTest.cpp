/*
 * Tests LibraryQuery: filtering notes by state and by a colour set, case-blind search over title,
 * body and tags, the sort orders and their id tie-break, splitting and joining tag text, and the
 * raw value and label round trip of the filter and sort enums. Helpers build notes with fixed ids
 * and reduce a result to a list of readable strings, so each case compares plain string lists. The
 * containment test checks containsIgnoringCase against an explicit fold under several default
 * locales and puts the default locale back afterwards.
 */
#include "LibraryQuery.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace pindory {
namespace {

// A note with a readable, fixed id: "00000000-0000-0000-0000-0000000000<suffix>".
Note makeNote(const QString& idSuffix, const QString& title, const QString& body = QString(),
    NoteColor color = NoteColor::yellow, NoteState state = NoteState::active, double updatedAt = 100,
    double createdAt = 50, const QStringList& tags = {})
{
    Note note;
    // The suffix completes the last two hex digits of the id, so it must be exactly two hex
    // characters; anything else gives a null id.
    note.id = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000") + idSuffix);
    // EXPECT rather than ASSERT, because a helper returning a value cannot use ASSERT; a null id
    // would otherwise slip through and make id tie-breaks meaningless.
    EXPECT_FALSE(note.id.isNull()) << idSuffix.toStdString();
    note.title = title;
    note.body = body;
    note.color = color;
    note.state = state;
    note.updatedAt = updatedAt;
    note.createdAt = createdAt;
    note.tags = tags;
    return note;
}

// Falls back to the body when the title is empty, so untitled notes stay recognisable in expected
// lists; the body is used whole, not the display title's first line.
QStringList titles(const QList<Note>& notes)
{
    QStringList result;
    for (const Note& note : notes) {
        result.append(note.title.isEmpty() ? note.body : note.title);
    }
    return result;
}

// An empty colour set means no colour restriction, and the default sort is by update time, newest
// first.
QStringList listed(const QList<Note>& notes, LibraryFilter filter, const QString& query,
    const LibraryColorSet& colors = {}, LibrarySortOrder sort = LibrarySortOrder::updated)
{
    return titles(LibraryQuery::matching(notes, filter, query, colors, sort));
}

// Each filter and sort order must map to its raw value and label in this fixed order, and parse
// back from that raw value.
TEST(LibraryQueryTest, RawValuesAndLabelsRoundTrip)
{
    QStringList filterTexts;
    for (LibraryFilter filter : LibraryFilters::allCases) {
        filterTexts << LibraryFilters::rawValue(filter) + QLatin1Char('=') + LibraryFilters::label(filter);
        EXPECT_EQ(LibraryFilters::fromRawValue(LibraryFilters::rawValue(filter)), filter);
    }
    EXPECT_EQ(filterTexts,
        QStringList(
            { QStringLiteral("all=All"), QStringLiteral("active=Active"), QStringLiteral("archived=Archived") }));

    QStringList orderTexts;
    for (LibrarySortOrder order : LibrarySortOrders::allCases) {
        orderTexts << LibrarySortOrders::rawValue(order) + QLatin1Char('=') + LibrarySortOrders::label(order);
        EXPECT_EQ(LibrarySortOrders::fromRawValue(LibrarySortOrders::rawValue(order)), order);
    }
    EXPECT_EQ(orderTexts,
        QStringList({ QStringLiteral("updated=Updated"), QStringLiteral("created=Created"),
            QStringLiteral("title=Title"), QStringLiteral("color=Colour") }));

    // Parsing accepts only the exact lowercase raw value: an empty string, labels, other
    // capitalisation, a leading space and the label spelling "colour" (the raw value is "color")
    // all give no value.
    for (const char* text : { "", "All", "ARCHIVED", " active", "colour", "Updated" }) {
        EXPECT_FALSE(LibraryFilters::fromRawValue(QLatin1String(text))) << text;
        EXPECT_FALSE(LibrarySortOrders::fromRawValue(QLatin1String(text))) << text;
    }
}

TEST(LibraryQueryTest, StateFilterAndColourSet)
{
    // Update times 6, 5, 4, 3 make the default newest-first sort match this list's order, so the
    // expected lists read in input order.
    const QList<Note> notes = {
        makeNote(QStringLiteral("01"), QStringLiteral("yellow active"), {}, NoteColor::yellow, NoteState::active, 6),
        makeNote(QStringLiteral("02"), QStringLiteral("blue archived"), {}, NoteColor::blue, NoteState::archived, 5),
        makeNote(QStringLiteral("03"), QStringLiteral("green active"), {}, NoteColor::green, NoteState::active, 4),
        makeNote(
            QStringLiteral("04"), QStringLiteral("yellow archived"), {}, NoteColor::yellow, NoteState::archived, 3),
    };
    struct Case {
        LibraryFilter filter;
        LibraryColorSet colors;
        QStringList expected;
    };
    // An empty colour set keeps every colour; a non-empty set keeps only its colours, and must
    // hold together with the state filter, e.g. active with yellow or blue leaves only "yellow
    // active".
    const Case cases[] = {
        { LibraryFilter::all, {}, { "yellow active", "blue archived", "green active", "yellow archived" } },
        { LibraryFilter::active, {}, { "yellow active", "green active" } },
        { LibraryFilter::archived, {}, { "blue archived", "yellow archived" } },
        { LibraryFilter::all, { NoteColor::yellow, NoteColor::blue },
            { "yellow active", "blue archived", "yellow archived" } },
        { LibraryFilter::active, { NoteColor::yellow, NoteColor::blue }, { "yellow active" } },
        { LibraryFilter::archived, { NoteColor::green }, {} },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(listed(notes, c.filter, QString(), c.colors), c.expected)
            << LibraryFilters::rawValue(c.filter).toStdString() << " with " << c.colors.size() << " colours";
    }
    // matchesFilter checks the state alone: an archived note passes all and archived, but not
    // active.
    EXPECT_TRUE(LibraryQuery::matchesFilter(notes[1], LibraryFilter::all));
    EXPECT_FALSE(LibraryQuery::matchesFilter(notes[1], LibraryFilter::active));
    EXPECT_TRUE(LibraryQuery::matchesFilter(notes[1], LibraryFilter::archived));
}

TEST(LibraryQueryTest, SearchLooksInTitleBodyAndTagsIgnoringCase)
{
    // Update times fall from 9 to 2, so hits come back in this list's order under the default
    // sort.
    const QList<Note> notes = {
        makeNote(QStringLiteral("01"), QStringLiteral("Buy MILK"), {}, NoteColor::yellow, NoteState::active, 9),
        makeNote(QStringLiteral("02"), QString(), QStringLiteral("first line\nremember the Milk"), NoteColor::yellow,
            NoteState::active, 8),
        makeNote(QStringLiteral("03"), QStringLiteral("tagged"), QStringLiteral("nothing here"), NoteColor::yellow,
            NoteState::active, 7, 1, { QStringLiteral("home"), QStringLiteral("work"), QStringLiteral("#milkrun") }),
        makeNote(QStringLiteral("04"), QStringLiteral("archived milk"), {}, NoteColor::yellow, NoteState::archived, 6),
        makeNote(QStringLiteral("05"), QStringLiteral("milk buy"), {}, NoteColor::yellow, NoteState::active, 5),
        makeNote(QStringLiteral("06"), QStringLiteral("unrelated"), QStringLiteral("buy  milk"), NoteColor::yellow,
            NoteState::active, 4),
        makeNote(QStringLiteral("07"), QStringLiteral("Stra\u00DFe"), {}, NoteColor::yellow, NoteState::active, 3),
        makeNote(QStringLiteral("08"), QStringLiteral("Cafe\u0301 menu"), {}, NoteColor::yellow, NoteState::active, 2),
    };
    // Every active note in input order; the archived note is left out.
    const QStringList everyActive = { "Buy MILK", "first line\nremember the Milk", "tagged", "milk buy", "unrelated",
        "Stra\u00DFe", "Cafe\u0301 menu" };
    struct Case {
        const char* label;
        LibraryFilter filter;
        QString query;
        QStringList expected;
    };
    // The cases pin down the search rules: the query is trimmed of white space, including a
    // no-break space, and a blank query matches everything; the remaining text, inner spaces
    // included, must appear as one run, so "buy milk" finds "Buy MILK" but not "milk buy", and
    // "buy  milk" finds only the body with two spaces; each tag is searched on its own; case
    // folding is full and canonical forms count as equal.
    const Case cases[] = {
        { "blank query searches nothing", LibraryFilter::active, QStringLiteral("  \n\t \u00A0"), everyActive },
        { "one word, spaces around, any case", LibraryFilter::active, QStringLiteral("  mIlK \n"),
            { "Buy MILK", "first line\nremember the Milk", "tagged", "milk buy", "unrelated" } },
        { "two words are one run of characters", LibraryFilter::active, QStringLiteral("buy milk"), { "Buy MILK" } },
        { "interior spaces stay", LibraryFilter::active, QStringLiteral("buy  milk"), { "unrelated" } },
        { "found only through the third tag", LibraryFilter::active, QStringLiteral("#MILKRUN"), { "tagged" } },
        { "empty title found through the body", LibraryFilter::active, QStringLiteral("remember"),
            { "first line\nremember the Milk" } },
        { "the display title is not searched", LibraryFilter::active, QStringLiteral("first line"),
            { "first line\nremember the Milk" } },
        { "archived never lists active notes", LibraryFilter::archived, QStringLiteral("milk"), { "archived milk" } },
        { "full case mapping", LibraryFilter::active, QStringLiteral("STRASSE"), { "Stra\u00DFe" } },
        { "canonically equivalent forms", LibraryFilter::active, QStringLiteral("CAF\u00C9"), { "Cafe\u0301 menu" } },
        { "no hit", LibraryFilter::all, QStringLiteral("xyz"), {} },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(listed(notes, c.filter, c.query), c.expected) << c.label;
    }
}

// The containment test folds a text in place where it can; whatever the text,
// the answer is that of folding both texts whole (NFC, then the locale's full
// upper case) and searching one in the other.
TEST(LibraryQueryTest, ContainmentEqualsFoldingBothTextsWhole)
{
    // Texts chosen to stress folding: combining marks against precomposed letters, characters
    // beyond 16 bits, a lone surrogate, a ligature, and letters whose upper case is longer or
    // depends on the locale.
    const QStringList texts = {
        QStringLiteral("plain ascii text with milk"),
        QStringLiteral("Stra\u00DFe und Gr\u00FC\u00DFe"),
        QStringLiteral("Cafe\u0301 menu"),
        QStringLiteral("Caf\u00E9 menu"),
        QStringLiteral("emoji \U0001F600 then milk"),
        QStringLiteral("Deseret \U00010428\U00010429 word"),
        QStringLiteral("\u0130stanbul and Istanbul"),
        QStringLiteral("\uFB01ne ligature"),
        QStringLiteral("lone ") + QChar(0xD800) + QStringLiteral(" surrogate milk"),
        QStringLiteral("\u0386\u0393\u0399\u039F\u03A3 \u03AC\u03B3\u03B9\u03BF\u03C2"),
        QStringLiteral("i\u0307 dotted"),
        QStringLiteral("\u01C5 titlecase"),
        QStringLiteral("odd ") + QChar(0xFFFF) + QStringLiteral(" unit"),
        QStringLiteral("\u00E9\u00E8 only accents"),
    };
    const QStringList needles = {
        QStringLiteral("milk"),
        QStringLiteral("SS"),
        QStringLiteral("strasse"),
        QStringLiteral("\u00DF"),
        QStringLiteral("caf\u00E9"),
        QStringLiteral("CAFE"),
        QStringLiteral("e\u0301"),
        QStringLiteral("\U0001F600 THEN"),
        QStringLiteral("\U00010400"),
        QStringLiteral("\U00010428"),
        QStringLiteral("i"),
        QStringLiteral("I"),
        QStringLiteral("\u0130"),
        QStringLiteral("fi"),
        QStringLiteral("FINE"),
        QStringLiteral("\u03B1\u03B3\u03B9\u03BF\u03C3"),
        QStringLiteral("\u0391\u0393\u0399\u039F\u03A3"),
        QStringLiteral("\u0307"),
        QStringLiteral("\u01C4"),
        QString(QChar(0xFFFF)),
        QStringLiteral(" "),
        QStringLiteral("gr"),
        QStringLiteral("E"),
        QStringLiteral("\u00C9\u00C8"),
        QStringLiteral("word"),
        QStringLiteral("with milk"),
    };
    // The default locale is global to the process, so it is saved here and restored at the end;
    // otherwise later tests would run under the last locale in the loop.
    const QLocale before;
    const QLocale locales[]
        = { QLocale::c(), QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::Turkish, QLocale::Turkey),
              QLocale(QLocale::Greek, QLocale::Greece), QLocale(QLocale::Lithuanian, QLocale::Lithuania) };
    int found = 0;
    for (const QLocale& locale : locales) {
        QLocale::setDefault(locale);
        // Under the C locale the expected fold uses US English case rules, so containsIgnoringCase
        // must give the same answers there as under English.
        const QLocale rules
            = locale.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : locale;
        // The reference fold: NFC normalisation, then the locale's full upper case, applied to
        // both texts whole before a plain contains().
        const auto fold
            = [&](const QString& text) { return rules.toUpper(text.normalized(QString::NormalizationForm_C)); };
        for (const QString& text : texts) {
            for (const QString& needle : needles) {
                // The expected answer is worked out afresh for each locale, text and needle, so
                // the table needs no hand-written results.
                const bool expected = fold(text).contains(fold(needle));
                found += expected ? 1 : 0;
                EXPECT_EQ(LibraryQuery::containsIgnoringCase(text, needle), expected)
                    << locale.name().toStdString() << ": '" << needle.toStdString() << "' in '" << text.toStdString()
                    << "'";
            }
        }
    }
    QLocale::setDefault(before);
    // Without enough hits, a function that always answered false could pass most of the table.
    EXPECT_GT(found, 50) << "the table holds matches as well as misses";
}

TEST(LibraryQueryTest, SortOrders)
{
    // Ids chosen so that the tie-break reads against the given order.
    const QList<Note> notes = {
        makeNote(QStringLiteral("0b"), QStringLiteral("Note 10"), {}, NoteColor::green, NoteState::active, 20, 3),
        makeNote(QStringLiteral("0a"), QStringLiteral("note 2"), {}, NoteColor::yellow, NoteState::archived, 20, 4),
        makeNote(QStringLiteral("09"), QString(), QStringLiteral("\n  \napple pie\nlast"), NoteColor::green,
            NoteState::active, 30, 1),
        makeNote(QStringLiteral("08"), QStringLiteral("Banana"), {}, NoteColor::yellow, NoteState::active, 10, 2),
    };
    struct Case {
        LibrarySortOrder sort;
        QStringList expected;
    };
    // Traced: by update time 30 comes first, the two notes at 20 tie and id …0a goes before …0b,
    // then 10; by creation time 4, 3, 2, 1; by colour the yellow notes come first, each group
    // newest-updated first (20 before 10, 30 before 20).
    const Case cases[] = {
        // Equal update times: the smaller id text first (…0A before …0B).
        { LibrarySortOrder::updated, { "\n  \napple pie\nlast", "note 2", "Note 10", "Banana" } },
        { LibrarySortOrder::created, { "note 2", "Note 10", "Banana", "\n  \napple pie\nlast" } },
        // Case ignored, numbers by value, an empty title sorts by its first non-blank body line.
        { LibrarySortOrder::title, { "\n  \napple pie\nlast", "Banana", "note 2", "Note 10" } },
        // Colour cycle order, then the most recently updated.
        { LibrarySortOrder::color, { "note 2", "Banana", "\n  \napple pie\nlast", "Note 10" } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(listed(notes, LibraryFilter::all, QString(), {}, c.sort), c.expected)
            << LibrarySortOrders::rawValue(c.sort).toStdString();
    }
}

TEST(LibraryQueryTest, SameDisplayTitleOrdersByIdTextOnly)
{
    // All three display titles come to "Same": the padded title is trimmed and the untitled note
    // takes its body line, so only the id text decides, whatever the update and creation times.
    const QList<Note> notes = {
        makeNote(QStringLiteral("2f"), QStringLiteral("  Same  "), {}, NoteColor::yellow, NoteState::active, 1, 1),
        makeNote(QStringLiteral("1f"), QString(), QStringLiteral("Same"), NoteColor::yellow, NoteState::active, 99, 99),
        makeNote(QStringLiteral("3f"), QStringLiteral("Same"), {}, NoteColor::yellow, NoteState::active, 50, 50),
    };
    QStringList ids;
    for (const Note& note : LibraryQuery::matching(notes, LibraryFilter::all, {}, {}, LibrarySortOrder::title)) {
        // The last two characters of the id text are the suffix passed to makeNote.
        ids << note.id.toString(QUuid::WithoutBraces).right(2);
    }
    EXPECT_EQ(ids, QStringList({ "1f", "2f", "3f" }));

    // Any input order gives the same list.
    const QList<Note> reversed(notes.crbegin(), notes.crend());
    // The same list from reversed input holds only if every sort order ends in a full tie-break,
    // such as the id text.
    for (LibrarySortOrder sort : LibrarySortOrders::allCases) {
        EXPECT_EQ(titles(LibraryQuery::matching(notes, LibraryFilter::all, {}, {}, sort)),
            titles(LibraryQuery::matching(reversed, LibraryFilter::all, {}, {}, sort)));
    }
}

TEST(LibraryQueryTest, ParseTags)
{
    struct Case {
        QString text;
        QStringList expected;
    };
    // Tags are split on commas and trimmed of spaces, tabs and newlines; empty pieces are dropped,
    // while duplicates, case and inner spaces are kept.
    const Case cases[] = {
        { QStringLiteral(" home, work,,  , #urgent "), { "home", "work", "#urgent" } },
        { QString(), {} },
        { QStringLiteral(" , ,,\n,"), {} },
        { QStringLiteral("a,a"), { "a", "a" } },
        { QStringLiteral("Mixed Case ,\tinner space kept\n"), { "Mixed Case", "inner space kept" } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LibraryQuery::parseTags(c.text), c.expected) << c.text.toStdString();
    }
    // Joining puts ", " between tags, and an empty list gives an empty string rather than a
    // separator.
    EXPECT_EQ(LibraryQuery::joinTags({ "home", "work" }), QStringLiteral("home, work"));
    EXPECT_EQ(LibraryQuery::joinTags({}), QString());
}

} // namespace
} // namespace pindory
