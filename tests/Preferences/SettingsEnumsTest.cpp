/*
 * Checks each settings enum's text form. rawValue gives the lower-case case name, fromRawValue
 * maps it back, and any other text gives no value. Other texts include a different letter case,
 * extra spaces or another spelling. DefaultNoteColors also maps to a NoteColor, with cycle mapping
 * to none.
 */
#include "SettingsEnums.h"

#include <gtest/gtest.h>

using namespace pindory;

namespace {

TEST(SettingsEnumsTest, RawValuesAreTheCaseNames)
{
    for (EdgeSide edge : EdgeSides::allCases) {
        EXPECT_EQ(EdgeSides::fromRawValue(EdgeSides::rawValue(edge)), edge);
    }
    EXPECT_EQ(EdgeSides::rawValue(EdgeSide::left), QLatin1String("left"));
    EXPECT_EQ(EdgeSides::rawValue(EdgeSide::right), QLatin1String("right"));
    EXPECT_EQ(FanModes::rawValue(FanMode::hover), QLatin1String("hover"));
    EXPECT_EQ(FanModes::rawValue(FanMode::click), QLatin1String("click"));
    for (FanMode mode : FanModes::allCases) {
        EXPECT_EQ(FanModes::fromRawValue(FanModes::rawValue(mode)), mode);
    }

    // Names are listed in allCases order, so the size check must pass first for the index loop to
    // stay in range.
    const char* names[] = { "cycle", "yellow", "green", "blue", "purple", "pink", "orange", "grey" };
    ASSERT_EQ(DefaultNoteColors::allCases.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        const DefaultNoteColor color = DefaultNoteColors::allCases[i];
        EXPECT_EQ(DefaultNoteColors::rawValue(color), QLatin1String(names[i]));
        EXPECT_EQ(DefaultNoteColors::fromRawValue(QLatin1String(names[i])), color);
    }
    // cycle picks no fixed colour, so it maps to nullopt. Each named default maps to the note
    // colour of the same name.
    EXPECT_EQ(DefaultNoteColors::noteColor(DefaultNoteColor::cycle), std::nullopt);
    EXPECT_EQ(DefaultNoteColors::noteColor(DefaultNoteColor::yellow), NoteColor::yellow);
    EXPECT_EQ(DefaultNoteColors::noteColor(DefaultNoteColor::grey), NoteColor::grey);
}

TEST(SettingsEnumsTest, OtherTextsGiveNoCase)
{
    // Matching is exact: capitals, a leading space, empty text or an unknown side all fail.
    for (const char* text : { "Left", " left", "", "top" }) {
        EXPECT_FALSE(EdgeSides::fromRawValue(QString::fromLatin1(text)).has_value()) << text;
    }
    for (const char* text : { "Click", "hover ", "press" }) {
        EXPECT_FALSE(FanModes::fromRawValue(QString::fromLatin1(text)).has_value()) << text;
    }
    // Only the spelling "grey" is a case; "gray" is rejected like any other unknown text.
    for (const char* text : { "Cycle", "gray", "Purple", "", "red" }) {
        EXPECT_FALSE(DefaultNoteColors::fromRawValue(QString::fromLatin1(text)).has_value()) << text;
    }
}

} // namespace
