/*
 * Checks the path between doubles and number text: helpers that trim a string in place, the
 * rounding of a double to a number of digits, and the NumberFormatter singleton that formats and
 * parses. Parsing rounds the value to what its text shows, so text and value agree afterwards. The
 * last test changes the locale of the whole process and has to put it back before it ends.
 */
#include "app/units/NumberFormatter.h"
#include "app/units/NumberText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct TextCase {
    std::string in;
    std::string out;
};

// Zeros go only after a decimal point, so "100" stays, and a point left bare goes with them. Text
// with an exponent keeps its zeros, a negative zero loses its sign, and outer white space is
// removed.
TEST(NumberText, TrimTrailingZeros)
{
    const TextCase cases[] = {
        {"12.500", "12.5"},   {"3.000", "3"}, {"-0.000", "0"}, {"1.5e+003", "1.5e+003"},
        {" 7.250\t", "7.25"}, {"100", "100"}, {"-0", "0"},     {"-2.50", "-2.5"},
        {"  ", ""},
    };
    for (const TextCase& c : cases) {
        std::string text = c.in;
        TrimTrailingZeros(text);
        EXPECT_EQ(text, c.out) << '"' << c.in << '"';
    }
}

// The counterpart for exponents: leading zeros after the exponent sign go, but a plain "12.500"
// keeps its zeros.
TEST(NumberText, TrimExponentZeros)
{
    const TextCase cases[] = {
        {"1.23e+005", "1.23e+5"}, {"4.5e-007", "4.5e-7"}, {" 1.23e+06 ", "1.23e+6"},
        {"1e+100", "1e+100"},     {"12.500", "12.500"},   {"2e-300", "2e-300"},
    };
    for (const TextCase& c : cases) {
        std::string text = c.in;
        TrimExponentZeros(text);
        EXPECT_EQ(text, c.out) << '"' << c.in << '"';
    }
}

TEST(NumberText, RoundToSignificant)
{
    struct Case {
        double value;
        int digits;
        double expected;
    };
    const Case cases[] = {
        {1.23456, 4, 1.2346},
        {123.456, 4, 123.46},
        {0.0123456, 4, 0.01235},
        {-1.23456, 4, -1.2346},
        {-2.5, 0, -3},
        {2.5, 0, 3},
        {123456, 2, 123000},
        {0, 4, 0},
        // Powers of ten beyond 10^18 (no 64-bit integer holds them).
        {1.234567e+25, 4, 1.2346e+25},
        {-1.234567e+25, 4, -1.2346e+25},
        {1.234567e-25, 4, 1.235e-25},
        {9.87654321e-300, 3, 9.88e-300},
    };
    for (const Case& c : cases) {
        const double r = RoundToSignificant(c.value, c.digits);
        // The tolerance is relative, so the row that expects 0 allows no deviation.
        EXPECT_NEAR(r, c.expected, std::fabs(c.expected) * 1e-14) << c.value << " " << c.digits;
    }
    // Rounding up the largest double stays finite; the smallest survives.
    const double max = std::numeric_limits<double>::max();
    // To four places the largest double, about 1.79769e308, would become 1.7977e308, which no
    // double holds; the input comes back instead of infinity.
    EXPECT_EQ(RoundToSignificant(max, 4), max);
    EXPECT_EQ(RoundToSignificant(-max, 4), -max);
    const double tiny = std::numeric_limits<double>::denorm_min();
    EXPECT_EQ(RoundToSignificant(tiny, 4), tiny);
    // Values that have no more digits at that scale come back as they are.
    EXPECT_EQ(RoundToSignificant(123456789.0, 30), 123456789.0);
    EXPECT_TRUE(std::isnan(RoundToSignificant(kNaN, 4)));
    EXPECT_EQ(RoundToSignificant(kInf, 4), kInf);
    EXPECT_EQ(RoundToSignificant(-kInf, 4), -kInf);
}

// Counts differ from RoundToSignificant: with 4, 12.3456 keeps four significant digits ("12.35")
// but 0.12345 keeps three ("0.123"). A count of 0 still leaves one digit, so 123456 gives
// "100000".
TEST(NumberFormatter, FormatSignificant)
{
    struct Case {
        double value;
        int digits;
        const char* expected;
    };
    const Case cases[] = {
        {0.012345, 4, "0.0123"}, {0.12345, 4, "0.123"},   {12.3456, 4, "12.35"},     {123456, 4, "123500"},
        {-123456, 4, "-123500"}, {-12.3456, 4, "-12.35"}, {1.5e10, 4, "1.5e+10"},    {0, 4, "0.000"},
        {-0.0, 4, "0.000"},      {123456, 0, "100000"},   {1.5e-7, 3, "0.00000015"}, {kNaN, 4, "nan"},
        {kInf, 4, "inf"},        {-kInf, 4, "-inf"},
    };
    for (const Case& c : cases) {
        // The old content shows whether the call replaces the string or appends to it.
        std::string out = "junk";
        NumberFormatter::Instance().FormatSignificant(c.value, c.digits, out);
        EXPECT_EQ(out, c.expected) << c.value << " " << c.digits;
    }
}

