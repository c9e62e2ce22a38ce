/*
 * Tests NumberText's reader and its two writers. read accepts only a whole literal: decimal,
 * exponent, hex-float, infinity or NaN spellings. It rejects any surrounding whitespace, trailing
 * units, commas, non-ASCII digits and embedded NUL. preferenceText gives a short form that may use
 * an exponent. lastUsedText always keeps a decimal point and never an exponent. Both are checked
 * to read back to the same value.
 */
#include "NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pindory;

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

TEST(NumberTextTest, ReadsOnlyAWholeLiteral)
{
    struct Case {
        QString text;
        double expected;
    };
    // "5." and ".5" both read, and "1e999" overflows to infinity instead of failing. Every
    // expected value is exactly representable, so exact EXPECT_EQ is sound.
    const Case numbers[] = {
        { QStringLiteral("14"), 14 },
        { QStringLiteral("13.5"), 13.5 },
        { QStringLiteral("-2"), -2 },
        { QStringLiteral("+3"), 3 },
        { QStringLiteral(".5"), 0.5 },
        { QStringLiteral("5."), 5 },
        { QStringLiteral("1e2"), 100 },
        { QStringLiteral("2.5E-1"), 0.25 },
        { QStringLiteral("0x1p4"), 16 },
        { QStringLiteral("0X10"), 16 },
        { QStringLiteral("-0x1.8p1"), -3 },
        { QStringLiteral("inf"), inf },
        { QStringLiteral("-Infinity"), -inf },
        { QStringLiteral("1e999"), inf },
        { QStringLiteral("240.0"), 240 },
    };
    for (const Case& c : numbers) {
        const std::optional<double> value = NumberText::read(c.text);
        ASSERT_TRUE(value.has_value()) << c.text.toStdString();
        EXPECT_EQ(*value, c.expected) << c.text.toStdString();
    }
    // NaN never equals itself, so these cases check isnan instead of comparing. Any case spelling
    // and a leading minus are accepted.
    for (const char* nan : { "nan", "NaN", "-nan", "NAN" }) {
        const std::optional<double> value = NumberText::read(QString::fromLatin1(nan));
        ASSERT_TRUE(value.has_value()) << nan;
        EXPECT_TRUE(std::isnan(*value)) << nan;
    }

    // Each text must give no value, even where a lenient parser would skip leading whitespace or
    // stop at "px". The NUL case is split into two literals so "\0" is not joined with "5" into
    // one octal escape, and its length of 4 keeps the NUL and the 5.
    const QString notNumbers[] = {
        QString(), QStringLiteral(" 18"), QStringLiteral("18 "), QStringLiteral("\t18"), QStringLiteral("\n18"),
        QStringLiteral("\v18"), QStringLiteral("\f18"), QStringLiteral("\r18"), QStringLiteral("18\n"),
        QStringLiteral("word"), QStringLiteral("1,5"), QStringLiteral("18px"), QStringLiteral("1e"),
        QStringLiteral("0x"), QStringLiteral("--1"), QStringLiteral("infinit"), QStringLiteral("\u00a018"),
        QStringLiteral("\u0661\u0668"), // Arabic-Indic digits
        QString::fromUtf16(u"18\0"
                           "5",
            4), // an embedded NUL
    };
    for (const QString& text : notNumbers) {
        EXPECT_FALSE(NumberText::read(text).has_value()) << text.toStdString();
    }
}

TEST(NumberTextTest, WritesPreferenceAndLastUsedForms)
{
    struct Case {
        double value;
        const char* preference;
        const char* lastUsed;
    };
    // preferenceText drops ".0" from whole numbers and uses a two-digit exponent for very large or
    // small values, as in 0.0005 to "5e-04". lastUsedText always keeps ".0" and keeps the sign of
    // -0.0. 1/3 shows the 16 digits needed to read back exactly.
    const Case cases[] = {
        { 14, "14", "14.0" },
        { 200, "200", "200.0" },
        { 240, "240", "240.0" },
        { 13.5, "13.5", "13.5" },
        { 84.25, "84.25", "84.25" },
        { -40, "-40", "-40.0" },
        { 0, "0", "0.0" },
        { -0.0, "0", "-0.0" },
        { 0.1, "0.1", "0.1" },
        { 1.0 / 3, "0.3333333333333333", "0.3333333333333333" },
        // Last-used rows never take the exponent form.
        { 100000, "100000", "100000.0" },
        { 1e20, "1e+20", "100000000000000000000.0" },
        { 0.0005, "5e-04", "0.0005" },
        { -1.5e-7, "-1.5e-07", "-0.00000015" },
        { inf, "inf", "inf" },
        { -inf, "-inf", "-inf" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NumberText::preferenceText(c.value), QLatin1String(c.preference)) << c.value;
        EXPECT_EQ(NumberText::lastUsedText(c.value), QLatin1String(c.lastUsed)) << c.value;
        // Both forms read back exactly.
        EXPECT_EQ(NumberText::read(NumberText::preferenceText(c.value)), c.value);
        EXPECT_EQ(NumberText::read(NumberText::lastUsedText(c.value)), c.value);
    }
    // Only the preference form of NaN is checked here, and only for reading back as some NaN.
    EXPECT_TRUE(std::isnan(*NumberText::read(NumberText::preferenceText(std::nan("")))));

    // The extremes of the type are still plain decimals that read back exactly.
    for (const double value : { std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(),
             -std::numeric_limits<double>::min() }) {
        // These cover the largest double, the smallest subnormal and the negative smallest normal.
        // The last-used form must spell each as a long plain decimal that still reads back
        // exactly.
        const QString text = NumberText::lastUsedText(value);
        EXPECT_FALSE(text.contains(QLatin1Char('e'))) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1Char('.'))) << text.toStdString();
        EXPECT_EQ(NumberText::read(text), value) << text.toStdString();
    }
}

} // namespace
