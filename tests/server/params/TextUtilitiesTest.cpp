/*
 * Pins down the behaviour of the text helpers: printf-style formatting into a std::string,
 * in-place edits, and splitting on a delimiter. The edit helpers change the string handed to them,
 * so the in-place test carries one variable from step to step and its statements depend on their
 * order. Splitting keeps its state in a position the caller owns. The locale test switches the
 * process's LC_NUMERIC, after compiling a locale if needed, and sets it back to "C" before its
 * last comparison.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "server/params/TextUtilities.h"

namespace {

TEST(TextUtilities, FormatTextConversions)
{
    std::string out = "old";
    FormatText(out, "%u", 4294967295u);
    EXPECT_EQ(out, "4294967295");

    FormatText(out, "-%i -%s -%s -%s -%s -%s -%s", 0, "COM1", "9600", "50", "20", "20", std::string("c:\\"));
    EXPECT_EQ(out, "-0 -COM1 -9600 -50 -20 -20 -c:\\");

    struct Case {
        std::string expected;
        std::string actual;
    };
    auto f = [](std::string format, auto... values) {
        std::string s;
        FormatText(s, format, values...);
        return s;
    };
    // Where conversion and argument disagree, the rows fix the outcome: %d on 4294967295u gives
    // -1, a missing number prints as 0 and a missing %s as nothing, so "%d %s %s" leaves 0 and two
    // spaces. An unknown conversion such as %y is copied through.
    const Case cases[] = {
        {"The Current Loop Source is assigned an invalid value(-3).\n",
         f("The Current Loop Source is assigned an invalid value(%d).\n", -3)},
        {"(12.35) (0.50)", f("(%0.2lf) (%0.2lf)", 12.345678, 0.5f)},
        {"x: parameter \"y\" was not found.\n", f("%s: parameter \"%s\" was not found.\n", "x", std::string("y"))},
        {"-1", f("%d", 4294967295u)},  // the 32-bit pattern as int
        {"00ff|  7|7  |+5", f("%04x|%3d|%-3d|%+d", 255, 7, 7, 5)},
        {"2024-01-09 08:05",
         f("%04u-%02u-%02u %02u:%02u", uint16_t{2024}, uint8_t{1}, uint16_t{9}, uint16_t{8}, uint8_t{5})},
        {"A|abc|ab", f("%c|%s|%.2s", 'A', "abc", "abc")},
        {"1.5 1e+20 100%", f("%g %g 100%%", 1.5, 1e20)},
        {"18446744073709551615 -1", f("%llu %I64d", ~uint64_t{0}, int64_t{-1})},
        {"4294967295", f("%lu", 4294967295u)},  // l is 32-bit
        {"0  ", f("%d %s %s")},                 // missing values
        {"[   ab]", f("[%*s]", 5, "ab")},
        {"%y", f("%y")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

TEST(TextUtilities, FormatTextHasNoLengthLimit)
{
    const std::string name(1000, 'n');
    std::string out;
    FormatText(out, "Error: %s file does not have a compatible Configurator for %s or the file is corrupt.", name,
               "CB-1");
    EXPECT_EQ(out, "Error: " + name + " file does not have a compatible Configurator for CB-1 or the file is corrupt.");
}

// Selects a locale whose decimal separator is a comma, compiling one into
// `dir` when the machine has none installed.
bool UseCommaLocale(const std::filesystem::path& dir)
{
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr)
        return true;
    std::filesystem::create_directories(dir);
    const std::string command = "localedef -i de_DE -f UTF-8 '" + (dir / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return false;
    ::setenv("LOCPATH", dir.c_str(), 1);
    // LOCPATH points the C library at the freshly compiled locale, so the same request can succeed
    // the second time.
    return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

TEST(TextUtilities, FormatTextIgnoresTheProcessLocale)
{
    const auto dir = std::filesystem::temp_directory_path() / ("qvx-locale-" + std::to_string(::getpid()));
    // A destructor does the cleanup because GTEST_SKIP and a failed ASSERT leave the test early.
    struct RemoveDir {
        std::filesystem::path path;
        ~RemoveDir() { std::filesystem::remove_all(path); }
    } cleanup{dir};
    if (!UseCommaLocale(dir))
        GTEST_SKIP() << "no locale with a decimal comma on this machine";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5");  // the process locale is really in effect
    std::string out;
    FormatText(out, "(%0.2lf) %g", 2.5, 0.25f);
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(out, "(2.50) 0.25");
}

TEST(TextUtilities, InPlaceOperations)
{
    std::string t = "Torque Mode 2.0.0\xE9";
    MakeUpper(t);
    EXPECT_EQ(t, "TORQUE MODE 2.0.0\xE9");
    MakeLower(t);
    EXPECT_EQ(t, "torque mode 2.0.0\xE9");

    t = "A B C";
    RemoveChar(t, ' ');
    EXPECT_EQ(t, "ABC");
    t = "   ";
    RemoveChar(t, ' ');
    EXPECT_EQ(t, "");
    t = std::string("A\0B", 3);
    RemoveChar(t, '\0');
    EXPECT_EQ(t, "AB");

    t = "ab-ab";
    ReplaceFirst(t, "ab", "x");
    EXPECT_EQ(t, "x-ab");
    // An empty search text matches at the very start, so the replacement is put in front.
    ReplaceFirst(t, "", "y");
    EXPECT_EQ(t, "yx-ab");
    ReplaceFirst(t, "zz", "q");
    EXPECT_EQ(t, "yx-ab");
    t = "Torque Mode 5.21.0";
    ReplaceFirst(t, "Torque Mode ", "");
    EXPECT_EQ(t, "5.21.0");

    t = std::string("AB\0CD", 5);
    TruncateAtNul(t);
    EXPECT_EQ(t, "AB");
    t = "ABC";
    TruncateAtNul(t);
    EXPECT_EQ(t, "ABC");
}

TEST(TextUtilities, SplitStringWalksTheParts)
{
    // The position is both input and output: where the part starts, then the index of the
    // delimiter found, or npos after the last part. The caller steps over the delimiter itself:
    // found at 1 with length 1, so the next part starts at 2.
    std::size_t position = 0;
    EXPECT_EQ(SplitString("a,b", ",", position), "a");
    EXPECT_EQ(position, 1u);
    position = 2;
    EXPECT_EQ(SplitString("a,b", ",", position), "b");
    EXPECT_EQ(position, std::string::npos);

    position = 0;
    EXPECT_EQ(SplitString("-0 -COM1", " -", position), "-0");
    EXPECT_EQ(position, 2u);

    // Starting at npos yields an empty part and leaves npos in place, so a call past the end
    // changes nothing.
    position = std::string::npos;
    EXPECT_EQ(SplitString("a,b", ",", position), "");
    EXPECT_EQ(position, std::string::npos);
}

}  // namespace
