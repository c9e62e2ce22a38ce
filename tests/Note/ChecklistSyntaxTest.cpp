/*
 * Checks ChecklistSyntax::matches, which finds the "- [ ] " and "- [x] " prefixes that begin
 * checklist lines and reports each one as a UTF-16 range together with whether it is ticked.
 */
#include "ChecklistSyntax.h"

#include <gtest/gtest.h>

namespace pindory {
namespace {

using ChecklistSyntax::Match;
using ChecklistSyntax::Range;

TEST(ChecklistSyntaxTest, FindsPrefixesAtTheStartOfEveryLine)
{
    // Only a line that starts with the exact prefix, trailing space included, matches: the
    // indented line, the one without the space and the one with y are skipped, while the last line
    // matches even though nothing follows its prefix.
    const QString text
        = QStringLiteral("- [ ] one\n- [x] two\n- [X] three\nplain\n - [ ] indented\n- [ ]no space\n- [y] odd\n- [ ] ");
    const QList<Match> expected = {
        { Range { 0, 6 }, false },
        { Range { 10, 6 }, true },
        { Range { 20, 6 }, true },
        { Range { text.lastIndexOf(QStringLiteral("- [ ] ")), 6 }, false },
    };
    EXPECT_EQ(ChecklistSyntax::matches(text), expected);
}

TEST(ChecklistSyntaxTest, CountsPositionsInUtf16Units)
{
    // The emoji takes two UTF-16 units.
    const QString text = QStringLiteral("\U0001F600\n- [x] done");
    const QList<Match> found = ChecklistSyntax::matches(text);
    ASSERT_EQ(found.size(), 1);
    // The emoji fills 0 and 1 and the newline 2, so the prefix starts at 3; the marker "[x]"
    // starts two units later at 5 and is 3 long.
    EXPECT_EQ(found[0].prefix, (Range { 3, 6 }));
    EXPECT_EQ(found[0].marker(), (Range { 5, 3 }));
}

TEST(ChecklistSyntaxTest, EmptyTextHasNoItems)
{
    EXPECT_TRUE(ChecklistSyntax::matches(QString()).isEmpty());
}

} // namespace
} // namespace pindory
