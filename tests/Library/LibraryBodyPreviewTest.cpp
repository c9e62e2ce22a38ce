/*
 * Checks how a note body becomes the lines of a card preview and how relative dates read.
 * LibraryBodyPreview::lines takes the body, a flag that skips the first line standing in for a
 * missing title, and a limit. It returns non-blank lines, each with its line number in the body, a
 * kind (text or checklist), trimmed text and a checked flag. LibraryRelativeDate::text words a
 * time against a fixed now.
 */
#include "LibraryBodyPreview.h"
#include "LibraryRelativeDate.h"

#include <gtest/gtest.h>

namespace pindory {
namespace {

using Line = LibraryBodyPreview::Line;
using Kind = LibraryBodyPreview::Line::Kind;

TEST(LibraryBodyPreviewTest, TitleFallbackIsSkippedAndItemsKeepTheirLineNumbers)
{
    const QString body = QStringLiteral("Groceries\n\n- [x] milk\n- [ ] eggs");
    EXPECT_EQ(LibraryBodyPreview::lines(body, true, 5),
        (QList<Line> {
            { 2, Kind::check, QStringLiteral("milk"), true }, { 3, Kind::check, QStringLiteral("eggs"), false } }));
    EXPECT_EQ(LibraryBodyPreview::lines(body, false, 5).first(),
        (Line { 0, Kind::text, QStringLiteral("Groceries"), false }));
    // Without skipping, Groceries, milk and eggs make three lines, and the blank line adds none.
    EXPECT_EQ(LibraryBodyPreview::lines(body, false, 5).size(), 3);
}

TEST(LibraryBodyPreviewTest, AtMostTheLimitAndBlankLinesDoNotCount)
{
    const QString body = QStringLiteral("1\n\n2\n \n3\n4\n\t\n5\n6\n7");
    const QList<Line> lines = LibraryBodyPreview::lines(body, false, 5);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines.last().text, QStringLiteral("5"));
    EXPECT_EQ(lines.last().id, 7);
}

TEST(LibraryBodyPreviewTest, ChecklistRecognition)
{
    struct Case {
        QString line;
        Line expected;
    };
    // An item needs a space or an x of either case inside the brackets and text after them.
    // Otherwise the trimmed line stays text, as with "- [ ]" alone.
    const Case cases[] = {
        { QStringLiteral("   - [X] done   "), { 0, Kind::check, QStringLiteral("done"), true } },
        { QStringLiteral("- [] not an item"), { 0, Kind::text, QStringLiteral("- [] not an item"), false } },
        { QStringLiteral("- [ ] "), { 0, Kind::text, QStringLiteral("- [ ]"), false } },
        { QStringLiteral("- [ ]  \t spaced"), { 0, Kind::check, QStringLiteral("spaced"), false } },
    };
    for (const Case& c : cases) {
        const QList<Line> lines = LibraryBodyPreview::lines(c.line, false, 5);
        ASSERT_EQ(lines.size(), 1) << c.line.toStdString();
        EXPECT_EQ(lines.first(), c.expected) << c.line.toStdString();
    }
}

TEST(LibraryBodyPreviewTest, CarriageReturnLineFeedIsOneBreak)
{
    const QList<Line> lines = LibraryBodyPreview::lines(QStringLiteral("a\r\nb\u2028c"), false, 5);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(1).id, 1);
    EXPECT_EQ(lines.at(2).id, 2);
    EXPECT_TRUE(LibraryBodyPreview::lines(QString(), false, 5).isEmpty());
}

TEST(LibraryRelativeDateTest, NamedOrAbbreviated)
{
    // Times are in seconds. A negative ago lies in the future.
    const double now = 1'700'000'000;
    struct Case {
        double ago;
        const char* text;
    };
    const Case cases[] = {
        { 0, "now" },
        { 0.5, "now" },
        { 42, "42 sec. ago" },
        { 60, "1 min. ago" },
        { 5 * 60, "5 min. ago" },
        { 3 * 3600, "3 hr. ago" },
        { 86400 + 5, "yesterday" },
        { 4 * 86400, "4 days ago" },
        { 8 * 86400, "last wk." },
        { 15 * 86400, "2 wk. ago" },
        { 400 * 86400, "last yr." },
        { -7200, "in 2 hr." },
        { -86400, "tomorrow" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LibraryRelativeDate::text(now - c.ago, now), QLatin1String(c.text)) << c.ago;
    }
}

} // namespace
} // namespace pindory
