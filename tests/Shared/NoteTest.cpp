/*
 * Checks the note model's value rules. Color and state names parse only from their exact raw
 * strings, and every color round-trips through its raw name. The color cycle runs from yellow to
 * grey, with fixed fill and ink values. Note equality covers every field, including fractional
 * timestamps, an absent versus an empty font, and tag order, while texts compare by canonical
 * Unicode equivalence. sampleNote builds one fully populated note, and the equality tests copy it
 * and change one field at a time.
 */
#include "Note.h"
#include "NoteColor.h"
#include "NoteState.h"

#include <gtest/gtest.h>

using namespace pindory;

namespace {

// Returns the same values on every call, so two calls compare equal, and changing a single field
// of a copy shows that field alone breaks equality.
Note sampleNote()
{
    Note n;
    n.id = QUuid::fromString(QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"));
    n.title = QStringLiteral("Groceries");
    n.body = QStringLiteral("- [ ] milk");
    n.color = NoteColor::blue;
    n.tags = { QStringLiteral("a/b"), QStringLiteral("x") };
    n.sortOrder = -2;
    n.frame = Rect { 10, 20, 280, 360 };
    n.displayID = QStringLiteral("0");
    n.createdAt = 1000.25;
    n.updatedAt = 1000.25;
    return n;
}

} // namespace

TEST(NoteColorTest, ParsesOnlyExactNames)
{
    EXPECT_EQ(NoteColors::fromRawValue(QStringLiteral("purple")), NoteColor::purple);
    // Case, leading space, spelling variants, the empty string and unknown names all fail; parsing
    // does no normalising.
    for (const char* bad : { "Purple", " purple", "gray", "", "red" }) {
        EXPECT_FALSE(NoteColors::fromRawValue(QString::fromLatin1(bad)).has_value()) << bad;
    }
    EXPECT_EQ(NoteStates::fromRawValue(QStringLiteral("archived")), NoteState::archived);
    EXPECT_FALSE(NoteStates::fromRawValue(QStringLiteral("Archived")).has_value());
    // Round-trips every listed color through its raw name, so a color in allCases without a
    // matching parse fails here.
    for (NoteColor c : NoteColors::allCases) {
        EXPECT_EQ(NoteColors::fromRawValue(NoteColors::rawValue(c)), c);
    }
}

TEST(NoteColorTest, CycleAndTable)
{
    EXPECT_EQ(NoteColors::allCases.front(), NoteColor::yellow);
    EXPECT_EQ(NoteColors::allCases.back(), NoteColor::grey);
    EXPECT_EQ(NoteColors::fill(NoteColor::yellow), QColor(246, 229, 155));
    EXPECT_EQ(NoteColors::ink(NoteColor::yellow), QColor(61, 52, 32));
    EXPECT_EQ(NoteColors::fill(NoteColor::grey), QColor(217, 214, 207));
    EXPECT_EQ(NoteColors::ink(NoteColor::orange), QColor(74, 44, 24));
    EXPECT_EQ(NoteColors::fill(NoteColor::pink).alphaF(), 1.0);
}

TEST(NoteTest, EqualityComparesEveryField)
{
    const Note a = sampleNote();
    EXPECT_EQ(a, sampleNote());

    Note b = a;
    b.updatedAt += 0.0001; // a fraction of a millisecond still counts
    EXPECT_NE(a, b);

    b = a;
    b.font = QString();
    EXPECT_NE(a, b) << "absent font differs from an empty font";

    b = a;
    b.tags = { QStringLiteral("x"), QStringLiteral("a/b") };
    EXPECT_NE(a, b) << "tag order matters";

    b = a;
    b.frame.width = 281;
    EXPECT_NE(a, b);
}

TEST(NoteTest, TextsCompareByCanonicalEquivalence)
{
    Note a = sampleNote();
    Note b = a;
    a.title = QStringLiteral("Caf\u00E9");
    // Decomposed form: plain e followed by a combining acute accent, canonically equal to the
    // precomposed title above; plain Cafe without the accent is not.
    b.title = QStringLiteral("Cafe\u0301");
    EXPECT_EQ(a, b);
    b.title = QStringLiteral("Cafe");
    EXPECT_NE(a, b);
}
