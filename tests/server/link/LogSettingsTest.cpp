/*
 * Feeds a table of settings texts through a string stream into ParseLogSettings and compares the
 * ring size, hex flag, index list and number of problems with each row. Each text is parsed
 * afresh, so no row depends on another. A row with a problem still checks the other fields,
 * because the values read before or after a bad line are kept.
 */
#include "server/link/LogSettings.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {
namespace log_settings_test {

struct Case {
    const char* name;
    std::string text;
    std::int32_t ring;
    bool hex;
    // An empty list is expected only beside a problem; a text without problems and without an
    // index line gives {0}.
    std::vector<std::uint8_t> indexes;
    std::size_t problems;
};

// The digit stands at offset 28, where the number is read. Text appended directly extends it: ten
// zeros make 80000000000, too big for 32 bits.
const std::string kSize8 = "circular buffer size =      8";

TEST(LogSettings, ReadsEveryFormOfTheSettingsText)
{
    // 300 is 256 + 44 and so gives 44. The line limit lies between the rows of 99 characters,
    // which is read, and 100, which is not.
    const Case cases[] = {
        {"size, hex and two indexes", kSize8 + "\nhex\n3\n7\n", 8, true, {3, 7}, 0},
        {"capital HEX after the size is the index 0", kSize8 + "\nHEX\n3\n7\n", 8, false, {0, 3, 7}, 0},
        {"capital HEX as the first line", "HEX\n3\n", 0, true, {3}, 0},
        {"the size line in capitals", "Circular Buffer Size =      4\n9\n", 4, false, {9}, 0},
        {"empty file", "", 0, false, {0}, 0},
        {"only the size line", kSize8 + "\n", 8, false, {0}, 0},
        {"first line is the first index", "5\n9\n", 0, false, {5, 9}, 0},
        {"a last line without its break is not used", "5\n9", 0, false, {5}, 0},
        {"indexes keep their low eight bits", "300\n-1\nx\n", 0, false, {44, 255, 0}, 0},
        {"Windows line breaks", "hex\r\n3\r\n", 0, true, {3}, 0},
        // The number starts 28 characters after "circular": here it is short.
        {"size line too short", "circular buffer size = 8\n3\n", 0, false, {3}, 1},
        {"size line ends at the text", "circular buffer size =\nhex\n", 0, true, {}, 1},
        {"size without digits", kSize8.substr(0, 28) + "x\n3\n", 0, false, {3}, 1},
        {"size beyond 32 bits", kSize8 + "0000000000\n3\n", 0, false, {3}, 1},
        {"a long line ends the reading", "hex\n3\n" + std::string(150, 'x') + "\n7\n", 0, true, {3}, 1},
        {"a long first line reads nothing", std::string(100, '1') + "\n7\n", 0, false, {}, 1},
        {"a long second line", kSize8 + "\n" + std::string(120, 'h') + "\n7\n", 8, false, {}, 1},
        {"99 characters are a whole line", std::string(98, ' ') + "7\n8\n", 0, false, {7, 8}, 0},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        const LogSettings s = ParseLogSettings(in);
        EXPECT_EQ(s.ringCapacity, c.ring) << c.name;
        EXPECT_EQ(s.logHex, c.hex) << c.name;
        EXPECT_EQ(s.loggedIndexes, c.indexes) << c.name;
        EXPECT_EQ(s.problems.size(), c.problems) << c.name;
    }
}

}  // namespace log_settings_test
}  // namespace
