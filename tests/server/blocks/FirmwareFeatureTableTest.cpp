/*
 * Checks how a firmware version text leads to a feature level. The text is parsed into a version
 * key and a family selector, the key finds a row of the table, and the row's level or one of its
 * family columns limits which of a block's own levels is chosen. The first cases check the built
 * table itself, the middle ones the choice and the parsing, and the last one the two plain
 * lookups. The parsing is seen only through its effect on the chosen level.
 */
#include "server/blocks/FirmwareFeatureTable.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
namespace firmware_feature_table_test {

// The builder fills a table passed by reference; returning it by value gives each case its own
// table to work on.
FirmwareFeatureTable BuiltTable()
{
    FirmwareFeatureTable table;
    BuildFirmwareFeatureTable(table);
    return table;
}

TEST(FirmwareFeatureTable, KeysRunInLevelOrderExceptVersionEighteen)
{
    const FirmwareFeatureTable table = BuiltTable();
    std::vector<uint32_t> levels;
    for (const auto& [key, value] : table)
        levels.push_back(value.level);

    std::vector<uint32_t> expected;
    // Levels 1 to 21 fill positions 0 to 20 and 25 follows at once, so inserting at position 21
    // puts 24, 22, 23 between 21 and 25.
    for (uint32_t level = 1; level <= 54; ++level)
        if (level != 22 && level != 23 && level != 24)
            expected.push_back(level);
    // version numbers 17, 18, 19, 20 carry the levels 21, 24, 22, 23
    expected.insert(expected.begin() + 21, {24, 22, 23});
    EXPECT_EQ(levels, expected);

    EXPECT_EQ(table.begin()->first.major, 2);
    EXPECT_EQ(table.begin()->first.minor, 0);
    EXPECT_EQ(table.rbegin()->first.versionNumber, 2304);
}

TEST(FirmwareFeatureTable, RebuildOverwritesEqualKeysOnly)
{
    // The built table has 54 rows. The keys 0x600 and 0x601 meet rows of the builder and are
    // overwritten, while {0, 7, 7} meets none and stays, hence 55. The key {0x601, 1, 1} is found
    // again as {0x601, 0, 0}, because the other two parts do not count once a version number is
    // set.
    FirmwareFeatureTable table;
    table[{0x600, 0, 0}] = {99, 99, 99, 99, 99};
    table[{0x601, 1, 1}] = {98, 98, 98, 98, 98};  // same version number: equivalent key
    table[{0, 7, 7}] = {97, 0, 0, 0, 0};
    BuildFirmwareFeatureTable(table);
    EXPECT_EQ(table.size(), 55u);
    EXPECT_EQ(table.at({0x600, 0, 0}).level, 50u);
    EXPECT_EQ(table.at({0x601, 0, 0}).familyLevelD, 23u);
    EXPECT_EQ(table.at({0, 7, 7}).level, 97u);
}

struct LevelCase {
    const char* text;
    // Mode 0 compares with the row's level and mode 1 with the family column picked by the
    // selector; mode 2 gives 0.
    int32_t mode;
    // The levels a block has layouts for. The last element that is not above the limit wins, so
    // callers need ascending order to get the highest one.
    std::vector<uint32_t> levels;
    uint32_t expected;
};

TEST(FirmwareFeatureTable, LevelChoicePerBlock)
{
    const std::vector<uint32_t> familyLevels = {15, 16, 17, 22, 23};
    // Version 2304 has level 54: {1, 20, 45} gives 45, while {1, 20, 60} gives 20 because 60 is
    // above the limit. A text whose key has no row gives 0, as does a list with no element that
    // qualifies.
    const LevelCase cases[] = {
        {"2304 2304 0 0", 0, {1, 20, 45}, 45},
        {"2304 2304 0 0", 0, {1, 20, 60}, 20},
        {"2304 2304 1 0", 1, {2, 5, 14, 17}, 5},  // familyLevelA 13
        {"X 49 5 0", 1, familyLevels, 16},        // familyLevelB
        {"X 49 3 0", 1, familyLevels, 22},        // familyLevelD
        {"X 49 4 0", 1, familyLevels, 22},
        {"X 49 6 0", 1, familyLevels, 22},
        {"X 49 9 0", 1, familyLevels, 17},  // familyLevelC
        {"X 49 -1 0", 1, familyLevels, 17},
        {"X 1536.5 1 0", 0, {1}, 0},
        {"X ABC 1 0", 0, {1}, 0},
        {"X 10 1 0", 0, {1}, 0},
        {"X -5 0 0", 0, {1}, 0},
        {"X 18 0 0", 0, {22, 23, 24, 25}, 24},
        {"X 19 0 0", 0, {22, 23, 24, 25}, 22},
        {"1536", 0, {1, 49, 50, 51}, 50},
        {"1536", 1, {13, 16, 17, 23}, 17},  // selector 1536 -> familyLevelC
        {"TKSL 2.6", 1, {1, 2, 3, 6, 17}, 2},
        {"TKSL 2.6", 0, {1, 2, 3, 6, 17}, 6},
        {"tksl 2.6", 1, {1, 2, 3, 6, 17}, 2},  // upper-cased before the tests
        {"SM 2.6", 1, {2, 17, 20}, 17},
        {"SW 2.6", 1, {2, 17, 20}, 17},
        {"SM 2.0", 1, {1, 2, 17}, 0},
        {"TK 2.8", 0, {6, 7, 8}, 7},
        {"TK 2.66", 0, {1, 6, 7, 8}, 0},  // (0, 2, 7) is no row
        {"TK 2.95", 0, {1, 6, 7, 8}, 0},  // (0, 2, 10) is no row
        {"TK 2.2", 0, {1}, 0},
        {"SV MODE 2.6", 0, {1}, 0},
        {"Torque Mode 2.0.0", 0, {1}, 0},  // no family code: version-number text
        {"A 2304 0 0", 2, {1, 20, 45}, 0},
        {"A 2304 0 0", 0, {45, 20}, 20},  // last qualifying element wins
        {"A 2304 0 0", 0, {}, 0},
        {"", 0, {1}, 0},
    };
    const FirmwareFeatureTable table = BuiltTable();
    for (const LevelCase& c : cases)
        EXPECT_EQ(GetFirmwareFeatureLevel(table, c.levels, c.mode, c.text), c.expected)
            << '"' << c.text << "\" mode " << c.mode;
}

// The parsed key and family selector, seen through a table that holds one
// probe row whose family columns are told apart by the level they give.
struct ParseCase {
    const char* text;
    FirmwareVersionKey key;
    char family;  // 'A' selector 1, 'B' 5, 'C' others, 'D' 3/4/6
};

TEST(FirmwareFeatureTable, ParsesKeysAndFamilySelectors)
{
    // The minor number is rounded to one digit: 2.66 becomes 7, and 2.95 becomes 10 without a
    // carry into the major number. A version number with a real fraction, an exponent, letters or
    // too large a value leaves the zero key, yet 1536.0 and +49 are accepted.
    const ParseCase cases[] = {
        {"TK 2.66", {0, 2, 7}, 'C'},
        {"TK 2.8", {0, 2, 8}, 'C'},
        {"TK 2.95", {0, 2, 10}, 'C'},
        {"TK 2.2", {0, 2, 2}, 'C'},
        {"SM 3.1.0", {0, 3, 1}, 'C'},
        {"SW 2.6", {0, 2, 6}, 'C'},
        {"SL 2.6", {0, 2, 6}, 'C'},
        {"SSL 2.6", {0, 2, 6}, 'A'},
        {"TKSL 2.6", {0, 2, 6}, 'A'},
        {"ST 2.6", {0, 2, 6}, 'A'},
        {"SN 2.6", {0, 2, 6}, 'A'},
        {"SV MODE 2.6", {0, 0, 0}, 'A'},
        {"Torque Mode 2.0.0", {0, 0, 0}, 'C'},  // selector atoi("2.0.0") = 2
        {"X 1536.5 1 0", {0, 0, 0}, 'A'},
        {"X 1E3 1 0", {0, 0, 0}, 'A'},
        {"X ABC 1 0", {0, 0, 0}, 'A'},
        {"X 4294967296 1 0", {0, 0, 0}, 'A'},
        {"X 1536.0 5 0", {1536, 0, 0}, 'B'},
        {"X +49 4 0", {49, 0, 0}, 'D'},
        {"X 49 2", {49, 0, 0}, 'C'},
        {"X 49", {49, 0, 0}, 'C'},  // third read wraps to "X"
        {"1536", {1536, 0, 0}, 'C'},
        {"a 2304 1 0", {2304, 0, 0}, 'A'},
    };
    // These are exactly the four family values of the probe row, in ascending order, so the level
    // chosen in mode 1 equals the column that was read.
    const std::vector<uint32_t> probeLevels = {1, 2, 3, 5};
    for (const ParseCase& c : cases) {
        FirmwareFeatureTable probe;
        // The row holds level 77, then the columns A = 1, B = 5, C = 2 and D = 3.
        probe[c.key] = {77, 1, 5, 2, 3};
        // The probe table has a single row, so 77 comes back only if the text was parsed to
        // exactly this key; another key would give 0.
        const uint32_t plain = GetFirmwareFeatureLevel(probe, {77}, 0, c.text);
        const uint32_t family = GetFirmwareFeatureLevel(probe, probeLevels, 1, c.text);
        const char* const letters = "?ACD?B";  // level -> column letter
        EXPECT_EQ(plain, 77u) << c.text;
        // The bound keeps an unexpected level from indexing past the letters; it shows up as '?'
        // instead.
        EXPECT_EQ(family < 6 ? letters[family] : '?', c.family) << c.text;
    }
}

TEST(FirmwareFeatureTable, KnownVersionsAndMajorVersionOfLevel)
{
    const FirmwareFeatureTable table = BuiltTable();
    EXPECT_FALSE(IsKnownFirmwareVersion(table, ""));
    EXPECT_TRUE(IsKnownFirmwareVersion(table, "TK 3.1"));
    EXPECT_TRUE(IsKnownFirmwareVersion(table, "tk 3.1"));
    EXPECT_TRUE(IsKnownFirmwareVersion(table, "A 2304 0 0"));
    // The text has the same form as the line before, but 2303 has no row: a version must match a
    // key exactly, not just lie near one.
    EXPECT_FALSE(IsKnownFirmwareVersion(table, "A 2303 0 0"));
    EXPECT_FALSE(IsKnownFirmwareVersion(table, "Torque Mode 2.0.0"));

    // Level 5 has a row in the table and still gives 0, the same answer as the absent levels 55
    // and 0, so a 0 does not prove that a level is unknown.
    const std::pair<uint32_t, int32_t> majors[] = {{50, 1536}, {52, 1792}, {53, 2048}, {54, 2304}, {24, 18},
                                                   {10, 2},    {5, 0},     {55, 0},    {0, 0}};
    for (const auto& [level, version] : majors)
        EXPECT_EQ(GetMajorVersionOfLevel(table, level), version) << level;
}

}  // namespace firmware_feature_table_test
}  // namespace