// An unlisted kind such as -1 still yields text. Kind 1 rounds -0.0004 to zero and must drop the
// minus sign; kind 2 gives 1234567 an exponent but leaves 100 plain.
TEST(NumberFormatter, FormatByKind)
{
    struct Case {
        int kind;
        double value;
        const char* expected;
    };
    const Case cases[] = {
        {2, 1234567, "1.23e+6"}, {0, 2.5, "2.5"},      {1, -0.0004, "0"},
        {5, 12.5, "12.5"},       {0, 3, "3"},          {3, 0.000012345, "1.23e-5"},
        {-1, 12.5, "12.5"},      {4, 1e300, "1e+300"}, {2, 100, "100"},
        {0, 1e6, "1000000"},     {0, kNaN, "nan"},     {2, -kInf, "-inf"},
    };
    for (const Case& c : cases) {
        std::string out;
        NumberFormatter::Instance().FormatByKind(c.kind, c.value, out);
        EXPECT_EQ(out, c.expected) << c.kind << " " << c.value;
    }
}

// The text is input and output at once. "1234.5" with kind 3 is rewritten as "1.23e+3" and the
// value becomes 1230, not 1234.5, so the caller holds the number that is displayed.
TEST(NumberFormatter, ParseNumberRoundsAsShownAndRewritesText)
{
    struct Case {
        int kind;
        const char* in;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {3, "1234.5", 1230, "1.23e+3"},
        {2, "1.23e+3", 1230, "1.23e+3"},
        {2, "1.23E3", 1230, "1.23e+3"},
        {0, " 2.50 ", 2.5, "2.5"},
        {0, "+7", 7, "7"},
        {0, "-1e2", -100, "-100"},
        {0, ".5", 0.5, "0.5"},
        {0, "5.", 5, "5"},
        {1, "1.23456", 1.235, "1.235"},
        {2, "-0.00001234", -1.23e-5, "-1.23e-5"},
        {4, "+1.5e-3", 0.0015, "0.0015"},
    };
    for (const Case& c : cases) {
        std::string text = c.in;
        double value = -99;
        ASSERT_TRUE(NumberFormatter::Instance().ParseNumber(c.kind, text, value)) << c.in;
        EXPECT_DOUBLE_EQ(value, c.value) << c.in;
        EXPECT_EQ(text, c.text) << c.in;
    }
}

// A refusal must leave both text and value as they were, hence the start value of 42. Kind 2
// matters for the last entry: 1.7976e308 is a valid double until three digits turn it into
// 1.80e308.
TEST(NumberFormatter, ParseNumberRefusesAllButFiniteDecimals)
{
    const char* refused[] = {
        "12abc",
        "nan",
        "NaN",
        "inf",
        "-inf",
        "+infinity",
        "0x1p3",
        "0x10",
        "1,5",
        "1e",
        "e5",
        "+-1",
        ".",
        "--1",
        "1e400",
        "-1e400",
        "1 2",
        "1.2.3",
        "+",
        "1e+",
        // Rounding to three digits carries this beyond the double range.
        "1.7976e308",
    };
    for (const char* in : refused) {
        std::string text = in;
        double value = 42;
        EXPECT_FALSE(NumberFormatter::Instance().ParseNumber(2, text, value)) << in;
        EXPECT_EQ(text, in);
        EXPECT_EQ(value, 42) << in;
    }

    // Blank text is refused too, but unlike the entries above it sets the value to 0.
    std::string blank = " \t ";
    double value = 42;
    EXPECT_FALSE(NumberFormatter::Instance().ParseNumber(0, blank, value));
    EXPECT_EQ(value, 0);
    EXPECT_EQ(blank, " \t ");
}

// Number text must read and write the same under a comma-decimal locale.
TEST(NumberFormatter, IgnoresTheProcessLocale)
{
    const char* commaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8"};
    const char* chosen = nullptr;
    for (const char* name : commaLocales) {
        // setlocale returns null for a locale that is not installed. The decimal point is checked
        // as well, since a locale without a comma would prove nothing.
        if (std::setlocale(LC_ALL, name) && std::localeconv()->decimal_point[0] == ',') {
            chosen = name;
            break;
        }
    }
    if (!chosen) {
        std::setlocale(LC_ALL, "C");
        GTEST_SKIP() << "no comma-decimal locale installed (tried de_DE, fr_FR, nl_NL)";
    }

    // Results are collected first and checked after the locale is restored, so a failing check
    // cannot leave the comma locale active for later tests.
    const NumberFormatter& f = NumberFormatter::Instance();
    std::string out;
    f.FormatByKind(0, 2.5, out);
    const std::string kind0 = out;
    f.FormatByKind(2, 1234567, out);
    const std::string kind2 = out;
    f.FormatSignificant(12.3456, 4, out);
    const std::string significant = out;
    std::string text = "1234.5";
    double value = 0;
    const bool parsed = f.ParseNumber(3, text, value);
    std::string comma = "1,5";
    double commaValue = 7;
    const bool commaParsed = f.ParseNumber(0, comma, commaValue);
    std::setlocale(LC_ALL, "C");

    EXPECT_EQ(kind0, "2.5") << chosen;
    EXPECT_EQ(kind2, "1.23e+6");
    EXPECT_EQ(significant, "12.35");
    EXPECT_TRUE(parsed);
    EXPECT_EQ(value, 1230);
    EXPECT_EQ(text, "1.23e+3");
    EXPECT_FALSE(commaParsed);
    EXPECT_EQ(commaValue, 7);
}

}  // namespace
